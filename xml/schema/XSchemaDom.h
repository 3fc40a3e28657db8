// XSchemaDom: the few DOM reads the schema classes make of a schema
// document, with the failures turned into COM errors (ComError).
//
// Queries are XPath 1.0 relative to a node, with the prefix "xs" bound to
// the schema language by the store. Attribute values come back as
// System::String; an attribute that the schema language requires is read
// with RequiredAttribute, which raises DISP_E_TYPEMISMATCH when it is
// absent, as converting an absent value to text does.
#pragma once

#include <string_view>

#include "modules/system/String.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/DomInterfaces.h"

namespace XSchemaDom {

using platform::com::ComPtr;
using platform::xml::IXMLDOMDocument2;
using platform::xml::IXMLDOMNode;
using platform::xml::IXMLDOMNodeList;

// The schema language's namespace: the default namespace of every schema
// document, bound to the prefix "xs" for the queries.
inline constexpr const char16_t* kSchemaNamespaceUri = u"urn:corekit:xschema";

ComPtr<IXMLDOMNodeList> SelectNodes(IXMLDOMNode* node, std::u16string_view query);
// The first match in document order, or null.
ComPtr<IXMLDOMNode> SelectSingleNode(IXMLDOMNode* node, std::u16string_view query);
// The next node of the list, or null at its end.
ComPtr<IXMLDOMNode> NextNode(IXMLDOMNodeList* list);

// The attribute's value, or the null string when the node has none.
System::String OptionalAttribute(IXMLDOMNode* node, std::u16string_view name);
System::String RequiredAttribute(IXMLDOMNode* node, std::u16string_view name);
// Whether the attribute's value is exactly `value` (case and white space
// count).
bool AttributeIs(IXMLDOMNode* node, std::u16string_view name, std::u16string_view value);
System::String Text(IXMLDOMNode* node);
// The tag name exactly as written in the document, prefix included.
System::String TagName(IXMLDOMNode* node);
// The parent `levels` steps up (1: the parent), or null above the
// document.
ComPtr<IXMLDOMNode> Ancestor(IXMLDOMNode* node, int levels);

// The first section "xs:validate/xs:namespace[@uri='...']" of `document`, or
// null.
ComPtr<IXMLDOMNode> FindSection(IXMLDOMNode* document, const System::String& namespaceUri);

}  // namespace XSchemaDom
