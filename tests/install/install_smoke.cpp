// Runs against an installed libcorekit.so: loads a drawing into the SVG
// module found in the install's module folder, then loads the module built
// beside this program (argv[1]) and a document of its namespace, and checks
// that the module carries its schema. Prints one line for each.
#include <cstdio>
#include <string>

#include "platform/ModuleResources.h"
#include "platform/Utf8.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

namespace {

// The document written back, or nothing when the namespace is missing.
std::string RoundTrip(const char16_t* uri, const char16_t* root, const char16_t* text) {
    XmlNamespace* ns = LookupNamespace(System::String(uri));
    if (!ns)
        return {};
    SmartPtr<XmlObject> document(ns->CreateObject(nullptr, root));
    if (!document)
        return {};
    document->LoadFromString(text, nullptr, 0);
    System::String saved;
    document->SaveToString(saved, 0);
    return platform::ToUtf8(saved.View());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: install_smoke MODULE\n");
        return 2;
    }
    std::printf("svg: %s\n",
                RoundTrip(u"http://www.w3.org/2000/svg", u"svg",
                          u"<svg xmlns='http://www.w3.org/2000/svg'><rect width='3'/></svg>")
                    .c_str());

    std::string error;
    const platform::ModuleHandle notes = platform::LoadModule(platform::ToUtf16(argv[1]), &error);
    if (!notes) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("notes: %s\n", RoundTrip(u"urn:corekit:install-check", u"note",
                                         u"<note xmlns='urn:corekit:install-check' title='hello'/>")
                                   .c_str());
    std::printf("schema: %s\n", platform::FindResource(notes, "XML", 103) ? "yes" : "no");
    return 0;
}
