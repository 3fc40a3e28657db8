// XSchemaAttributeValuesEnumerator: the values an attribute allows, as its
// definition's type lists them in document order: each enumerated item's
// text, and for a free-text type its role (IsStringType true).
//
// An item is recognised by its tag name as written, "item": schema
// documents write their elements without a prefix.
#pragma once

#include "modules/system/Export.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/schema/IXSchema.h"

class COREKIT_API XSchemaAttributeValuesEnumerator final
    : public IXSchemaAttributeValuesEnumerator {
public:
    // A null document gives an empty enumerator.
    XSchemaAttributeValuesEnumerator(platform::xml::IXMLDOMDocument2* document,
                                     const System::String& namespaceUri,
                                     const System::String& attributeName);

    bool MoveNext() override;
    System::String GetValue() override { return value_; }
    System::String GetPrefix() override { return prefix_; }
    System::String GetNamespace() override { return namespaceUri_; }
    bool IsStringType() override { return isStringType_; }

private:
    platform::com::ComPtr<platform::xml::IXMLDOMNodeList> values_;
    System::String prefix_;
    System::String value_;
    System::String namespaceUri_;
    bool isStringType_ = false;
};
