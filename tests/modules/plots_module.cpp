// A namespace module for the tests that registers nothing.
#include "ModuleLoadCounter.h"

namespace {

struct Announce {
    Announce() { CorekitTestModuleLoaded("plots"); }
} g_announce;

}  // namespace
