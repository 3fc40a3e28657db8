/*
 * Wraps the DOM calls the schema classes need. Each helper rejects a null node with E_POINTER,
 * turns a failed call into a thrown ComError through ThrowIfFailed, and returns a ComPtr or
 * System::String. Attribute reads share one private path that asks for the element interface and
 * yields an optional, which the public readers map to a null string, an error or a comparison.
 */
#include "xml/schema/XSchemaDom.h"

#include <optional>
#include <string>

#include "platform/com/ComError.h"
#include "xml/schema/FormatQuery.h"

namespace XSchemaDom {

using platform::com::ThrowComError;
using platform::com::ThrowIfFailed;
using platform::xml::IXMLDOMElement;

namespace {

// A node that does not give the element interface, such as a text node, makes the query fail and
// throws.
ComPtr<IXMLDOMElement> AsElement(IXMLDOMNode* node) {
    if (!node)
        ThrowComError(platform::com::E_POINTER);
    ComPtr<IXMLDOMElement> element;
    ThrowIfFailed(platform::com::QueryInterfaceTo(node, element));
    return element;
}

std::optional<std::u16string> ReadAttribute(IXMLDOMNode* node, std::u16string_view name) {
    std::optional<std::u16string> value;
    ThrowIfFailed(AsElement(node)->getAttribute(name, &value));
    return value;
}

}  // namespace

ComPtr<IXMLDOMNodeList> SelectNodes(IXMLDOMNode* node, std::u16string_view query) {
    if (!node)
        ThrowComError(platform::com::E_POINTER);
    ComPtr<IXMLDOMNodeList> nodes;
    ThrowIfFailed(node->selectNodes(query, nodes));
    return nodes;
}

ComPtr<IXMLDOMNode> SelectSingleNode(IXMLDOMNode* node, std::u16string_view query) {
    if (!node)
        ThrowComError(platform::com::E_POINTER);
    ComPtr<IXMLDOMNode> found;
    ThrowIfFailed(node->selectSingleNode(query, found));
    return found;
}

ComPtr<IXMLDOMNode> NextNode(IXMLDOMNodeList* list) {
    if (!list)
        ThrowComError(platform::com::E_POINTER);
    ComPtr<IXMLDOMNode> node;
    ThrowIfFailed(list->nextNode(node));
    return node;
}

System::String OptionalAttribute(IXMLDOMNode* node, std::u16string_view name) {
    std::optional<std::u16string> value = ReadAttribute(node, name);
    // An attribute written with an empty value gives an empty string that is not null; callers
    // tell the two apart with IsNull.
    return value ? System::String(std::move(*value)) : System::String();
}

System::String RequiredAttribute(IXMLDOMNode* node, std::u16string_view name) {
    std::optional<std::u16string> value = ReadAttribute(node, name);
    if (!value)
        ThrowComError(platform::com::DISP_E_TYPEMISMATCH);
    return System::String(std::move(*value));
}

bool AttributeIs(IXMLDOMNode* node, std::u16string_view name, std::u16string_view value) {
    std::optional<std::u16string> actual = ReadAttribute(node, name);
    // An absent attribute compares false, so a missing required flag reads as not required.
    return actual && *actual == value;
}

System::String Text(IXMLDOMNode* node) {
    if (!node)
        ThrowComError(platform::com::E_POINTER);
    std::u16string text;
    ThrowIfFailed(node->getText(&text));
    return System::String(std::move(text));
}

// Unlike Text, this throws for any node that is not an element.
System::String TagName(IXMLDOMNode* node) {
    std::u16string name;
    ThrowIfFailed(AsElement(node)->getTagName(&name));
    return System::String(std::move(name));
}

// A null node comes back null without throwing, and a levels value of zero or less returns the
// node itself; two levels up from an xs:item under xs:enum is the xs:type.
ComPtr<IXMLDOMNode> Ancestor(IXMLDOMNode* node, int levels) {
    ComPtr<IXMLDOMNode> current(node);
    for (; current && levels > 0; --levels) {
        ComPtr<IXMLDOMNode> parent;
        ThrowIfFailed(current->getParentNode(parent));
        current = std::move(parent);
    }
    return current;
}

// The URI goes into the literal as it is; XSchema's queries reject apostrophes before they get
// here.
ComPtr<IXMLDOMNode> FindSection(IXMLDOMNode* document, const System::String& namespaceUri) {
    return SelectSingleNode(
        document, FormatQuery(u"xs:validate/xs:namespace[@uri='%s']", namespaceUri).View());
}

}  // namespace XSchemaDom
