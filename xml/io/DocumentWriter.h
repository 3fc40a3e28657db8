// Writing a tree of element objects as XML. The functions here turn objects
// into the SAX events of an XML writer (CreateXmlWriter) and decide which
// namespace declarations each element carries; escaping, indentation, the
// XML declaration and the encoding are the writer's.
//
//   NamespaceScope scope;
//   WriteDocument(*root, handler, attributes, scope);
//
// `handler` is the ISAXContentHandler of an IMXWriter; `attributes` is one
// attribute list (CreateSaxAttributes) that every element of the document
// reuses. What is written, per element: its XML attributes that are set
// (inherited and default values are not), then those of its attribute
// groups, then the attributes its XmlOtherAttributes kept while loading;
// then its children, member by member in the order of the class's child
// descriptions and in list order within a member. An object whose class
// has a text member stands for character data and is written as that text
// alone (an XmlText that came from a CDATA section as one); XmlComment and
// XmlProcessingInstruction objects are written as what they stand for.
// Elements captured by an XmlAnyElement are replayed as captured, with
// their comments and CDATA sections. Comments, CDATA sections and the
// document type go to the handler's ISAXLexicalHandler side; a handler
// without one gets none of them.
//
// A failing writer or attribute-list call throws platform::com::ComError
// and ends the write; what was written so far stays in the writer's output.
#pragma once

#include <string_view>

#include "modules/system/Export.h"
#include "platform/xml/SaxInterfaces.h"
#include "xml/io/NamespaceScope.h"

class AttributeTypeInfo;
class XmlAnyElement;
class XmlElementTypeInfo;
class XmlObject;

// startDocument, the root as an element of its own class, endDocument.
// When the root keeps document nodes (XmlObject::GetDocumentNodes), those
// before and after the document element are written around it, and the
// elements of the root's namespace get the prefix the loaded document
// element had (none: the default namespace) instead of their classes'.
COREKIT_API void WriteDocument(XmlObject& root, platform::xml::ISAXContentHandler* handler,
                               platform::xml::IMXAttributes* attributes, NamespaceScope& scope);

// Writes `object` and everything below it as an element of `elementType`.
// Nothing is written for an object that is not writable. The element
// declares its prefix when the prefix is not bound to the element's
// namespace URI; a root (an object without parent) also declares the
// prefixes of its GetNamespacePrefixes map that are not in scope, in
// prefix order, for the whole document.
COREKIT_API void WriteElement(const XmlElementTypeInfo& elementType, XmlObject* object,
                              platform::xml::ISAXContentHandler* handler,
                              platform::xml::IMXAttributes* attributes, NamespaceScope& scope);

// Adds what one description of the element's class contributes to the
// element's attribute list, with the namespace declarations it needs:
// an XML attribute (kind 2) when it is set and its namespace is not
// omitted; the set attributes of an attribute group (kind 1); the
// attributes an XmlOtherAttributes member kept (kind 5). An attribute
// whose prefix is the element's is written without prefix. Declarations
// the element makes are entered in `local`.
COREKIT_API void WriteAttribute(const AttributeTypeInfo& description, XmlObject* object,
                                platform::xml::ISAXContentHandler* handler,
                                platform::xml::IMXAttributes* attributes,
                                std::u16string_view elementPrefix, NamespaceScope& scope,
                                NamespaceScope::Local& local);

// Replays the element an XmlAnyElement captured, with its own namespace
// declarations, through a reader into `handler`, which must be an
// IMXWriter's; the writer's omitXMLDeclaration is set and its byteOrderMark
// cleared first, so that no second declaration or byte-order mark appears.
// A declaration of the captured element that `scope` already has (the same
// prefix bound to the same URI) is left out, so the element comes back as it
// was written; the others are noted in `scope` as bindings of the document,
// so that no later element binds their prefixes to another namespace.
// Nothing is written when nothing was captured. A failure of
// the replay raises the core error "Error at line %d, column %d: %s\n" with
// what the reader reported.
COREKIT_API void WriteCapturedContent(const XmlAnyElement& element,
                                      platform::xml::ISAXContentHandler* handler,
                                      NamespaceScope* scope = nullptr);
