#include "xml/schema/XSchemaSectionIndex.h"

#include <set>

#include "xml/schema/XSchemaDom.h"

XSchemaSectionIndex::XSchemaSectionIndex(platform::xml::IXMLDOMNode* section) : section_(section) {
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

std::shared_ptr<const XSchemaValueSet> XSchemaSectionIndex::FindValues(std::u16string_view name) {
    if (!valuesRead_) {
        valuesRead_ = true;
        ReadValues();
    }
    const auto found = values_.find(name);
    return found == values_.end() || found->second->Size() == 0 ? nullptr : found->second;
}

void XSchemaSectionIndex::ReadValues() {
    // A name with free text in any of its definitions is never checked,
    // whatever enumerations its definitions have.
    std::set<std::u16string, std::less<>> freeText;
    const auto strings =
        XSchemaDom::SelectNodes(section_.Get(), u"xs:attributes/xs:attribute/xs:type/xs:string");
    while (const auto string = XSchemaDom::NextNode(strings.Get())) {
        const System::String name =
            XSchemaDom::OptionalAttribute(XSchemaDom::Ancestor(string.Get(), 2).Get(), u"name");
        if (!name.IsNull())
            freeText.emplace(name.View());
    }
    const auto enumerations =
        XSchemaDom::SelectNodes(section_.Get(), u"xs:attributes/xs:attribute/xs:type/xs:enum");
    while (const auto enumeration = XSchemaDom::NextNode(enumerations.Get())) {
        const System::String name = XSchemaDom::OptionalAttribute(
            XSchemaDom::Ancestor(enumeration.Get(), 2).Get(), u"name");
        if (name.IsNull() || freeText.contains(name.View()))
            continue;
        std::shared_ptr<XSchemaValueSet>& values = values_[std::u16string(name.View())];
        if (!values)
            values = std::make_shared<XSchemaValueSet>();
        const auto items = XSchemaDom::SelectNodes(enumeration.Get(), u"xs:item");
        while (const auto item = XSchemaDom::NextNode(items.Get()))
            values->Add(XSchemaDom::Text(item.Get()).View());
        if (XSchemaDom::AttributeIs(enumeration.Get(), u"ignore-case", u"true"))
            values->SetIgnoreCase(true);
    }
}
