/*
 * Gathers, at construction, the enumerated items and string types of the named attribute's
 * definitions in one XPath union, then MoveNext turns each node into a value and a string-type
 * flag.
 */
#include "xml/schema/XSchemaAttributeValuesEnumerator.h"

#include "xml/schema/FormatQuery.h"
#include "xml/schema/XSchemaDom.h"

XSchemaAttributeValuesEnumerator::XSchemaAttributeValuesEnumerator(
    platform::xml::IXMLDOMDocument2* document, const System::String& namespaceUri,
    const System::String& attributeName)
    : namespaceUri_(namespaceUri) {
    if (!document)
        return;
    const auto section = XSchemaDom::FindSection(document, namespaceUri);
    if (!section)
        return;
    // The prefix is read even when the attribute has no definition, so a section without it raises
    // DISP_E_TYPEMISMATCH here.
    prefix_ = XSchemaDom::RequiredAttribute(section.Get(), u"prefix");
    values_ = XSchemaDom::SelectNodes(
        section.Get(),
        FormatQuery(u"xs:attributes/xs:attribute[@name='%s']/xs:type/xs:enum/xs:item | "
                    u"xs:attributes/xs:attribute[@name='%s']/xs:type/xs:string",
                    attributeName, attributeName)
            .View());
}

bool XSchemaAttributeValuesEnumerator::MoveNext() {
    if (!values_)
        return false;
    const auto node = XSchemaDom::NextNode(values_.Get());
    if (!node)
        return false;
    // The flag is cleared first so that an item following a string type reports false.
    isStringType_ = false;
    if (XSchemaDom::TagName(node.Get()) == u"item") {
        value_ = XSchemaDom::Text(node.Get());
    } else {
        // A string type yields its role attribute, not its text; a missing role raises
        // DISP_E_TYPEMISMATCH.
        value_ = XSchemaDom::RequiredAttribute(node.Get(), u"role");
        isStringType_ = true;
    }
    return true;
}
