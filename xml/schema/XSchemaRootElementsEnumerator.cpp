/*
 * Steps through the xs:validate/xs:namespace sections of a schema document, one per MoveNext; the
 * getters read the current section's attributes on each call through Current, so they are valid
 * only after a MoveNext that returned true.
 */
#include "xml/schema/XSchemaRootElementsEnumerator.h"

#include "platform/com/ComError.h"
#include "xml/schema/XSchemaDom.h"

XSchemaRootElementsEnumerator::XSchemaRootElementsEnumerator(
    platform::xml::IXMLDOMDocument2* document) {
    if (document)
        sections_ = XSchemaDom::SelectNodes(document, u"xs:validate/xs:namespace");
}

bool XSchemaRootElementsEnumerator::MoveNext() {
    if (!sections_)
        return false;
    current_ = XSchemaDom::NextNode(sections_.Get());
    return static_cast<bool>(current_);
}

platform::xml::IXMLDOMNode* XSchemaRootElementsEnumerator::Current() const {
    if (!current_)
        platform::com::ThrowComError(platform::com::E_POINTER);
    return current_.Get();
}

System::String XSchemaRootElementsEnumerator::GetName() {
    // A section without root-element gives the empty string rather than the null string.
    System::String name = XSchemaDom::OptionalAttribute(Current(), u"root-element");
    return name.IsNull() ? System::String(u"") : name;
}

System::String XSchemaRootElementsEnumerator::GetPrefix() {
    return XSchemaDom::RequiredAttribute(Current(), u"prefix");
}

System::String XSchemaRootElementsEnumerator::GetNamespace() {
    return XSchemaDom::RequiredAttribute(Current(), u"uri");
}
