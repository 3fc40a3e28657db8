// Settings of the parser component factories, read during start-up.
#pragma once

#include "modules/system/Export.h"

namespace ParserSettings {
// "Core" / "Log Trace Diagnostics", default false: trace which parser
// component version the factories chose.
extern COREKIT_API const bool traceComponentChoice;
}  // namespace ParserSettings
