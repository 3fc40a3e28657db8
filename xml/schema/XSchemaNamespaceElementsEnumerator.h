// XSchemaNamespaceElementsEnumerator: the elements one namespace section
// defines, in document order, each with the section's prefix and the
// namespace URI the enumerator was made for. An unknown namespace gives an
// empty enumerator.
#pragma once

#include "modules/system/Export.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/schema/IXSchema.h"

class COREKIT_API XSchemaNamespaceElementsEnumerator final : public IXSchemaElementsEnumerator {
public:
    // A null document gives an empty enumerator.
    XSchemaNamespaceElementsEnumerator(platform::xml::IXMLDOMDocument2* document,
                                       const System::String& namespaceUri);

    bool MoveNext() override;
    System::String GetName() override { return name_; }
    System::String GetPrefix() override { return prefix_; }
    System::String GetNamespace() override { return namespaceUri_; }

private:
    platform::com::ComPtr<platform::xml::IXMLDOMNode> section_;
    platform::com::ComPtr<platform::xml::IXMLDOMNodeList> elements_;
    System::String prefix_;
    System::String name_;
    System::String namespaceUri_;
};
