// Settings of the attribute validator, read during start-up.
#pragma once

#include "modules/system/Export.h"

namespace ValidatorSettings {
// "Core" / "Log Trace Diagnostics", default false: measure the time the
// validator spends.
extern COREKIT_API const bool measureTime;

// What new validators use: measureTime, unless the program overrode it for
// its run. Safe from any thread.
COREKIT_API bool MeasureTime() noexcept;
COREKIT_API void OverrideMeasureTime(bool measure) noexcept;
}  // namespace ValidatorSettings
