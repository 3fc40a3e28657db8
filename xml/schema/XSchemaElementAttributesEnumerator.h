// XSchemaElementAttributesEnumerator: the attributes an element takes: its
// direct references in document order, then the members of each attribute
// group it references, group by group. A name may come more than once.
//
// A direct reference is yielded only when its attribute is defined, in the
// element's section or in the section whose prefix the reference's
// `namespace` names (a prefix naming no section raises the COM error
// E_POINTER). Its flags come from the definition (extension) and the
// reference (required, implemented). Group members are not looked up: they
// are never extensions nor required, and always implemented.
#pragma once

#include <map>
#include <string>

#include "modules/system/Export.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/schema/IXSchema.h"

class COREKIT_API XSchemaElementAttributesEnumerator final
    : public IXSchemaElementAttributesEnumerator {
public:
    // A null document gives an empty enumerator.
    XSchemaElementAttributesEnumerator(platform::xml::IXMLDOMDocument2* document,
                                       const System::String& namespaceUri,
                                       const System::String& elementName);

    bool MoveNext() override;
    System::String GetName() override { return name_; }
    bool IsExtension() override { return isExtension_; }
    bool IsImplemented() override { return implemented_; }
    bool IsRequired() override { return required_; }

private:
    // One step of the walk: true when it made an item current.
    bool NextReference();
    // The first definition named `name` in the element's own section, or
    // null.
    platform::com::ComPtr<platform::xml::IXMLDOMNode> OwnDefinition(const System::String& name);
    void NextGroup(bool& ended);
    bool NextMember();

    platform::com::ComPtr<platform::xml::IXMLDOMNode> section_;
    platform::com::ComPtr<platform::xml::IXMLDOMNodeList> references_;
    platform::com::ComPtr<platform::xml::IXMLDOMNodeList> groups_;
    platform::com::ComPtr<platform::xml::IXMLDOMNodeList> members_;
    System::String name_;
    bool isExtension_ = false;
    bool required_ = false;
    bool implemented_ = false;
    // Phases: references while the first is set; then, for each group, the
    // second is set until the group's member list is taken.
    bool inReferences_ = true;
    bool betweenGroups_ = true;
    // The own section's definitions by name, read at the first reference:
    // an element refers to many attributes, and a query per reference would
    // read every definition each time.
    std::map<std::u16string, platform::com::ComPtr<platform::xml::IXMLDOMNode>, std::less<>>
        definitions_;
    bool definitionsRead_ = false;
};
