// A module for the tests that cannot be loaded: it calls a function that
// neither it nor the program defines, which the loader reports when it
// resolves the module's symbols.
extern "C" void CorekitTestSymbolNobodyDefines();

namespace {

struct Call {
    Call() { CorekitTestSymbolNobodyDefines(); }
} g_call;

}  // namespace
