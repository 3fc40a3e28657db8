// Loads a small drawing into the SVG namespace module's classes
// (libdrawing.so, loaded from this program's folder on first use of the SVG
// namespace) and prints what each shape's presentation attributes resolve
// to: explicit values, style rules, inline styles, inheritance and defaults,
// with lengths in their units and in user units.
#include <cstdio>
#include <string>
#include <vector>

#include "namespaces/drawing/SvgLengthAttribute.h"
#include "namespaces/drawing/SvgPaintAttribute.h"
#include "services/ECoreException.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/ObjectTypeInfo.h"
#include "xml/model/XmlElementAttributeTypeInfo.h"
#include "xml/model/XmlElementBinder.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlText.h"

namespace {

const char16_t* const kSvg = u"http://www.w3.org/2000/svg";

const char16_t* const kDrawing =
    u"<svg xmlns='http://www.w3.org/2000/svg'>"
    u"<style>rect { fill: red } .warn { fill: orange }</style>"
    u"<g fill='purple' font-size='20' stroke-width='0.5mm'>"
    u"<rect/><rect class='warn'/><rect style='fill: green; stroke-width: 2'/>"
    u"<circle fill='inherit' stroke='blue'/><text font-size='12pt'>Hello</text>"
    u"</g></svg>";

std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// The module's member classes are header-only, so a program can read their
// values without linking the module.
std::string Paint(XmlObject* object, std::u16string_view name) {
    auto* member = dynamic_cast<SvgPaintAttribute*>(FindAttributeByName(object, name));
    return member ? Narrow(member->GetValue()) : std::string();
}

// "12pt (16 user units)", "20", "medium".
template <class M>
std::string Length(XmlObject* object, std::u16string_view name) {
    auto* member = dynamic_cast<M*>(FindAttributeByName(object, name));
    if (!member)
        return {};
    const SvgLength length = member->GetValue();
    if (length.IsKeyword())
        return Narrow(SvgKeywordName(length.keyword));
    char text[64];
    std::snprintf(text, sizeof text, "%g%s", length.number,
                  Narrow(SvgUnitName(length.unit)).c_str());
    std::string result = text;
    if (const auto user = length.ToUserUnits(); user && length.unit != SvgUnit::kNone) {
        std::snprintf(text, sizeof text, " (%g user units)", *user);
        result += text;
    }
    return result;
}

// The children of `element`, in document order, through its class's child
// slots (a program does not know the module's classes).
std::vector<XmlObject*> Children(XmlObject* element) {
    XmlObjectList<XmlObject> all;
    if (const auto* slots = element->GetTypeInfo().GetMemberDescriptions(KindChildElement)) {
        for (const auto& description : *slots) {
            const auto& slot = static_cast<const XmlElementAttributeTypeInfo&>(*description);
            slot.GetBinder()->Collect(description->MemberOf<XmlBaseAttribute>(element), all);
        }
    }
    std::vector<XmlObject*> children;
    for (const auto& child : all)
        children.push_back(child.Get());
    return children;
}

// Prints each shape below `element`, depth first.
void PrintShapes(XmlObject* element) {
    for (XmlObject* child : Children(element)) {
        if (dynamic_cast<XmlText*>(child))
            continue;
        const std::u16string_view name = child->GetElementTypeInfo()->GetLocalName();
        if (name == u"g") {
            PrintShapes(child);
            continue;
        }
        if (name == u"style")
            continue;
        std::string label = Narrow(name);
        if (const auto* classes = FindAttributeByName(child, u"class"); classes && classes->IsSet())
            label += " class";
        if (const auto* style = FindAttributeByName(child, u"style"); style && style->IsSet())
            label += " style";
        std::printf("%-16s fill=%-7s stroke=%-5s stroke-width=%-26s font-size=%s\n", label.c_str(),
                    Paint(child, u"fill").c_str(), Paint(child, u"stroke").c_str(),
                    Length<SvgLengthAttribute>(child, u"stroke-width").c_str(),
                    Length<SvgFontSizeAttribute>(child, u"font-size").c_str());
    }
}

}  // namespace

int main() {
    XmlNamespace* svg = LookupNamespace(System::String(kSvg));
    if (!svg) {
        std::fprintf(stderr, "The SVG namespace module is not available.\n");
        return 1;
    }
    SmartPtr<XmlObject> document(svg->CreateObject(nullptr, u"svg"));
    try {
        // Loading attaches the tree, and the document reads its style sheet.
        document->LoadFromString(kDrawing, nullptr, 0);
    } catch (const ECoreException& error) {
        std::fprintf(stderr, "%s\n", Narrow(error.GetMessageText()).c_str());
        return 1;
    }
    PrintShapes(document.Get());
    return 0;
}
