/*
 * Checks each start tag against the store's per-namespace rules while a document loads. StartTag
 * resolves the element's section and rules, pushes them on the open stack, checks the child
 * against its parent's content list, then has CheckAttributes check values and required
 * attributes. SectionOf tries the parent's section, then a round-robin cache of eight namespaces,
 * then the store.
 */
#include "xml/schema/XSchemaStartTagChecker.h"

#include <cstdint>

#include "platform/com/ComError.h"
#include "platform/xml/SaxInterfaces.h"
#include "services/Logger.h"
#include "xml/schema/SchemaStore.h"
#include "xml/schema/XSchemaElementRules.h"
#include "xml/schema/XSchemaNamespaceRules.h"

namespace {

constexpr std::u16string_view kXmlNamespaceUri = u"http://www.w3.org/XML/1998/namespace";

// How a warning names an element: with the prefix of its section, or as
// the document writes it when its namespace has none.
std::u16string ElementName(const XSchemaNamespaceRules* section, std::u16string_view localName,
                           std::u16string_view written) {
    // Without a section there is no prefix to use: the name as written, or the local name when
    // none was written, so ElementName(null, 'item', {}) gives 'item'.
    if (!section)
        return std::u16string(written.empty() ? localName : written);
    // E.g. prefix 'w' and local name 'p' give 'w:p', whatever prefix the document itself used.
    return section->Prefix() + u":" + std::u16string(localName);
}

// Out of the way of the checks, which nearly all find nothing.
[[gnu::cold, gnu::noinline]] void ReportValue(std::u16string_view value,
                                              std::u16string_view attribute,
                                              std::u16string_view element,
                                              const SourcePosition& position) {
    LogWarningAt(position, u"Value '%s' is not valid for attribute '%s' of element '%s'.",
                 QuotedForMessage(value), attribute, element);
}

[[gnu::cold, gnu::noinline]] void ReportMissing(std::u16string_view attribute,
                                                std::u16string_view element,
                                                const SourcePosition& position) {
    LogWarningAt(position, u"Required attribute '%s' is missing from element '%s'.", attribute,
                 element);
}

[[gnu::cold, gnu::noinline]] void ReportChild(std::u16string_view child, std::u16string_view parent,
                                              const SourcePosition& position) {
    LogWarningAt(position, u"Element '%s' is not allowed in element '%s'.", child, parent);
}

}  // namespace

const XSchemaNamespaceRules* XSchemaStartTagChecker::SectionOf(std::u16string_view namespaceUri,
                                                               const XSchemaNamespaceRules* near) {
    // Nearly every element is of its parent's namespace.
    if (near && near->Uri() == namespaceUri)
        return near;
    for (const KnownNamespace& known : known_) {
        if (known.uri == namespaceUri)
            return known.section;
    }
    // The store's answer stays true once given: the rules are built once.
    const XSchemaNamespaceRules* section = store_->GetNamespaceRules(namespaceUri);
    // The cache grows to eight entries, then overwrites them in turn from index 0: the ninth new
    // namespace replaces the first, the tenth the second.
    if (known_.size() < kKnownNamespaces) {
        known_.push_back({std::u16string(namespaceUri), section});
    } else {
        known_[nextKnown_] = {std::u16string(namespaceUri), section};
        nextKnown_ = (nextKnown_ + 1) % kKnownNamespaces;
    }
    return section;
}

void XSchemaStartTagChecker::StartTag(std::u16string_view namespaceUri,
                                      std::u16string_view localName,
                                      std::u16string_view qualifiedName,
                                      platform::xml::ISAXAttributes* attributes,
                                      const SourcePosition& position) {
    const XSchemaNamespaceRules* parentSection = open_.empty() ? nullptr : open_.back().section;
    const XSchemaElementRules* parent = open_.empty() ? nullptr : open_.back().element;
    Open element;
    // An element without a namespace takes its parent's section, so under a section-less parent it
    // has none.
    element.section = namespaceUri.empty() ? parentSection : SectionOf(namespaceUri, parentSection);
    element.element = element.section ? element.section->GetElement(localName) : nullptr;
    // Pushed even without a section or rules, so each EndTag's pop removes its own element's
    // entry.
    open_.push_back(element);

    if (parent && parent->ListsContent() && element.section) {
        // A child of the parent's section is looked up by an empty URI, matching how FillRules
        // stores own-namespace content; a child of another section goes by that section's URI.
        const std::u16string_view childUri =
            element.section == parentSection ? std::u16string_view() : element.section->Uri();
        if (!parent->AllowsChild(childUri, localName))
            ReportChild(ElementName(element.section, localName, {}),
                        ElementName(parentSection, parent->Name(), {}), position);
    }
    CheckAttributes(element, localName, qualifiedName, attributes, position);
}

void XSchemaStartTagChecker::EndTag() noexcept {
    if (!open_.empty())
        open_.pop_back();
}

void XSchemaStartTagChecker::CheckAttributes(const Open& element, std::u16string_view localName,
                                             std::u16string_view qualifiedName,
                                             platform::xml::ISAXAttributes* attributes,
                                             const SourcePosition& position) {
    // Null attributes count as none, yet all required attributes are still reported missing.
    std::int32_t count = 0;
    if (attributes)
        platform::com::ThrowIfFailed(attributes->getLength(&count));
    const auto* required = element.element ? &element.element->Required() : nullptr;
    // present_ is reused across tags; this resets one flag per required attribute, in Required()
    // order.
    if (required && !required->empty())
        present_.assign(required->size(), false);
    const std::u16string_view ownUri =
        element.section ? std::u16string_view(element.section->Uri()) : std::u16string_view();
    for (std::int32_t index = 0; index < count; ++index) {
        std::u16string_view uri;
        std::u16string_view name;
        std::u16string_view written;
        platform::com::ThrowIfFailed(attributes->getName(index, &uri, &name, &written));
        if (name.empty())
            continue;  // a namespace declaration
        // Unprefixed attributes and those of the element's own namespace count as own: on w:p,
        // both 'val' and 'w:val' do.
        const bool own = uri.empty() || uri == ownUri;
        if (!own && uri == kXmlNamespaceUri)
            continue;
        if (required) {
            for (std::size_t at = 0; at < required->size(); ++at) {
                const XSchemaElementRules::RequiredAttribute& wanted = (*required)[at];
                // A required attribute without a namespace matches only an own one; one with a
                // namespace matches only that URI.
                if (wanted.name == name &&
                    (wanted.namespaceUri.empty() ? own : wanted.namespaceUri == uri))
                    present_[at] = true;
            }
        }
        const XSchemaValueSet* values = nullptr;
        // Own attributes use the element's rules, none for an undefined element; foreign ones use
        // their section's attribute values, which may put a section in the cache.
        if (own) {
            values = element.element ? element.element->ValuesOf(name) : nullptr;
        } else if (const XSchemaNamespaceRules* section = SectionOf(uri, element.section)) {
            values = section->AttributeValues(name);
        }
        if (!values)
            continue;
        std::u16string_view value;
        platform::com::ThrowIfFailed(attributes->getValue(index, &value));
        if (!values->Allows(value))
            ReportValue(value, written.empty() ? name : written,
                        ElementName(element.section, localName, qualifiedName), position);
    }
    // present_ is read only for an element with required attributes, so what an earlier tag left
    // in it is never used.
    if (!required)
        return;
    for (std::size_t at = 0; at < required->size(); ++at) {
        if (!present_[at])
            ReportMissing((*required)[at].written,
                          ElementName(element.section, localName, qualifiedName), position);
    }
}
