// XSchemaElementContentEnumerator: the children an element may contain, as
// listed in the content of every definition of that name in its section.
//
// A child is yielded only when it has a definition: in the same section, or
// in the section whose prefix its `namespace` names (the prefix reported is
// then that one). The walk ends at the first child without a definition;
// later children are not yielded. The namespace reported is always the URI
// the enumerator was made for.
#pragma once

#include "modules/system/Export.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/schema/IXSchema.h"

class COREKIT_API XSchemaElementContentEnumerator final : public IXSchemaElementsEnumerator {
public:
    // A null document gives an empty enumerator.
    XSchemaElementContentEnumerator(platform::xml::IXMLDOMDocument2* document,
                                    const System::String& namespaceUri,
                                    const System::String& elementName);

    bool MoveNext() override;
    System::String GetName() override { return name_; }
    System::String GetPrefix() override { return prefix_; }
    System::String GetNamespace() override { return namespaceUri_; }

private:
    platform::com::ComPtr<platform::xml::IXMLDOMDocument2> document_;
    platform::com::ComPtr<platform::xml::IXMLDOMNode> section_;
    System::String sectionPrefix_;
    platform::com::ComPtr<platform::xml::IXMLDOMNodeList> items_;
    platform::com::ComPtr<platform::xml::IXMLDOMNode> target_;
    System::String name_;
    System::String prefix_;
    System::String namespaceUri_;
};
