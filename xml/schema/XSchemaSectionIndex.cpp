#include "xml/schema/XSchemaSectionIndex.h"

#include "xml/schema/XSchemaDom.h"

XSchemaSectionIndex::XSchemaSectionIndex(platform::xml::IXMLDOMNode* section) {
    const auto definitions = XSchemaDom::SelectNodes(section, u"xs:attributes/xs:attribute");
    while (const auto definition = XSchemaDom::NextNode(definitions.Get())) {
        const System::String name = XSchemaDom::OptionalAttribute(definition.Get(), u"name");
        if (name.IsNull())
            continue;
        const auto [entry, added] = definitions_.try_emplace(std::u16string(name.View()));
        if (added)
            entry->second.isExtension =
                XSchemaDom::AttributeIs(definition.Get(), u"is-extension", u"true");
    }

    // The members of all groups in document order, each filed under the
    // name of its group: a group without a name is never referred to.
    const auto members = XSchemaDom::SelectNodes(
        section, u"xs:attribute-groups/xs:attribute-group/xs:attribute-group-ref-attribute");
    while (const auto member = XSchemaDom::NextNode(members.Get())) {
        const System::String group =
            XSchemaDom::OptionalAttribute(XSchemaDom::Ancestor(member.Get(), 1).Get(), u"name");
        if (!group.IsNull())
            groups_[std::u16string(group.View())].push_back(
                XSchemaDom::OptionalAttribute(member.Get(), u"name"));
    }
}

const XSchemaSectionIndex::Definition* XSchemaSectionIndex::FindDefinition(
    std::u16string_view name) const {
    const auto found = definitions_.find(name);
    return found == definitions_.end() ? nullptr : &found->second;
}

const std::vector<System::String>* XSchemaSectionIndex::FindGroup(std::u16string_view name) const {
    const auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : &found->second;
}
