/*
 * Lists the children an element's content names. The constructor selects every content child of
 * the element's definitions, and MoveNext resolves each to a definition, in the element's section
 * or, when the child carries a namespace prefix, in the section with that prefix, searched from
 * the document root.
 */
#include "xml/schema/XSchemaElementContentEnumerator.h"

#include "xml/schema/FormatQuery.h"
#include "xml/schema/XSchemaDom.h"

XSchemaElementContentEnumerator::XSchemaElementContentEnumerator(
    platform::xml::IXMLDOMDocument2* document, const System::String& namespaceUri,
    const System::String& elementName)
    : document_(document), namespaceUri_(namespaceUri) {
    if (!document)
        return;
    section_ = XSchemaDom::FindSection(document, namespaceUri);
    if (!section_)
        return;
    // The section's prefix is read once, and a section without it raises DISP_E_TYPEMISMATCH at
    // construction.
    sectionPrefix_ = XSchemaDom::RequiredAttribute(section_.Get(), u"prefix");
    items_ = XSchemaDom::SelectNodes(
        section_.Get(),
        FormatQuery(u"xs:elements/xs:element[@name='%s']/xs:content/xs:*", elementName).View());
}

bool XSchemaElementContentEnumerator::MoveNext() {
    if (!items_)
        return false;
    const auto item = XSchemaDom::NextNode(items_.Get());
    if (!item)
        return false;
    // Both are cleared first so that an unresolved child leaves nothing of the previous one.
    target_.Reset();
    prefix_ = System::String(u"");
    name_ = XSchemaDom::RequiredAttribute(item.Get(), u"name");
    const System::String childPrefix = XSchemaDom::OptionalAttribute(item.Get(), u"namespace");
    if (childPrefix.IsNull()) {
        prefix_ = sectionPrefix_;
        target_ = XSchemaDom::SelectSingleNode(
            section_.Get(), FormatQuery(u"xs:elements/xs:element[@name='%s']", name_).View());
    } else {
        prefix_ = childPrefix;
        target_ = XSchemaDom::SelectSingleNode(
            document_.Get(),
            FormatQuery(
                u"xs:validate/xs:namespace[@prefix='%s']/xs:elements/xs:element[@name='%s']",
                prefix_, name_)
                .View());
    }
    // MoveNext's result is whether a definition was found, so the first unresolved child stops a
    // caller that loops on it.
    return static_cast<bool>(target_);
}
