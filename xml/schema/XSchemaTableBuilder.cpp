/*
 * Builds two kinds of per-namespace tables from a merged schema document: the lookup caches
 * (Build) and the start-tag rules (BuildRules). The constructor lists every section and maps each
 * prefix to the index of its first section; section indexes are made lazily and shared by both
 * builds. ReadElements gathers each element's attribute references, groups and content in a few
 * whole-section queries, and FillElement or FillRules resolve them against the indexes. When a
 * name cannot be resolved that way, Build falls back to the caches' own Fill from the document.
 */
#include "xml/schema/XSchemaTableBuilder.h"

#include <set>
#include <string_view>

#include "platform/com/ComError.h"
#include "xml/model/NewObject.h"
#include "xml/schema/XSchemaDom.h"
#include "xml/schema/XSchemaElementRules.h"
#include "xml/schema/XSchemaNamespaceRules.h"
#include "xml/schema/XmlXSchemaElementCache.h"
#include "xml/schema/XmlXSchemaNamespaceCache.h"

using platform::com::ThrowComError;

namespace {

// Whether a query by name finds exactly the nodes of that name: the name
// goes into a string literal as written, and the query text is cut at the
// size of its buffer.
bool FitsAQuery(const System::String& name) {
    // E.g. a name containing an apostrophe, or one of 1025 units, fails and sends the caller to
    // the query-based path.
    return name.View().find(u'\'') == std::u16string_view::npos && name.View().size() <= 1024;
}

// A required value that is absent raises what reading it raises.
const System::String& Required(const System::String& value) {
    if (value.IsNull())
        ThrowComError(platform::com::DISP_E_TYPEMISMATCH);
    return value;
}

}  // namespace

XSchemaTableBuilder::XSchemaTableBuilder(platform::xml::IXMLDOMDocument2* document)
    : document_(document) {
    const auto sections = XSchemaDom::SelectNodes(document, u"xs:validate/xs:namespace");
    while (auto section = XSchemaDom::NextNode(sections.Get())) {
        const System::String prefix = XSchemaDom::OptionalAttribute(section.Get(), u"prefix");
        if (!prefix.IsNull())
            sectionsByPrefix_.try_emplace(std::u16string(prefix.View()), sections_.size());
        // The index stays null until IndexOf first needs it.
        sections_.push_back({std::move(section), nullptr});
    }
}

XSchemaTableBuilder::~XSchemaTableBuilder() = default;

XSchemaSectionIndex& XSchemaTableBuilder::IndexOf(std::size_t at) {
    SectionEntry& section = sections_[at];
    // Built on first use and then kept: Build and BuildRules of one section share it, and
    // ReadValues on it runs once.
    if (!section.index)
        section.index = std::make_unique<XSchemaSectionIndex>(section.node.Get());
    return *section.index;
}

