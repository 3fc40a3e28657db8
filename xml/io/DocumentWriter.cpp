/*
 * Turns a tree of XmlObject instances into SAX events on a writer's content handler, and decides
 * for each element which namespace declarations go into the one shared attribute list.
 * WriteDocument writes the document nodes around the root and calls WriteElement, which fills the
 * attribute list through WriteAttribute and its helpers, starts the element, then hands its
 * children to the child descriptions' WriteChildren. The NamespaceScope lives for the whole write:
 * each element opens a Local, the helpers Pin or Declare prefixes in it, and scope.End(local)
 * closes them before endElement. WriteCapturedContent replays a captured DOM through a SAX reader,
 * optionally through KnownDeclarationFilter, which drops declarations that are already in force.
 */
#include "xml/io/DocumentWriter.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "services/CoreError.h"
#include "xml/io/ParserFactory.h"
#include "xml/io/SAXErrorHandler.h"
#include "xml/model/ObjectTypeInfo.h"
#include "xml/model/ValueText.h"
#include "xml/model/XmlAnyElement.h"
#include "xml/model/XmlAttributeBinder.h"
#include "xml/model/XmlAttributeGroupTypeInfo.h"
#include "xml/model/XmlAttributeTypeInfo.h"
#include "xml/model/XmlComment.h"
#include "xml/model/XmlDocumentNodes.h"
#include "xml/model/XmlElementAttributeTypeInfo.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlObject.h"
#include "xml/model/XmlOtherAttributes.h"
#include "xml/model/XmlProcessingInstruction.h"
#include "xml/model/XmlText.h"
#include "xml/model/XmlTextAttributeTypeInfo.h"

using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::HResult;
using platform::com::ThrowIfFailed;
using platform::xml::IMXAttributes;
using platform::xml::IMXWriter;
using platform::xml::ISAXAttributes;
using platform::xml::ISAXContentHandler;
using platform::xml::ISAXLexicalHandler;

