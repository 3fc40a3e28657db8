/*
 * Counts module loads per name in one map behind one mutex; modules add to it, and tests read it,
 * with unknown names giving zero.
 */
#include "ModuleLoadCounter.h"

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;

std::map<std::string, int>& Loads() {
    static std::map<std::string, int> loads;
    return loads;
}

}  // namespace

void CorekitTestModuleLoaded(const char* name) {
    std::lock_guard guard(g_lock);
    ++Loads()[name];
}

int CorekitTestModuleLoads(const char* name) {
    std::lock_guard guard(g_lock);
    // Uses find rather than operator[], so asking about a name never adds it to the map.
    const auto found = Loads().find(name);
    return found == Loads().end() ? 0 : found->second;
}