XSchemaTableBuilder::SectionElements XSchemaTableBuilder::ReadElements(
    platform::xml::IXMLDOMNode* section, bool forRules) const {
    SectionElements elements;
    const auto nodes = XSchemaDom::SelectNodes(section, u"xs:elements/xs:element");
    while (const auto node = XSchemaDom::NextNode(nodes.Get())) {
        // Every element goes into names, nameless ones too: Build raises on those in order while
        // BuildRules skips them; byName has one entry per distinct name.
        System::String name = XSchemaDom::OptionalAttribute(node.Get(), u"name");
        if (!name.IsNull())
            elements.byName.try_emplace(std::u16string(name.View()));
        elements.names.push_back(std::move(name));
    }

    // Each reference in document order, filed under the name of its element
    // (two levels up): the elements of one name are read as one, and the
    // references of an element without a name are never read.
    const auto owner = [&elements](platform::xml::IXMLDOMNode* reference) {
        const System::String name =
            XSchemaDom::OptionalAttribute(XSchemaDom::Ancestor(reference, 2).Get(), u"name");
        const auto found =
            name.IsNull() ? elements.byName.end() : elements.byName.find(name.View());
        return found == elements.byName.end() ? nullptr : &found->second;
    };
    const auto references =
        XSchemaDom::SelectNodes(section, u"xs:elements/xs:element/xs:properties/xs:ref-attribute");
    while (const auto reference = XSchemaDom::NextNode(references.Get())) {
        // For the lookup tables a reference counts as implemented unless implemented='false'; for
        // the rules it is always implemented and required comes from required='true'.
        if (ElementReferences* element = owner(reference.Get()))
            element->references.push_back(
                {XSchemaDom::OptionalAttribute(reference.Get(), u"name"),
                 XSchemaDom::OptionalAttribute(reference.Get(), u"namespace"),
                 forRules || !XSchemaDom::AttributeIs(reference.Get(), u"implemented", u"false"),
                 forRules && XSchemaDom::AttributeIs(reference.Get(), u"required", u"true")});
    }
    const auto groups = XSchemaDom::SelectNodes(
        section, u"xs:elements/xs:element/xs:properties/xs:ref-attribute-group");
    while (const auto group = XSchemaDom::NextNode(groups.Get())) {
        if (ElementReferences* element = owner(group.Get()))
            element->groups.push_back(XSchemaDom::OptionalAttribute(group.Get(), u"name"));
    }
    // The lookup tables need neither content lists nor allowed children.
    if (!forRules)
        return elements;
    const auto contents = XSchemaDom::SelectNodes(section, u"xs:elements/xs:element/xs:content");
    while (const auto content = XSchemaDom::NextNode(contents.Get())) {
        // One level less than a reference: the element is the parent.
        const System::String name =
            XSchemaDom::OptionalAttribute(XSchemaDom::Ancestor(content.Get(), 1).Get(), u"name");
        const auto found =
            name.IsNull() ? elements.byName.end() : elements.byName.find(name.View());
        // Marked even when the xs:content element has no items.
        if (found != elements.byName.end())
            found->second.listsContent = true;
    }
    // xs:* takes every child of xs:content, whatever its kind, each filed through owner under the
    // element two levels up.
    const auto items = XSchemaDom::SelectNodes(section, u"xs:elements/xs:element/xs:content/xs:*");
    while (const auto item = XSchemaDom::NextNode(items.Get())) {
        if (ElementReferences* element = owner(item.Get()))
            element->content.push_back({XSchemaDom::OptionalAttribute(item.Get(), u"name"),
                                        XSchemaDom::OptionalAttribute(item.Get(), u"namespace")});
    }
    return elements;
}

std::u16string XSchemaTableBuilder::UriOf(std::size_t at) const {
    const System::String uri = XSchemaDom::OptionalAttribute(Section(at), u"uri");
    return std::u16string(uri.View());
}

bool XSchemaTableBuilder::FillElement(XmlXSchemaElementCache& cache,
                                      const ElementReferences& element, std::size_t at) {
    const XSchemaSectionIndex& own = IndexOf(at);
    for (const Reference& reference : element.references) {
        // A reference without a name raises before anything else of it is read.
        Required(reference.name);
        const XSchemaSectionIndex* defining = &own;
        if (!reference.prefix.IsNull()) {
            // A name or prefix that would not fit a query makes the whole element fall back to
            // Build's query path.
            if (!FitsAQuery(reference.prefix) || !FitsAQuery(reference.name))
                return false;
            const auto found = sectionsByPrefix_.find(reference.prefix.View());
            // Unlike FillRules, which skips a reference whose prefix names no section.
            if (found == sectionsByPrefix_.end())
                ThrowComError(platform::com::E_POINTER);
            defining = &IndexOf(found->second);
        }
        const XSchemaSectionIndex::Definition* definition =
            defining->FindDefinition(reference.name.View());
        if (!definition)
            continue;  // an undefined attribute is skipped
        // The entry holds whether the definition is an extension and whether the reference is
        // implemented, then a zero.
        cache.Insert(reference.name, {static_cast<std::uint8_t>(definition->isExtension),
                                      static_cast<std::uint8_t>(reference.implemented), 0});
    }
    for (const System::String& group : element.groups) {
        // A group name that cannot fit a query sends the element to the fallback, as a reference
        // name does.
        if (!FitsAQuery(Required(group)))
            return false;
        const std::vector<System::String>* members = own.FindGroup(group.View());
        if (!members)
            continue;
        // Group members are never extensions, always implemented.
        for (const System::String& member : *members)
            cache.Insert(Required(member), {0, 1, 0});
    }
    return true;
}

