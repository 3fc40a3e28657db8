// Reads and changes a drawing through the SVG namespace module's type
// information alone: the program includes none of the module's headers
// (libdrawing.so is loaded from this program's folder on first use of the
// SVG namespace). It prints every element with the values it holds and the
// fill and stroke it resolves to, then sets a value and prints what a save
// writes.
//
//   values_by_name [drawing.svg [id name text]]
//
// Without arguments it uses a small drawing of its own and sets the width of
// the element "a" to 12mm.
#include <cstdio>
#include <optional>
#include <string>

#include "platform/Utf8.h"
#include "services/ECoreException.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

namespace {

const char16_t* const kDrawing =
    u"<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
    u"<style>rect { stroke: navy } .warn { fill: orange }</style>"
    u"<g fill='purple' stroke-width='0.5mm'>"
    u"<rect id='a' class='warn' width='10' height='5'/>"
    u"<circle id='b' r='3' fill='inherit' style='stroke: red'/>"
    u"<use xlink:href='#a' x='20'/>"
    u"</g></svg>";

std::string Utf8(std::u16string_view text) {
    return platform::ToUtf8(text);
}

std::string Shown(const std::optional<std::u16string>& value) {
    if (!value)
        return "(none)";
    std::string shown(1, '\'');
    return (shown += Utf8(*value)) += '\'';
}

// Each element below `element` with what it holds and what it resolves to.
void Print(const XmlObject& element, int depth) {
    for (const XmlObject& child : element.Children()) {
        std::printf("%*s<%s>%s", depth * 2, "", Utf8(child.LocalName()).c_str(),
                    child.NodeKind() == XmlNodeKind::kCapturedElement ? " (kept as written)" : "");
        // As written (and as a save writes them).
        for (const XmlValueName& name : child.ValueNames()) {
            std::printf(" %s=%s", Utf8(name.qualifiedName).c_str(),
                        Shown(child.ExplicitValue(name)).c_str());
        }
        // Resolved through styles, inheritance and defaults where the class
        // has these members.
        if (child.ValueMember(u"fill")) {
            std::printf("  -> fill %s, stroke %s", Shown(child.Value(u"fill")).c_str(),
                        Shown(child.Value(u"stroke")).c_str());
        }
        std::printf("\n");
        Print(child, depth + 1);
    }
}

XmlObject* ById(const XmlObject& element, std::u16string_view id) {
    for (XmlObject& child : element.Children()) {
        if (child.Value(u"id") == std::optional<std::u16string>(id))
            return &child;
        if (XmlObject* found = ById(child, id))
            return found;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    XmlNamespace* svg = LookupNamespace(System::String(u"http://www.w3.org/2000/svg"));
    if (!svg) {
        std::fprintf(stderr, "The SVG namespace module is not available.\n");
        return 1;
    }
    const std::u16string id = argc > 4 ? platform::ToUtf16(argv[2]) : u"a";
    const std::u16string name = argc > 4 ? platform::ToUtf16(argv[3]) : u"width";
    const std::u16string text = argc > 4 ? platform::ToUtf16(argv[4]) : u"12mm";
    SmartPtr<XmlObject> document(svg->CreateObject(nullptr, u"svg"));
    try {
        if (argc > 1)
            document->LoadFromFile(platform::ToUtf16(argv[1]).c_str(), nullptr, 0);
        else
            document->LoadFromString(kDrawing, nullptr, 0);
        Print(*document, 0);

        XmlObject* element = ById(*document, id);
        if (!element) {
            std::fprintf(stderr, "No element has the id '%s'.\n", Utf8(id).c_str());
            return 1;
        }
        element->SetValue(name, text);  // a text the member refuses raises
        System::String saved;
        document->SaveToString(saved, 1);
        std::printf("\n%s\n", Utf8(saved.View()).c_str());
    } catch (const ECoreException& error) {
        std::fprintf(stderr, "%s\n", Utf8(error.GetMessageText()).c_str());
        return 1;
    }
    return 0;
}
