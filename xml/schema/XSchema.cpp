/*
 * Implements the schema query object on a SchemaStore. Each query first rejects names holding an
 * apostrophe, then asks the store for its document on that call and builds a new enumerator over
 * it through NewObject. GetAutoFill answers directly with one XPath query instead of an
 * enumerator. CreateValidator hands the store and the measure-time choice current at that moment
 * to a new validator.
 */
#include "xml/schema/XSchema.h"

#include <initializer_list>

#include "platform/com/ComError.h"
#include "xml/model/NewObject.h"
#include "xml/schema/FormatQuery.h"
#include "xml/schema/SchemaStore.h"
#include "xml/schema/ValidatorSettings.h"
#include "xml/schema/XSchemaAttributeValuesEnumerator.h"
#include "xml/schema/XSchemaDom.h"
#include "xml/schema/XSchemaElementAttributesEnumerator.h"
#include "xml/schema/XSchemaElementContentEnumerator.h"
#include "xml/schema/XSchemaNamespaceElementsEnumerator.h"
#include "xml/schema/XSchemaRootElementsEnumerator.h"
#include "xml/schema/XSchemaValidator.h"

namespace {

// Names go into XPath string literals as they are; an apostrophe would end
// the literal and let the rest of the name rewrite the query.
void CheckNames(std::initializer_list<const System::String*> names) {
    // The check runs before the store is asked for its document, so a bad name raises E_INVALIDARG
    // even when there is no document.
    for (const System::String* name : names) {
        if (name->View().find(u'\'') != std::u16string_view::npos)
            throw platform::com::ComError(platform::com::E_INVALIDARG,
                                          u"A schema query name may not contain an apostrophe.");
    }
}

}  // namespace

// The process-wide store is used, so every object made here answers from the same document.
SmartPtr<IXSchema> CreateXSchema() {
    return CreateXSchema(SchemaStore::Global());
}

SmartPtr<XSchema> CreateXSchema(SchemaStore& store) {
    // XSchema keeps only the store's address, so the store must outlive the returned object.
    return SmartPtr<XSchema>(NewObject<XSchema>(u"XSchema", &store));
}

SmartPtr<XSchemaRootElementsEnumerator> XSchema::GetRootElements() {
    // GetRootElements takes no names, so it has nothing to check before asking for the document.
    const auto document = store_->GetDocument();
    return SmartPtr<XSchemaRootElementsEnumerator>(
        NewObject<XSchemaRootElementsEnumerator>(u"XSchemaRootElementsEnumerator", document.Get()));
}

SmartPtr<XSchemaNamespaceElementsEnumerator> XSchema::GetNamespaceElements(
    const System::String& namespaceUri) {
    CheckNames({&namespaceUri});
    const auto document = store_->GetDocument();
    return SmartPtr<XSchemaNamespaceElementsEnumerator>(
        NewObject<XSchemaNamespaceElementsEnumerator>(u"XSchemaNamespaceElementsEnumerator",
                                                      document.Get(), namespaceUri));
}

SmartPtr<XSchemaElementContentEnumerator> XSchema::GetElementContent(
    const System::String& namespaceUri, const System::String& elementName) {
    CheckNames({&namespaceUri, &elementName});
    const auto document = store_->GetDocument();
    return SmartPtr<XSchemaElementContentEnumerator>(NewObject<XSchemaElementContentEnumerator>(
        u"XSchemaElementContentEnumerator", document.Get(), namespaceUri, elementName));
}

SmartPtr<XSchemaElementAttributesEnumerator> XSchema::GetElementAttributes(
    const System::String& namespaceUri, const System::String& elementName) {
    CheckNames({&namespaceUri, &elementName});
    const auto document = store_->GetDocument();
    return SmartPtr<XSchemaElementAttributesEnumerator>(
        NewObject<XSchemaElementAttributesEnumerator>(u"XSchemaElementAttributesEnumerator",
                                                      document.Get(), namespaceUri, elementName));
}

SmartPtr<XSchemaAttributeValuesEnumerator> XSchema::GetAttributeValues(
    const System::String& namespaceUri, const System::String& attributeName) {
    CheckNames({&namespaceUri, &attributeName});
    const auto document = store_->GetDocument();
    return SmartPtr<XSchemaAttributeValuesEnumerator>(NewObject<XSchemaAttributeValuesEnumerator>(
        u"XSchemaAttributeValuesEnumerator", document.Get(), namespaceUri, attributeName));
}

System::String XSchema::GetAutoFill(const System::String& namespaceUri,
                                    const System::String& elementName) {
    CheckNames({&namespaceUri, &elementName});
    const auto document = store_->GetDocument();
    // With no document at all the answer is an empty string, not an error.
    if (!document)
        return System::String(u"");
    const auto section = XSchemaDom::FindSection(document.Get(), namespaceUri);
    // A document that lacks the namespace's section is an error, unlike a missing document or a
    // missing auto-fill.
    if (!section)
        platform::com::ThrowComError(platform::com::E_POINTER);
    // The first xs:auto-fill of the first matching definition wins; for an element whose
    // definition has none, the result is the empty string.
    const auto fill = XSchemaDom::SelectSingleNode(
        section.Get(),
        FormatQuery(u"xs:elements/xs:element[@name='%s']/xs:auto-fill", elementName).View());
    return fill ? XSchemaDom::Text(fill.Get()) : System::String(u"");
}

SmartPtr<XSchemaValidator> XSchema::CreateValidator() {
    // The choice is read once, here, so a later OverrideMeasureTime does not change validators
    // that already exist.
    return SmartPtr<XSchemaValidator>(
        NewObject<XSchemaValidator>(u"XSchemaValidator", store_, ValidatorSettings::MeasureTime()));
}
