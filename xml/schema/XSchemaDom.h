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

#include "modules/system/Export.h"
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

COREKIT_API ComPtr<IXMLDOMNodeList> SelectNodes(IXMLDOMNode* node, std::u16string_view query);
// The first match in document order, or null.
COREKIT_API ComPtr<IXMLDOMNode> SelectSingleNode(IXMLDOMNode* node, std::u16string_view query);
// The next node of the list, or null at its end.
COREKIT_API ComPtr<IXMLDOMNode> NextNode(IXMLDOMNodeList* list);

// The attribute's value, or the null string when the node has none.
COREKIT_API System::String OptionalAttribute(IXMLDOMNode* node, std::u16string_view name);
COREKIT_API System::String RequiredAttribute(IXMLDOMNode* node, std::u16string_view name);
// Whether the attribute's value is exactly `value` (case and white space
// count).
COREKIT_API bool AttributeIs(IXMLDOMNode* node, std::u16string_view name,
                             std::u16string_view value);
COREKIT_API System::String Text(IXMLDOMNode* node);
// The tag name exactly as written in the document, prefix included.
COREKIT_API System::String TagName(IXMLDOMNode* node);
// The parent `levels` steps up (1: the parent), or null above the
// document.
COREKIT_API ComPtr<IXMLDOMNode> Ancestor(IXMLDOMNode* node, int levels);

// The first section "xs:validate/xs:namespace[@uri='...']" of `document`, or
// null.
COREKIT_API ComPtr<IXMLDOMNode> FindSection(IXMLDOMNode* document,
                                            const System::String& namespaceUri);

}  // namespace XSchemaDom