namespace {

// The prefix bound to the XML namespace by definition; never declared.
constexpr std::u16string_view kXmlPrefix = u"xml";

// Callers treat a null result as a class with no descriptions of that kind and skip it.
const AttributeTypeInfoList* Members(const ObjectTypeInfo& type, std::uint32_t kind) {
    return type.GetMemberDescriptions(kind);
}

// std::to_string gives ASCII digits, so widening each char to char16_t keeps them unchanged: 12
// becomes u"12".
std::u16string Decimal(int number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// An empty prefix gives the bare local name ("item" stays "item"); any other prefix is joined by
// QualifiedName.
std::u16string Qualify(std::u16string_view prefix, std::u16string_view localName) {
    return prefix.empty() ? std::u16string(localName) : QualifiedName(prefix, localName);
}

// An empty prefix declares the default namespace as "xmlns"; prefix "p" gives "xmlns:p". The
// declaration goes into the attribute list like an ordinary attribute, with no namespace URI and
// no type.
void AddDeclaration(IMXAttributes* attributes, std::u16string_view prefix,
                    std::u16string_view uri) {
    const std::u16string name = prefix.empty() ? u"xmlns" : u"xmlns:" + std::u16string(prefix);
    ThrowIfFailed(attributes->addAttribute(u"", prefix, name, u"", uri));
}

// Makes `prefix` stand for `uri` on the element being started. An unbound
// prefix is declared; so is one that an outer element bound to another URI,
// which would otherwise put the name into the wrong namespace (the element
// restores the outer binding when it ends). False when the prefix is
// pinned on the element with another meaning: one element cannot give a
// prefix two.
bool BindPrefix(std::u16string_view prefix, std::u16string_view uri, IMXAttributes* attributes,
                NamespaceScope& scope, NamespaceScope::Local& local) {
    const System::String* bound = scope.FindUri(prefix);
    // Already bound to the same URI, in this element or an outer one: pinning marks the prefix as
    // used with this meaning here, so a later attribute cannot give it another one on this
    // element.
    if (bound && System::SameText(bound->View(), uri)) {
        local.Pin(prefix);
        return true;
    }
    // Bound to another URI and already pinned here: declaring it again would give this element two
    // meanings for one prefix.
    if (bound && local.IsPinned(prefix))
        return false;
    AddDeclaration(attributes, prefix, uri);
    // Recording the declaration in `local` lets scope.End restore the outer binding when the
    // element ends.
    scope.Declare(prefix, uri, local);
    return true;
}

// A prefix for a name of `uri` whose own prefix means something else on the
// element, or in the document: one already bound to `uri`, else `prefix`
// followed by the first number that makes it unbound and unused in the
// document, declared on the element.
std::u16string OtherPrefix(std::u16string_view prefix, std::u16string_view uri,
                           IMXAttributes* attributes, NamespaceScope& scope,
                           NamespaceScope::Local& local) {
    // Reusing a prefix that already stands for `uri` avoids a new declaration; pinning keeps that
    // prefix from being rebound on this element.
    if (const System::String* existing = scope.FindPrefixOf(uri)) {
        local.Pin(existing->View());
        return std::u16string(existing->View());
    }
    // For prefix "a" the candidates are "a1", "a2", ... in turn; the first that is out of scope
    // and free for `uri` across the document is declared. The loop ends only by returning.
    for (int number = 1;; ++number) {
        std::u16string candidate = std::u16string(prefix) + Decimal(number);
        if (!scope.IsInScope(candidate) && scope.IsFreeFor(candidate, uri)) {
            AddDeclaration(attributes, candidate, uri);
            scope.Declare(candidate, uri, local);
            return candidate;
        }
    }
}

// Makes a prefix stand for `uri` on the element being started, `prefix`
// itself when it can: a prefix the document bound to another namespace
// elsewhere is not bound again (the saved text would not load: a prefix
// has one namespace per document), nor one pinned on the element with
// another meaning. The prefix written.
std::u16string BindWrittenPrefix(std::u16string_view prefix, std::u16string_view uri,
                                 IMXAttributes* attributes, NamespaceScope& scope,
                                 NamespaceScope::Local& local) {
    // IsFreeFor is tested first, so a prefix the document gives another namespace somewhere is
    // never bound here, even when it is unbound on this element.
    if (scope.IsFreeFor(prefix, uri) && BindPrefix(prefix, uri, attributes, scope, local))
        return std::u16string(prefix);
    return OtherPrefix(prefix, uri, attributes, scope, local);
}

void AddAttribute(IMXAttributes* attributes, std::u16string_view uri, std::u16string_view localName,
                  std::u16string_view qualifiedName, std::u16string_view value) {
    ThrowIfFailed(attributes->addAttribute(uri, localName, qualifiedName, u"", value));
}

void WriteXmlAttribute(const XmlAttributeTypeInfo& description, XmlObject* object,
                       IMXAttributes* attributes, std::u16string_view elementPrefix,
                       NamespaceScope& scope, NamespaceScope::Local& local) {
    const XmlAttribute& member = description.MemberOf<XmlAttribute>(object);
    // An unset member writes nothing, so inherited and default values stay out of the output.
    if (!member.IsSet())
        return;
    const std::u16string_view uri = description.GetNamespaceUri();
    // Attributes in an omitted namespace are dropped; an attribute in no namespace is never
    // checked against the omitted set.
    if (!uri.empty() && scope.IsOmitted(uri))
        return;
    std::u16string value;
    ValueText record{1, kValueTextProduce, value};
    // The binder fills `value` with the member's text through the record.
    description.GetBinder()->ToText(member, record);

    const std::u16string& localName = description.GetName();
    const std::u16string_view prefix =
        description.GetPrefix() ? std::u16string_view(description.GetPrefix()) : u"";
    // An unprefixed attribute, or one whose prefix is the element's, is written with its local
    // name alone and in no namespace; IsWrittenByMember relies on this same rule.
    if (prefix.empty() || prefix == elementPrefix) {
        AddAttribute(attributes, u"", localName, localName, value);
        return;
    }
    // The attribute's own prefix is used when it can be bound here to the attribute's URI.
    if (scope.IsFreeFor(prefix, uri) && BindPrefix(prefix, uri, attributes, scope, local)) {
        AddAttribute(attributes, uri, localName, description.GetQualifiedName(), value);
        return;
    }
    // Otherwise the attribute keeps its URI under a prefix OtherPrefix picks or declares.
    const std::u16string other = OtherPrefix(prefix, uri, attributes, scope, local);
    AddAttribute(attributes, uri, localName, Qualify(other, localName), value);
}

// The group's attributes are written as the element's own.
void WriteGroupAttributes(const XmlAttributeGroupTypeInfo& group, XmlObject* object,
                          ISAXContentHandler* handler, IMXAttributes* attributes,
                          std::u16string_view elementPrefix, NamespaceScope& scope,
                          NamespaceScope::Local& local) {
    XmlObject* groupObject = group.GetGroupObject(object);
    // A group that has no object on this element contributes nothing.
    if (!groupObject)
        return;
    const ObjectTypeInfo& type = *group.GetGroupElementTypeInfo().GetOwningType();
    // The group's plain attributes come before its nested groups, each read from the group object;
    // nested groups reach this function again through WriteAttribute.
    for (std::uint32_t kind : {KindAttribute, KindAttributeGroup}) {
        if (const auto* members = Members(type, kind)) {
            for (const auto& description : *members)
                WriteAttribute(*description, groupObject, handler, attributes, elementPrefix, scope,
                               local);
        }
    }
}

// Whether a set XML attribute of the element (or of its groups) is written
// with this namespace (empty: none) and local name. A kept attribute that
// is, a value a member refused on load, the member being set by code since,
// is left out: the member's value wins, and no attribute is written twice.
bool IsWrittenByMember(const ObjectTypeInfo& type, XmlObject* object, std::u16string_view uri,
                       std::u16string_view localName, std::u16string_view elementPrefix) {
    // The URI each description ends up written with is worked out as in WriteXmlAttribute.
    // Example: a description with prefix "p" on an element whose prefix is "p" is written
    // unprefixed, so it matches a kept entry with URI "" and the same local name.
    if (const auto* members = Members(type, KindAttribute)) {
        for (const auto& each : *members) {
            const auto& description = static_cast<const XmlAttributeTypeInfo&>(*each);
            if (description.GetName() != localName)
                continue;
            // As WriteXmlAttribute names it.
            const std::u16string_view prefix =
                description.GetPrefix() ? std::u16string_view(description.GetPrefix()) : u"";
            const std::u16string_view written =
                prefix.empty() || prefix == elementPrefix ? u"" : description.GetNamespaceUri();
            if (written == uri && description.MemberOf<XmlAttribute>(object).IsSet())
                return true;
        }
    }
    // Groups are searched recursively against their own group objects, so a nested group's
    // attribute also counts as written by a member.
    if (const auto* groups = Members(type, KindAttributeGroup)) {
        for (const auto& each : *groups) {
            const auto& group = static_cast<const XmlAttributeGroupTypeInfo&>(*each);
            XmlObject* groupObject = group.GetGroupObject(object);
            if (groupObject && IsWrittenByMember(*group.GetGroupElementTypeInfo().GetOwningType(),
                                                 groupObject, uri, localName, elementPrefix))
                return true;
        }
    }
    return false;
}

// Kept attributes remember the qualified name they were met with and, when
// that has a prefix, their namespace URI; unprefixed ones are in no
// namespace, whatever URI the record gives them.
void WriteKeptAttributes(XmlObject* object, const XmlOtherAttributes& kept,
                         IMXAttributes* attributes, std::u16string_view elementPrefix,
                         NamespaceScope& scope, NamespaceScope::Local& local) {
    for (const XmlOtherAttributes::Entry& entry : kept.GetEntries()) {
        const std::u16string_view qualifiedName = entry.qualifiedName;
        const std::size_t colon = qualifiedName.find(u':');
        // Unprefixed entries are compared as attributes in no namespace, whatever URI the entry
        // records.
        const std::u16string_view writtenUri =
            colon == std::u16string_view::npos ? u"" : std::u16string_view(entry.namespaceUri);
        // This test relies on WriteElement writing fallbacks after the members and groups.
        if (IsWrittenByMember(object->GetTypeInfo(), object, writtenUri, entry.localName,
                              elementPrefix))
            continue;
        if (colon == std::u16string_view::npos) {
            // An entry without a qualified name falls back to its local name.
            const std::u16string_view name =
                qualifiedName.empty() ? entry.localName : qualifiedName;
            AddAttribute(attributes, u"", name, name, entry.value);
            continue;
        }
        const std::u16string_view uri = entry.namespaceUri;
        // Only prefixed entries can fall in an omitted namespace; unprefixed ones have none.
        if (scope.IsOmitted(uri))
            continue;
        const std::u16string_view prefix = qualifiedName.substr(0, colon);
        const std::u16string_view localName = qualifiedName.substr(colon + 1);
        // The "xml" prefix is written as it is and never declared, since that binding exists by
        // definition.
        if (prefix == kXmlPrefix ||
            (scope.IsFreeFor(prefix, uri) && BindPrefix(prefix, uri, attributes, scope, local))) {
            AddAttribute(attributes, uri, localName, qualifiedName, entry.value);
            continue;
        }
        // The entry's prefix cannot be bound here, so the attribute keeps its URI under another
        // prefix.
        const std::u16string other = OtherPrefix(prefix, uri, attributes, scope, local);
        AddAttribute(attributes, uri, localName, Qualify(other, localName), entry.value);
    }
}

// The lexical side of the output; none when it has none (its comments and
// CDATA sections are then left out, and their text written as text).
ComPtr<ISAXLexicalHandler> LexicalHandlerOf(ISAXContentHandler* handler) {
    ComPtr<ISAXLexicalHandler> lexical;
    // E_NOINTERFACE yields a null pointer; any other failure of the query throws.
    const HResult queried = platform::com::QueryInterfaceTo(handler, lexical);
    if (queried != platform::com::E_NOINTERFACE)
        ThrowIfFailed(queried);
    return lexical;
}

void WriteDocumentNodes(const std::vector<XmlDocumentNodes::Node>& nodes,
                        ISAXContentHandler* handler) {
    // Queried when the first comment or document type is met, and again at each later one while
    // the handler has none; processing instructions need only the content handler.
    ComPtr<ISAXLexicalHandler> lexical;
    for (const XmlDocumentNodes::Node& node : nodes) {
        if (node.kind == XmlDocumentNodes::Kind::kProcessingInstruction) {
            ThrowIfFailed(handler->processingInstruction(node.name, node.text));
            continue;
        }
        // Without a lexical side, comments and document types are skipped.
        if (!lexical && !(lexical = LexicalHandlerOf(handler)))
            continue;
        if (node.kind == XmlDocumentNodes::Kind::kComment) {
            ThrowIfFailed(lexical->comment(node.text));
            continue;
        }
        // Any node that is neither a processing instruction nor a comment is written as a document
        // type declaration.
        ThrowIfFailed(lexical->startDTD(node.name, node.publicId, node.systemId));
        if (node.hasInternalSubset)
            ThrowIfFailed(lexical->internalSubset(node.text));
        ThrowIfFailed(lexical->endDTD());
    }
}

// The text member's run, as a CDATA section when the run came from one.
void WriteTextObject(const ObjectTypeInfo& type, const XmlTextAttributeTypeInfo& description,
                     XmlObject* object, ISAXContentHandler* handler) {
    // Only an XmlText flagged as having come from a CDATA section is wrapped; without a lexical
    // side its text is written plainly below.
    if (&type == &XmlText::ClassTypeInfo() && static_cast<const XmlText*>(object)->cdataSection) {
        if (const ComPtr<ISAXLexicalHandler> lexical = LexicalHandlerOf(handler)) {
            ThrowIfFailed(lexical->startCDATA());
            description.WriteText(object, handler);
            ThrowIfFailed(lexical->endCDATA());
            return;
        }
    }
    description.WriteText(object, handler);
}

}  // namespace

void WriteDocument(XmlObject& root, ISAXContentHandler* handler, IMXAttributes* attributes,
                   NamespaceScope& scope) {
    ThrowIfFailed(handler->startDocument());
    const XmlElementTypeInfo& rootType = *root.GetElementTypeInfo();
    const XmlDocumentNodes* nodes = root.GetDocumentNodes();
    if (nodes) {
        WriteDocumentNodes(nodes->before, handler);
        // The prefix is set before the root is written, so the root and the later elements of its
        // namespace use the prefix the loaded document element had.
        if (nodes->documentElementPrefix)
            scope.SetElementPrefix(rootType.GetNamespaceUri(), *nodes->documentElementPrefix);
    }
    WriteElement(rootType, &root, handler, attributes, scope);
    if (nodes)
        WriteDocumentNodes(nodes->after, handler);
    // endDocument comes after the trailing document nodes, so they are written after the root
    // element ends.
    ThrowIfFailed(handler->endDocument());
}

void WriteElement(const XmlElementTypeInfo& elementType, XmlObject* object,
                  ISAXContentHandler* handler, IMXAttributes* attributes, NamespaceScope& scope) {
    // A null or unwritable object writes nothing at all, its children included.
    if (!object || !object->IsWritable())
        return;
    const ObjectTypeInfo& type = object->GetTypeInfo();
    // Prefetching comes before any member of the object is read below.
    type.PrefetchInstance(object);
    // Text, comment and processing instruction objects are no elements: no
    // tag, so no prefix to bind.
    if (const auto* texts = Members(type, KindText); texts && !texts->empty()) {
        // Only the first text description of the class is written.
        WriteTextObject(type, static_cast<const XmlTextAttributeTypeInfo&>(*(*texts)[0]), object,
                        handler);
        return;
    }
    // No element name ends in "()": the test spares elements the two below.
    if (const std::u16string_view name = elementType.GetLocalName();
        !name.empty() && name.back() == u')') {
        // Comments are dropped when the handler has no lexical side.
        if (&type == &XmlComment::ClassTypeInfo()) {
            if (const ComPtr<ISAXLexicalHandler> lexical = LexicalHandlerOf(handler))
                ThrowIfFailed(lexical->comment(static_cast<const XmlComment*>(object)->text));
            return;
        }
        if (&type == &XmlProcessingInstruction::ClassTypeInfo()) {
            const auto* instruction = static_cast<const XmlProcessingInstruction*>(object);
            ThrowIfFailed(handler->processingInstruction(instruction->target, instruction->data));
            return;
        }
    }

    // The list is shared by all elements; the parent already passed its attributes to
    // startElement, so clearing here cannot lose them.
    ThrowIfFailed(attributes->clear());
    NamespaceScope::Local local;
    const std::u16string_view uri = elementType.GetNamespaceUri();
    // A prefix set for the URI by WriteDocument overrides the class's written prefix.
    const std::u16string* documentPrefix = scope.FindElementPrefix(uri);
    const std::u16string_view prefix =
        documentPrefix ? std::u16string_view(*documentPrefix) : elementType.GetWrittenPrefix();
    // Bound in scope to the URI already, as a rule: nothing to declare.
    std::u16string written;
    if (const System::String* bound = scope.FindUri(prefix);
        bound && System::SameText(bound->View(), uri)) {
        local.Pin(prefix);
        written = prefix;
    } else {
        // When `prefix` cannot be bound here, the element gets another one, and `written` differs
        // from `prefix`.
        written = BindWrittenPrefix(prefix, uri, attributes, scope, local);
    }

    // Only a root, an object without a parent, declares its namespace prefix map.
    if (!object->GetParent()) {
        if (const NamespacePrefixMap* prefixes = object->GetNamespacePrefixes()) {
            for (const auto& [declared, declaredUri] : *prefixes) {
                if (scope.IsInScope(declared))
                    continue;
                AddDeclaration(attributes, declared, declaredUri);
                // These declarations use Declare without `local`, unlike the element's own
                // bindings.
                scope.Declare(declared, declaredUri);
                // Pinning keeps a later attribute from rebinding a root-declared prefix on this
                // element.
                local.Pin(declared);
            }
        }
    }

    // Members first, then groups, then fallbacks: kept attributes come last, and IsWrittenByMember
    // skips those a member writes. The element's intended `prefix`, not `written`, decides which
    // attributes are written unprefixed.
    for (std::uint32_t kind : {KindAttribute, KindAttributeGroup, KindAttributeFallback}) {
        if (const auto* members = Members(type, kind)) {
            for (const auto& description : *members)
                WriteAttribute(*description, object, handler, attributes, prefix, scope, local);
        }
    }

    const std::u16string_view localName = elementType.GetLocalName();
    const std::u16string qualifiedName = Qualify(written, localName);
    ComPtr<ISAXAttributes> list;
    // When the attribute list has no ISAXAttributes side, startElement receives a null list.
    const HResult queried = platform::com::QueryInterfaceTo(attributes, list);
    if (queried != platform::com::E_NOINTERFACE)
        ThrowIfFailed(queried);
    ThrowIfFailed(handler->startElement(uri, localName, qualifiedName, list.Get()));

    // Children are written in the order of the class's child descriptions; each recursive
    // WriteElement clears the shared list again.
    if (const auto* children = Members(type, KindChildElement)) {
        for (const auto& description : *children) {
            static_cast<const XmlElementAttributeTypeInfo&>(*description)
                .WriteChildren(object, handler, attributes, scope);
        }
    }
    // Ending the local scope before endElement undoes this element's bindings, so siblings see the
    // parent's scope again.
    scope.End(local);
    ThrowIfFailed(handler->endElement(uri, localName, qualifiedName));
}

void WriteAttribute(const AttributeTypeInfo& description, XmlObject* object,
                    ISAXContentHandler* handler, IMXAttributes* attributes,
                    std::u16string_view elementPrefix, NamespaceScope& scope,
                    NamespaceScope::Local& local) {
    // Descriptions of any other kind add nothing to the attribute list.
    switch (description.GetKind()) {
        case KindAttribute:
            WriteXmlAttribute(static_cast<const XmlAttributeTypeInfo&>(description), object,
                              attributes, elementPrefix, scope, local);
            break;
        case KindAttributeGroup:
            WriteGroupAttributes(static_cast<const XmlAttributeGroupTypeInfo&>(description), object,
                                 handler, attributes, elementPrefix, scope, local);
            break;
        case KindAttributeFallback:
            // Fallbacks of other classes keep what they took in their own
            // form, which only they could write back.
            if (dynamic_cast<const XmlOtherAttributesTypeInfo*>(&description)) {
                WriteKeptAttributes(object, description.MemberOf<XmlOtherAttributes>(object),
                                    attributes, elementPrefix, scope, local);
            }
            break;
        default:
            break;
    }
}

namespace {

// Passes a replay on to the output, leaving out each declaration that
// would bind a prefix to the URI it is bound to already: in the output's
// scope, or by a declaration of the replay that is still in force.
class KnownDeclarationFilter final
    : public platform::com::ComObject<ISAXContentHandler, ISAXLexicalHandler> {
public:
    // The lexical side is queried once; when it is missing, lexical events return S_OK without
    // being written.
    KnownDeclarationFilter(ISAXContentHandler* output, NamespaceScope& scope)
        : output_(output), lexical_(LexicalHandlerOf(output)), scope_(scope) {}

    HResult putDocumentLocator(platform::xml::ISAXLocator* locator) override {
        return output_->putDocumentLocator(locator);
    }
    HResult startDocument() override { return output_->startDocument(); }
    HResult endDocument() override { return output_->endDocument(); }
    HResult startPrefixMapping(std::u16string_view prefix, std::u16string_view uri) override {
        // An unbound prefix gives nullopt, which never equals `uri`, so that mapping is forwarded.
        // Example: scope has p to u and the replay maps p to u, so it is swallowed; a replay
        // mapping p to v is forwarded and noted in the scope.
        const bool known = BoundUri(prefix) == std::optional<std::u16string_view>(uri);
        // Swallowed mappings are recorded too, so their endPrefixMapping is swallowed as well.
        active_.push_back({std::u16string(prefix), std::u16string(uri), !known});
        if (!known)
            scope_.NoteBinding(prefix, uri);
        return known ? platform::com::S_OK : output_->startPrefixMapping(prefix, uri);
    }
    HResult endPrefixMapping(std::u16string_view prefix) override {
        // The newest record for the prefix is matched first, so nested remappings of one prefix
        // end in reverse order.
        for (auto at = active_.rbegin(); at != active_.rend(); ++at) {
            if (at->prefix == prefix) {
                const bool forwarded = at->forwarded;
                // std::next(at).base() is the forward iterator to the element `at` points at.
                active_.erase(std::next(at).base());
                return forwarded ? output_->endPrefixMapping(prefix) : platform::com::S_OK;
            }
        }
        // An end with no recorded start is passed on unchanged.
        return output_->endPrefixMapping(prefix);
    }
    HResult startElement(std::u16string_view uri, std::u16string_view localName,
                         std::u16string_view qName, ISAXAttributes* attributes) override {
        return output_->startElement(uri, localName, qName, attributes);
    }
    HResult endElement(std::u16string_view uri, std::u16string_view localName,
                       std::u16string_view qName) override {
        return output_->endElement(uri, localName, qName);
    }
    HResult characters(std::u16string_view text) override { return output_->characters(text); }
    HResult ignorableWhitespace(std::u16string_view text) override {
        return output_->ignorableWhitespace(text);
    }
    HResult processingInstruction(std::u16string_view target, std::u16string_view data) override {
        return output_->processingInstruction(target, data);
    }
    HResult skippedEntity(std::u16string_view name) override {
        return output_->skippedEntity(name);
    }

    HResult startDTD(std::u16string_view name, std::u16string_view publicId,
                     std::u16string_view systemId) override {
        return lexical_ ? lexical_->startDTD(name, publicId, systemId) : platform::com::S_OK;
    }
    HResult internalSubset(std::u16string_view text) override {
        return lexical_ ? lexical_->internalSubset(text) : platform::com::S_OK;
    }
    HResult endDTD() override { return lexical_ ? lexical_->endDTD() : platform::com::S_OK; }
    HResult startCDATA() override {
        return lexical_ ? lexical_->startCDATA() : platform::com::S_OK;
    }
    HResult endCDATA() override { return lexical_ ? lexical_->endCDATA() : platform::com::S_OK; }
    HResult comment(std::u16string_view text) override {
        return lexical_ ? lexical_->comment(text) : platform::com::S_OK;
    }

private:
    struct Mapping {
        // The prefix and URI of one replayed mapping that is still in force.
        std::u16string prefix;
        std::u16string uri;
        // Whether the start was passed to the output, so the end is passed on only in that case.
        bool forwarded;
    };

    // The URI the prefix has at this point of the output.
    std::optional<std::u16string_view> BoundUri(std::u16string_view prefix) const {
        // The replay's own mappings that are still in force come before the output's scope, newest
        // first.
        for (auto at = active_.rbegin(); at != active_.rend(); ++at) {
            if (at->prefix == prefix)
                return std::u16string_view(at->uri);
        }
        if (const System::String* bound = scope_.FindUri(prefix))
            return bound->View();
        return std::nullopt;
    }

    ISAXContentHandler* output_;
    ComPtr<ISAXLexicalHandler> lexical_;
    NamespaceScope& scope_;
    std::vector<Mapping> active_;
};

}  // namespace

void WriteCapturedContent(const XmlAnyElement& element, ISAXContentHandler* handler,
                          NamespaceScope* scope) {
    platform::xml::IXMLDOMDocument2* document = element.GetCapturedDocument();
    if (!document)
        return;
    ComPtr<platform::xml::IXMLDOMElement> documentElement;
    ThrowIfFailed(document->getDocumentElement(documentElement));
    if (!documentElement)
        return;

    ComPtr<IMXWriter> writer;
    // The handler must also be an IMXWriter; when it is not, E_POINTER is thrown before anything
    // is written.
    const HResult queried = platform::com::QueryInterfaceTo(handler, writer);
    if (queried != platform::com::E_NOINTERFACE)
        ThrowIfFailed(queried);
    if (!writer)
        throw ComError(platform::com::E_POINTER);
    // Both writer settings are made before parsing, so the replay adds no second XML declaration
    // or byte-order mark.
    ThrowIfFailed(writer->putOmitXMLDeclaration(true));
    ThrowIfFailed(writer->putByteOrderMark(false));

    // The error handler is created outside the try block so the catch can read its position and
    // message.
    const ComPtr<SAXErrorHandler> errors(new SAXErrorHandler);
    try {
        const ComPtr<platform::xml::ISAXXMLReader> reader = CreateSaxReader();
        ComPtr<ISAXContentHandler> output(handler);
        // Without a scope, every declaration of the replay reaches the handler.
        if (scope)
            output = new KnownDeclarationFilter(handler, *scope);
        ThrowIfFailed(reader->putContentHandler(output.Get()));
        ThrowIfFailed(reader->putErrorHandler(errors.Get()));
        ComPtr<ISAXLexicalHandler> lexical;
        // The filter always has a lexical side; a bare handler gets lexical events only when it
        // has one.
        if (platform::com::Succeeded(output.As(lexical)))
            ThrowIfFailed(reader->putLexicalHandler(lexical.Get()));
        // The reader parses the captured DOM document itself, not its text.
        ThrowIfFailed(reader->parse(static_cast<platform::com::IUnknown*>(document)));
    } catch (const ComError&) {
        // Any ComError thrown in the try block is raised again as a core error carrying the error
        // handler's line, column and message.
        RaiseCoreError(u"Error at line %d, column %d: %s\n", errors->GetLine(), errors->GetColumn(),
                       errors->GetMessage());
    }
}
