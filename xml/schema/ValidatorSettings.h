// Settings of the attribute validator, read during start-up.
#pragma once

namespace ValidatorSettings {
// "Core" / "Log Trace Diagnostics", default false: measure the time the
// validator spends.
extern const bool measureTime;

// What new validators use: measureTime, unless the program overrode it for
// its run. Safe from any thread.
bool MeasureTime() noexcept;
void OverrideMeasureTime(bool measure) noexcept;
}  // namespace ValidatorSettings
