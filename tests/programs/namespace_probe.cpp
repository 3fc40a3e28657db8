// Test program: namespace lookups in a process of their own, so that each
// run starts with no module loaded and reads the registry and the
// registration files afresh. Prints every message ("<kind> <text>", traces
// included: they name the module file each load took). The arguments are
// done in their order:
//
//   URI                    looks URI up; prints "URI -> <prefix>", "none" or
//                          "raised"
//   --register URI FILE    RegisterNamespaceModule
//   --known                prints KnownNamespaceModuleUris
//   --tables URI           whether the schema store has tables for URI now
//   --hold                 begins enumerating the schema's namespaces; the
//                          enumeration is read at the end ("held ...")
//   --schema               prints the merged schema's namespaces now
//   --threads N            first of all, looks every URI of the command up
//                          from N threads at once, asking the schema store
//                          for its tables too, and says whether they all
//                          found the same
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "PrintingListener.h"
#include "modules/system/Exception.h"
#include "platform/Utf8.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlNamespace.h"
#include "xml/schema/SchemaStore.h"
#include "xml/schema/XSchema.h"
#include "xml/schema/XSchemaRootElementsEnumerator.h"

// Called by the initialisers of the plots test module.
extern "C" void CorekitTestModuleLoaded(const char* name) {
    std::printf("module %s started\n", name);
}

namespace {

std::string U8(std::u16string_view text) {
    return platform::ToUtf8(text);
}

System::String U16(const std::string& text) {
    return System::String(platform::ToUtf16(text));
}

// What a lookup gave: the namespace's prefix, "none", or "raised".
std::string Lookup(const std::string& uri) {
    try {
        const XmlNamespace* ns = LookupNamespace(U16(uri));
        return ns ? U8(ns->GetPrefix()) : "none";
    } catch (const System::Exception&) {
        // Published, and so printed, when it was raised.
        return "raised";
    }
}

// Every thread looks each URI up and asks whether the schema has tables for
// it, all starting at once; true when they all found the same.
bool LookUpFromThreads(int count, const std::vector<std::string>& uris) {
    std::latch start(count);
    std::vector<std::vector<std::string>> found(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            for (const std::string& uri : uris) {
                const System::String text = U16(uri);
                const XmlNamespace* ns = nullptr;
                try {
                    ns = LookupNamespace(text);
                } catch (const System::Exception&) {
                }
                const bool tables = SchemaStore::Global().GetNamespaceCache(text.View());
                found[i].push_back((ns ? U8(ns->GetPrefix()) : "none") +
                                   (tables ? " tables" : " no tables"));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& one : found) {
        if (one != found.front())
            return false;
    }
    return true;
}

}  // namespace

void PrintSchema(const char* label, XSchemaRootElementsEnumerator& roots) {
    while (roots.MoveNext())
        std::printf("%s %s %s\n", label, U8(roots.GetNamespace().View()).c_str(),
                    U8(roots.GetName().View()).c_str());
}

int main(int argc, char** argv) {
    SmartPtr<PrintingListener> printer(new PrintingListener);
    System::AddMessageListener(printer.Get());
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::vector<std::string> uris;
    int threads = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--threads" && i + 1 < arguments.size())
            threads = std::atoi(arguments[++i].c_str());
        else if ((arguments[i] == "--register" || arguments[i] == "--tables") &&
                 i + 1 < arguments.size())
            i += arguments[i] == "--register" ? 2 : 1;
        else if (!arguments[i].starts_with("--"))
            uris.push_back(arguments[i]);
    }
    if (threads > 0)
        std::printf("threads %s\n", LookUpFromThreads(threads, uris) ? "agree" : "differ");

    SmartPtr<XSchemaRootElementsEnumerator> held;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--register" && i + 2 < arguments.size()) {
            RegisterNamespaceModule(U16(arguments[i + 1]), U16(arguments[i + 2]));
            i += 2;
        } else if (argument == "--threads") {
            ++i;
        } else if (argument == "--known") {
            for (const System::String& uri : KnownNamespaceModuleUris())
                std::printf("known %s\n", U8(uri.View()).c_str());
        } else if (argument == "--tables" && i + 1 < arguments.size()) {
            const std::string& uri = arguments[++i];
            const bool tables = SchemaStore::Global().GetNamespaceCache(platform::ToUtf16(uri));
            std::printf("tables %s: %s\n", uri.c_str(), tables ? "yes" : "no");
        } else if (argument == "--hold") {
            held = CreateXSchema()->GetRootElements();
        } else if (argument == "--schema") {
            PrintSchema("schema", *CreateXSchema()->GetRootElements());
        } else {
            std::printf("%s -> %s\n", argument.c_str(), Lookup(argument).c_str());
        }
    }
    if (held)
        PrintSchema("held", *held);
    System::RemoveMessageListener(printer.Get());
    return 0;
}
