/*
 * Walks an element's attributes as a small state machine. The constructor selects the element's
 * attribute references and group references from its section; MoveNext steps through the
 * references, resolving each to a definition, then through the groups, taking each group's member
 * list in turn. Two flags keep the phase between calls, and the own section's definitions are
 * cached in a map on first use.
 */
#include "xml/schema/XSchemaElementAttributesEnumerator.h"

#include "platform/com/ComError.h"
#include "xml/schema/FormatQuery.h"
#include "xml/schema/XSchemaDom.h"

using platform::com::ComPtr;
using platform::xml::IXMLDOMDocument;
using platform::xml::IXMLDOMNode;

XSchemaElementAttributesEnumerator::XSchemaElementAttributesEnumerator(
    platform::xml::IXMLDOMDocument2* document, const System::String& namespaceUri,
    const System::String& elementName) {
    if (!document)
        return;
    section_ = XSchemaDom::FindSection(document, namespaceUri);
    if (!section_)
        return;
    references_ = XSchemaDom::SelectNodes(
        section_.Get(),
        FormatQuery(u"xs:elements/xs:element[@name='%s']/xs:properties/xs:ref-attribute",
                    elementName)
            .View());
    groups_ = XSchemaDom::SelectNodes(
        section_.Get(),
        FormatQuery(u"xs:elements/xs:element[@name='%s']/xs:properties/xs:ref-attribute-group",
                    elementName)
            .View());
}

bool XSchemaElementAttributesEnumerator::MoveNext() {
    // references_ is set only once a section was found, and groups_ right after it, so this one
    // test covers a missing document or section.
    if (!references_)
        return false;
    // Each pass either yields, ends, or moves on: for references a (undefined) and b, the first
    // pass skips a and the second yields b.
    for (;;) {
        if (inReferences_) {
            if (NextReference())
                return true;
        } else if (betweenGroups_) {
            bool ended = false;
            // betweenGroups_ starts true, so the first pass after the references fetches a group;
            // an empty group makes NextMember set it again and the next group is fetched.
            NextGroup(ended);
            if (ended)
                return false;
        } else if (NextMember()) {
            return true;
        }
    }
}

bool XSchemaElementAttributesEnumerator::NextReference() {
    const auto reference = XSchemaDom::NextNode(references_.Get());
    if (!reference) {
        inReferences_ = false;
        return false;
    }
    name_ = XSchemaDom::RequiredAttribute(reference.Get(), u"name");

    ComPtr<IXMLDOMNode> definingSection = section_;
    const System::String prefix = XSchemaDom::OptionalAttribute(reference.Get(), u"namespace");
    if (!prefix.IsNull()) {
        ComPtr<IXMLDOMDocument> owner;
        // A prefixed reference may name any section, so the search starts from the owner document
        // rather than the element's section.
        platform::com::ThrowIfFailed(section_->getOwnerDocument(owner));
        definingSection = XSchemaDom::SelectSingleNode(
            owner.Get(), FormatQuery(u"xs:validate/xs:namespace[@prefix='%s']", prefix).View());
        if (!definingSection)
            platform::com::ThrowComError(platform::com::E_POINTER);
    }

    // Unprefixed names use the cache; a prefixed name costs one query each time.
    const auto definition =
        prefix.IsNull() ? OwnDefinition(name_)
                        : XSchemaDom::SelectSingleNode(
                              definingSection.Get(),
                              FormatQuery(u"xs:attributes/xs:attribute[@name='%s']", name_).View());
    if (!definition)
        return false;  // an undefined attribute is skipped
    isExtension_ = XSchemaDom::AttributeIs(definition.Get(), u"is-extension", u"true");
    required_ = XSchemaDom::AttributeIs(reference.Get(), u"required", u"true");
    // Implemented unless the reference says exactly "false"; required only when it says exactly
    // "true".
    implemented_ = !XSchemaDom::AttributeIs(reference.Get(), u"implemented", u"false");
    return true;
}

ComPtr<IXMLDOMNode> XSchemaElementAttributesEnumerator::OwnDefinition(const System::String& name) {
    // The flag is set before reading, so the cache is built at most once per enumerator.
    if (!definitionsRead_) {
        definitionsRead_ = true;
        const auto all = XSchemaDom::SelectNodes(section_.Get(), u"xs:attributes/xs:attribute");
        while (const auto definition = XSchemaDom::NextNode(all.Get())) {
            const System::String defined = XSchemaDom::OptionalAttribute(definition.Get(), u"name");
            // In document order: the first of a name wins, as a query for
            // the first match would find it.
            if (!defined.IsNull())
                definitions_.try_emplace(std::u16string(defined.View()), definition);
        }
    }
    // The map's transparent comparator lets the lookup take a string view without building a
    // string.
    const auto found = definitions_.find(name.View());
    return found == definitions_.end() ? ComPtr<IXMLDOMNode>() : found->second;
}

void XSchemaElementAttributesEnumerator::NextGroup(bool& ended) {
    const auto group = XSchemaDom::NextNode(groups_.Get());
    if (!group) {
        ended = true;
        return;
    }
    betweenGroups_ = false;
    // Groups always come from the element's own section.
    members_ = XSchemaDom::SelectNodes(
        section_.Get(), FormatQuery(u"xs:attribute-groups/xs:attribute-group[@name='%s']/"
                                    u"xs:attribute-group-ref-attribute",
                                    XSchemaDom::RequiredAttribute(group.Get(), u"name"))
                            .View());
}

bool XSchemaElementAttributesEnumerator::NextMember() {
    const auto member = XSchemaDom::NextNode(members_.Get());
    if (!member) {
        betweenGroups_ = true;
        return false;
    }
    name_ = XSchemaDom::RequiredAttribute(member.Get(), u"name");
    // Members carry no flags of their own, so the previous reference's values are overwritten
    // here.
    isExtension_ = false;
    required_ = false;
    implemented_ = true;
    return true;
}
