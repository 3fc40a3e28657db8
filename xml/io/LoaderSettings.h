// Settings of document loading, read during start-up.
#pragma once

#include <cstdint>

#include "modules/system/Export.h"

namespace LoaderSettings {
// "Core" / "Log Trace Diagnostics", default false: trace the time spent
// validating a loaded document.
extern COREKIT_API const bool traceValidationTime;
// "LXml" / "Enable Validation", default true: whether the loader validates
// attributes against the schemas.
extern COREKIT_API const bool enableValidation;
// "LXml" / "Validate Values", default false: whether a validating load also
// checks attribute values against their enumerations, required attributes
// and the children each element allows (XSchemaStartTagChecker). Takes
// effect only while "Enable Validation" is on.
extern COREKIT_API const bool validateValues;
// "LXml" / "Max Document Size", default 0: non-zero makes the object
// factories and text appends report document sizes to the root object, and
// bounds the bytes gzip-compressed input may inflate to.
extern COREKIT_API const std::uint32_t maxDocumentSize;

// What loads use: the start-up values, unless the program overrode them for
// its run (a tool's command-line options, say). Safe from any thread.
COREKIT_API bool ValidationEnabled() noexcept;
COREKIT_API bool ValueValidationEnabled() noexcept;
COREKIT_API bool TraceValidationTime() noexcept;
COREKIT_API void OverrideValidation(bool enabled) noexcept;
COREKIT_API void OverrideValueValidation(bool enabled) noexcept;
COREKIT_API void OverrideTraceValidationTime(bool traced) noexcept;
}  // namespace LoaderSettings
