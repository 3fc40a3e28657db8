/*
 * Reads the trace-diagnostics setting once during static initialisation and lets the program
 * override it at run time through an atomic tri-state.
 */
#include "xml/schema/ValidatorSettings.h"

#include <atomic>

#include "services/Settings.h"

namespace ValidatorSettings {
const bool measureTime = ReadBoolSetting(u"Core", u"Log Trace Diagnostics", false);

namespace {
std::atomic<int> g_measureTime{-1};  // -1: no override
}  // namespace

bool MeasureTime() noexcept {
    const int value = g_measureTime.load(std::memory_order_relaxed);
    // A negative value falls back to the setting; 0 and 1 are overrides.
    return value < 0 ? measureTime : value != 0;
}
void OverrideMeasureTime(bool measure) noexcept {
    g_measureTime.store(measure ? 1 : 0, std::memory_order_relaxed);
}
}  // namespace ValidatorSettings