SmartPtr<XmlXSchemaNamespaceCache> XSchemaTableBuilder::Build(std::size_t at,
                                                              const System::String& uri) {
    SmartPtr<XmlXSchemaNamespaceCache> cache(
        NewObject<XmlXSchemaNamespaceCache>(u"XmlXSchemaNamespaceCache"));
    // A URI unfit for the by-name path fills the whole namespace cache by its own queries.
    if (!FitsAQuery(uri)) {
        cache->Fill(document_.Get(), uri);
        return cache;
    }
    platform::xml::IXMLDOMNode* section = Section(at);
    // Read for its effect: a section without a prefix raises here.
    XSchemaDom::RequiredAttribute(section, u"prefix");
    const SectionElements elements = ReadElements(section, false);
    for (const System::String& name : elements.names) {
        // A later element of a name adds nothing: the first one's table
        // holds the references of both.
        if (cache->GetElementCache(Required(name).View()))
            continue;
        SmartPtr<XmlXSchemaElementCache> element(
            NewObject<XmlXSchemaElementCache>(u"XmlXSchemaElementCache"));
        // The name is non-null here (Required raised otherwise), so byName has its entry; on any
        // failure the partly filled table is dropped and a fresh one filled by queries, so no
        // half-resolved entries remain.
        if (!FitsAQuery(name) ||
            !FillElement(*element, elements.byName.find(name.View())->second, at)) {
            element = SmartPtr<XmlXSchemaElementCache>(
                NewObject<XmlXSchemaElementCache>(u"XmlXSchemaElementCache"));
            element->Fill(document_.Get(), uri, name);
        }
        cache->Insert(name, element.Get());
    }
    // Every attribute name the section defines goes into the namespace cache, each once, since the
    // index's map is keyed by name.
    for (const auto& [name, definition] : IndexOf(at).Definitions())
        cache->InsertAttribute(System::String(name));
    return cache;
}

