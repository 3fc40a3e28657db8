/*
 * Reads four loader settings once during static initialisation and lets the program override three
 * of them at run time; each getter returns the stored override when there is one and the start-up
 * value otherwise.
 */
#include "xml/io/LoaderSettings.h"

#include <atomic>

#include "services/Settings.h"

namespace LoaderSettings {
const bool traceValidationTime = ReadBoolSetting(u"Core", u"Log Trace Diagnostics", false);
const bool enableValidation = ReadBoolSetting(u"LXml", u"Enable Validation", true);
const bool validateValues = ReadBoolSetting(u"LXml", u"Validate Values", false);
const std::uint32_t maxDocumentSize = ReadIntSetting(u"LXml", u"Max Document Size", 0);

namespace {
// -1: no override; else the overriding value.
std::atomic<int> g_validation{-1};
std::atomic<int> g_valueValidation{-1};
std::atomic<int> g_traceValidationTime{-1};

// A negative stored value means no override, so the start-up value decides; otherwise 0 reads as
// false and 1 as true. Each flag stands alone and publishes no other data, so relaxed loads and
// stores are used.
bool Effective(const std::atomic<int>& override, bool startUp) noexcept {
    const int value = override.load(std::memory_order_relaxed);
    return value < 0 ? startUp : value != 0;
}
}  // namespace

bool ValidationEnabled() noexcept {
    return Effective(g_validation, enableValidation);
}
bool ValueValidationEnabled() noexcept {
    return Effective(g_valueValidation, validateValues);
}
bool TraceValidationTime() noexcept {
    return Effective(g_traceValidationTime, traceValidationTime);
}
void OverrideValidation(bool enabled) noexcept {
    g_validation.store(enabled ? 1 : 0, std::memory_order_relaxed);
}
void OverrideValueValidation(bool enabled) noexcept {
    g_valueValidation.store(enabled ? 1 : 0, std::memory_order_relaxed);
}
void OverrideTraceValidationTime(bool traced) noexcept {
    g_traceValidationTime.store(traced ? 1 : 0, std::memory_order_relaxed);
}
}  // namespace LoaderSettings
