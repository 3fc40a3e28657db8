// Counts the loads of the tests' namespace modules. The counter lives in a
// small shared library of its own, linked by the test program and by the
// modules: a module is linked with -z defs and so may refer only to
// libraries it links, never to the program that loads it.
//
//   // in a module's initialiser
//   CorekitTestModuleLoaded("plots");
//   // in a test
//   EXPECT_EQ(CorekitTestModuleLoads("plots"), 1);
#pragma once

extern "C" {

// Called by a module's static initialiser, once per load.
__attribute__((visibility("default"))) void CorekitTestModuleLoaded(const char* name);

// How often the module `name` announced itself in this process.
__attribute__((visibility("default"))) int CorekitTestModuleLoads(const char* name);
}