void XSchemaTableBuilder::FillRules(XSchemaElementRules& rules, const ElementReferences& element,
                                    std::size_t at,
                                    std::vector<std::unique_ptr<XSchemaValueSet>>& keep) {
    const std::u16string ownUri = UriOf(at);
    // The section a prefix names: its index and its URI, empty for the
    // element's own namespace. False when no section has the prefix.
    const auto resolve = [&](const System::String& prefix, std::size_t& section,
                             std::u16string& uri) {
        // Reset first, so a prefix-less or failed resolve never leaves the previous item's section
        // and URI behind.
        section = at;
        uri.clear();
        if (prefix.IsNull())
            return true;
        const auto found = sectionsByPrefix_.find(prefix.View());
        if (found == sectionsByPrefix_.end())
            return false;
        section = found->second;
        uri = UriOf(section);
        // A prefix naming the element's own URI counts as own, so its attributes and children are
        // stored with an empty URI, exactly as an unprefixed reference would be.
        if (uri == ownUri)
            uri.clear();
        return true;
    };

    std::size_t section = at;
    std::u16string uri;
    // The first reference of a name decides, as for the lookup tables.
    std::set<std::u16string_view> referenced;
    for (const Reference& reference : element.references) {
        // Unlike FillElement, a nameless reference or an unknown prefix is skipped rather than
        // raised.
        if (reference.name.IsNull() || !resolve(reference.prefix, section, uri))
            continue;
        const XSchemaSectionIndex::Definition* definition =
            RulesIndexOf(section, keep).FindDefinition(reference.name.View());
        // An attribute without a definition is not one the element takes.
        if (!definition || !referenced.insert(reference.name.View()).second)
            continue;
        // E.g. a required reference 'id' with prefix 'r' of another section is stored with r's
        // URI, name 'id' and written 'r:id'.
        if (reference.required) {
            std::u16string written(reference.name.View());
            if (!uri.empty())
                written = std::u16string(reference.prefix.View()) + u":" + written;
            rules.AddRequired({uri, std::u16string(reference.name.View()), std::move(written)});
        }
        // The values of an attribute of another namespace are those its
        // own section gives it, whatever element it is on.
        if (uri.empty())
            rules.SetValues(reference.name.View(), definition->values);
    }
    const XSchemaSectionIndex& own = RulesIndexOf(at, keep);
    for (const System::String& group : element.groups) {
        const std::vector<System::String>* members =
            group.IsNull() ? nullptr : own.FindGroup(group.View());
        if (!members)
            continue;
        for (const System::String& member : *members) {
            // A member without a definition takes free text.
            const XSchemaSectionIndex::Definition* definition =
                member.IsNull() ? nullptr : own.FindDefinition(member.View());
            // Members are not entered in referenced; a member without a definition gets null
            // values, so it is never checked.
            if (!member.IsNull())
                rules.SetValues(member.View(), definition ? definition->values : nullptr);
        }
    }
    if (element.listsContent)
        rules.SetListsContent();
    for (const ContentItem& item : element.content) {
        // Content items with an unknown prefix are dropped; own-namespace ones get an empty URI,
        // matching StartTag's lookup.
        if (!item.name.IsNull() && resolve(item.prefix, section, uri))
            rules.AllowChild(uri, item.name.View());
    }
}

SmartPtr<XSchemaNamespaceRules> XSchemaTableBuilder::BuildRules(
    std::size_t at, const System::String& uri,
    std::vector<std::unique_ptr<XSchemaValueSet>>& keep) {
    platform::xml::IXMLDOMNode* section = Section(at);
    // Optional here, unlike in Build, which raises on a missing prefix.
    const System::String prefix = XSchemaDom::OptionalAttribute(section, u"prefix");
    SmartPtr<XSchemaNamespaceRules> rules(NewObject<XSchemaNamespaceRules>(
        u"XSchemaNamespaceRules", std::u16string(uri.View()), std::u16string(prefix.View())));
    const SectionElements elements = ReadElements(section, true);
    for (const System::String& name : elements.names) {
        // Nameless elements are skipped and the first element of a name wins; its byName entry
        // already merges the references of every element of that name.
        if (name.IsNull() || rules->GetElement(name.View()))
            continue;
        SmartPtr<XSchemaElementRules> element(
            NewObject<XSchemaElementRules>(u"XSchemaElementRules", std::u16string(name.View())));
        FillRules(*element, elements.byName.find(name.View())->second, at, keep);
        rules->InsertElement(name.View(), element.Get());
    }
    // Only definitions whose type is purely an enumeration carry values; these serve this
    // namespace's attributes found on other namespaces' elements.
    for (const auto& [name, definition] : RulesIndexOf(at, keep).Definitions()) {
        if (definition.values)
            rules->InsertAttributeValues(name, definition.values);
    }
    return rules;
}

const XSchemaSectionIndex& XSchemaTableBuilder::RulesIndexOf(
    std::size_t at, std::vector<std::unique_ptr<XSchemaValueSet>>& keep) {
    XSchemaSectionIndex& index = IndexOf(at);
    // ReadValues returns at once after its first call, so repeating this costs little.
    index.ReadValues(keep);
    return index;
}
