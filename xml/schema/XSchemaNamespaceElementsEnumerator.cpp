/*
 * Walks the xs:elements/xs:element children of the schema section for one namespace URI, found on
 * construction; each MoveNext reads the next element's name, while the prefix and URI stay those
 * of the section.
 */
#include "xml/schema/XSchemaNamespaceElementsEnumerator.h"

#include "xml/schema/XSchemaDom.h"

XSchemaNamespaceElementsEnumerator::XSchemaNamespaceElementsEnumerator(
    platform::xml::IXMLDOMDocument2* document, const System::String& namespaceUri)
    : namespaceUri_(namespaceUri) {
    if (!document)
        return;
    section_ = XSchemaDom::FindSection(document, namespaceUri);
    // No section for the URI leaves elements_ null, so MoveNext returns false at once.
    if (!section_)
        return;
    prefix_ = XSchemaDom::RequiredAttribute(section_.Get(), u"prefix");
    elements_ = XSchemaDom::SelectNodes(section_.Get(), u"xs:elements/xs:element");
}

bool XSchemaNamespaceElementsEnumerator::MoveNext() {
    if (!elements_)
        return false;
    const auto element = XSchemaDom::NextNode(elements_.Get());
    if (!element)
        return false;
    name_ = XSchemaDom::RequiredAttribute(element.Get(), u"name");
    return true;
}
