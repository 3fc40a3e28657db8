// XSchemaRootElementsEnumerator: every namespace section of the merged
// schema document, the first document's own sections first, then the merged
// ones. Name is the section's root element (empty when it names none),
// prefix and namespace are its own.
//
// The getters read the current section at each call; before the first item
// and after the end there is none, and they raise the COM error E_POINTER.
#pragma once

#include "modules/system/Export.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/schema/IXSchema.h"

class COREKIT_API XSchemaRootElementsEnumerator final : public IXSchemaElementsEnumerator {
public:
    // A null document gives an empty enumerator.
    explicit XSchemaRootElementsEnumerator(platform::xml::IXMLDOMDocument2* document);

    bool MoveNext() override;
    System::String GetName() override;
    System::String GetPrefix() override;
    System::String GetNamespace() override;

private:
    platform::xml::IXMLDOMNode* Current() const;

    platform::com::ComPtr<platform::xml::IXMLDOMNodeList> sections_;
    platform::com::ComPtr<platform::xml::IXMLDOMNode> current_;
};
