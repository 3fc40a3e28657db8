// XSchema: the IXSchema of a SchemaStore (the process-wide one, through
// CreateXSchema()). It holds nothing but the store; each question asks the
// store for the merged document and hands it to a new enumerator.
#pragma once

#include "modules/system/Export.h"
#include "xml/schema/IXSchema.h"

class SchemaStore;

class COREKIT_API XSchema final : public IXSchema {
public:
    explicit XSchema(SchemaStore* store) : store_(store) {}

    SmartPtr<XSchemaRootElementsEnumerator> GetRootElements() override;
    SmartPtr<XSchemaNamespaceElementsEnumerator> GetNamespaceElements(
        const System::String& namespaceUri) override;
    SmartPtr<XSchemaElementContentEnumerator> GetElementContent(
        const System::String& namespaceUri, const System::String& elementName) override;
    SmartPtr<XSchemaElementAttributesEnumerator> GetElementAttributes(
        const System::String& namespaceUri, const System::String& elementName) override;
    SmartPtr<XSchemaAttributeValuesEnumerator> GetAttributeValues(
        const System::String& namespaceUri, const System::String& attributeName) override;
    System::String GetAutoFill(const System::String& namespaceUri,
                               const System::String& elementName) override;
    SmartPtr<XSchemaValidator> CreateValidator() override;

private:
    SchemaStore* store_;
};

// A schema object on `store`, for a store of the caller's own.
COREKIT_API SmartPtr<XSchema> CreateXSchema(SchemaStore& store);
