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

void XSchemaSectionIndex::ReadValues(std::vector<std::unique_ptr<XSchemaValueSet>>& keep) {
    if (valuesRead_)
        return;
    valuesRead_ = true;
    // The names of the definitions below `query`, `levels` steps up.
    const auto namesOf = [this](std::u16string_view query, int levels) {
        std::set<std::u16string, std::less<>> names;
        const auto nodes = XSchemaDom::SelectNodes(section_.Get(), query);
        while (const auto node = XSchemaDom::NextNode(nodes.Get())) {
            const System::String name = XSchemaDom::OptionalAttribute(
                XSchemaDom::Ancestor(node.Get(), levels).Get(), u"name");
            if (!name.IsNull())
                names.emplace(name.View());
        }
        return names;
    };
    // A name with free text in any of its definitions is never checked,
    // whatever enumerations its definitions have.
    const auto freeText = namesOf(u"xs:attributes/xs:attribute/xs:type/xs:string", 2);
    const auto ignoreCase =
        namesOf(u"xs:attributes/xs:attribute/xs:type/xs:enum[@ignore-case='true']", 2);
    // All items in one query, in document order: a query per enumeration
    // costs more than reading each item's owner.
    std::map<std::u16string, XSchemaValueSet*, std::less<>> sets;
    const auto items = XSchemaDom::SelectNodes(
        section_.Get(), u"xs:attributes/xs:attribute/xs:type/xs:enum/xs:item");
    while (const auto item = XSchemaDom::NextNode(items.Get())) {
        const System::String name =
            XSchemaDom::OptionalAttribute(XSchemaDom::Ancestor(item.Get(), 3).Get(), u"name");
        if (name.IsNull() || freeText.contains(name.View()))
            continue;
        XSchemaValueSet*& values = sets[std::u16string(name.View())];
        if (!values) {
            values = keep.emplace_back(std::make_unique<XSchemaValueSet>()).get();
            values->SetIgnoreCase(ignoreCase.contains(name.View()));
        }
        values->Add(XSchemaDom::Text(item.Get()).View());
    }
    // Every item is inside a definition of its name.
    for (const auto& [name, values] : sets)
        definitions_[name].values = values;
}
