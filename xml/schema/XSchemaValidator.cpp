/*
 * Routes each attribute check through two small caches in front of the store's tables.
 * ValidateAttribute picks a table in Validate: the element type's own table through ElementCacheOf
 * and RememberElementCache, or, for an attribute of another namespace, that namespace's section
 * through ForeignNamespaceCache. Check then asks the answer sets, and on a miss Learn reads the
 * table and stores the answer. A finding other than None goes to Report as one warning. Start and
 * end tags go to an XSchemaStartTagChecker made on the first start tag, and checks_ is added to a
 * process-wide total when the validator is destroyed.
 */
#include "xml/schema/XSchemaValidator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "modules/system/String.h"
#include "services/Logger.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/schema/SchemaStore.h"
#include "xml/schema/XSchemaStartTagChecker.h"
#include "xml/schema/XmlXSchemaNamespaceCache.h"

namespace {

// Compared exactly in ValidateForeign: attributes in this namespace are never looked up or
// counted.
constexpr std::u16string_view kXmlNamespaceUri = u"http://www.w3.org/XML/1998/namespace";

// What a check found, as the validator remembers it.
namespace Finding {
// The values Check returns and the answer sets store; Report writes nothing for None.
constexpr std::uint8_t None = 0;
constexpr std::uint8_t NotValid = 1;
constexpr std::uint8_t NotImplemented = 2;
}  // namespace Finding

// The sum of checks_ of destroyed validators; relaxed order is enough, since only the total is
// read and nothing else is published with it.
std::atomic<std::uint64_t> g_totalChecks{0};

}  // namespace

XSchemaValidator::XSchemaValidator(SchemaStore* store, bool timing)
    : store_(store), timing_(timing) {}

XSchemaValidator::~XSchemaValidator() {
    // A live validator's checks reach the total only here, so TotalCheckCount leaves out
    // validators still loading.
    g_totalChecks.fetch_add(checks_, std::memory_order_relaxed);
}

std::uint64_t XSchemaValidator::TotalCheckCount() noexcept {
    return g_totalChecks.load(std::memory_order_relaxed);
}

// Empty: no element is ever rejected here, and the arguments are ignored.
void XSchemaValidator::ValidateElement(const XmlElementTypeInfo* /*parentType*/,
                                       const char16_t* /*namespaceUri*/,
                                       std::size_t /*namespaceUriCount*/,
                                       const char16_t* /*localName*/,
                                       std::size_t /*localNameCount*/,
                                       const SourcePosition& /*position*/) {}

namespace {

// Whether `slot` (a place of the validator's own table) remembers
// `elementType`. Keyed by the type's texts (static, so the same pointers mean
// the same names), not by the type object, which a caller may make anew.
template <class Slot>
[[gnu::always_inline]] inline bool Holds(const Slot& slot, const XmlElementTypeInfo& elementType) {
    // Compares addresses and lengths, not text: a type whose texts sit elsewhere misses and asks
    // the store again, which gives the same answer.
    const std::u16string_view namespaceUri = elementType.GetNamespaceUri();
    const std::u16string_view localName = elementType.GetLocalName();
    return slot.valid && namespaceUri.data() == slot.namespaceUri.data() &&
           namespaceUri.size() == slot.namespaceUri.size() &&
           localName.data() == slot.localName.data() && localName.size() == slot.localName.size();
}

// What a table says about an attribute name: an element's table, or the
// section of a foreign attribute's namespace.
std::uint8_t FindingOf(const XmlXSchemaElementCache& cache, std::u16string_view name) {
    // A missing name wins over the implemented flag, so a missing entry always reads NotValid.
    const XmlXSchemaElementCache::AttributeEntry entry = cache.LookupAttribute(name);
    return entry.missing       ? Finding::NotValid
           : entry.implemented ? Finding::None
                               : Finding::NotImplemented;
}

// A section gives only None or NotValid; NotImplemented comes only from an element's table.
std::uint8_t FindingOf(const XmlXSchemaNamespaceCache& section, std::u16string_view name) {
    return section.DefinesAttribute(name) ? Finding::None : Finding::NotValid;
}

// Out of the way of the checks, which nearly all find nothing.
[[gnu::cold, gnu::noinline]] void Report(std::uint8_t finding, std::u16string_view name,
                                         const XmlElementTypeInfo& elementType,
                                         const SourcePosition& position) {
    // Any other finding, None included, writes nothing.
    if (finding == Finding::NotValid)
        LogWarningAt(position, u"Attribute '%s' is not valid for element '%s:%s'.", name,
                     elementType.GetPrefix(), elementType.GetLocalName());
    else if (finding == Finding::NotImplemented)
        LogWarningAt(position, u"Attribute '%s' is not yet implemented for element '%s:%s'.", name,
                     elementType.GetPrefix(), elementType.GetLocalName());
}

// The set of an answer: the table, the length and three of the name's units.
template <std::size_t kSets>
[[gnu::always_inline]] inline std::size_t AnswerSet(const void* cache,
                                                    std::u16string_view name) noexcept {
    static_assert(kSets == 64, "the top six bits of the hash pick the set");
    // Callers reach this only for names of 1 to 12 units, so front, middle and back exist; for
    // "id" they are 'i', name[1] = 'd' and 'd', mixed with the length 2 and the table's address.
    const std::uint64_t key =
        reinterpret_cast<std::uintptr_t>(cache) ^ name.size() ^ (std::uint64_t{name.front()} << 8) ^
        (std::uint64_t{name[name.size() / 2]} << 24) ^ (std::uint64_t{name.back()} << 40);
    // The multiply carries the key's low bits into the top ones; shifting by 58 keeps six bits, a
    // set from 0 to 63.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 58);
}

}  // namespace

// last_ equals kRemembered until the first type is remembered, so the index is checked before the
// place is read.
[[gnu::always_inline]] inline const XmlXSchemaElementCache* XSchemaValidator::ElementCacheOf(
    const XmlElementTypeInfo& elementType) {
    // A start tag's attributes come one after the other.
    if (last_ < kRemembered && Holds(remembered_[last_], elementType))
        return remembered_[last_].cache;
    return RememberElementCache(elementType);
}

const XmlXSchemaElementCache* XSchemaValidator::RememberElementCache(
    const XmlElementTypeInfo& elementType) {
    // Two places per name: static texts lie close together, and two names
    // a document uses in turn must not keep pushing each other out (each
    // miss asks the store).
    static_assert(kRemembered == 16, "the top four bits of the hash pick the place");
    const std::u16string_view localName = elementType.GetLocalName();
    const auto address = reinterpret_cast<std::uintptr_t>(localName.data());
    // The top four bits give 0 to 15 and clearing the lowest bit makes the index even, so the pair
    // is that place and the next: bits 11 give places 10 and 11.
    Remembered* const pair =
        &remembered_[((address * 0x9E3779B97F4A7C15u) >> 60) & ~std::size_t{1}];
    // A type may sit in either place of its pair, having been pushed to the second by a newer
    // type.
    for (int i = 0; i < 2; ++i) {
        if (Holds(pair[i], elementType)) {
            // The hit becomes the place ElementCacheOf tries first on the next attribute.
            last_ = static_cast<std::size_t>(&pair[i] - remembered_);
            return pair[i].cache;
        }
    }
    // The tables are complete (or, after a failed build, final) once the
    // store has answered, so what it says about a type stays true.
    const std::u16string_view namespaceUri = elementType.GetNamespaceUri();
    const XmlXSchemaNamespaceCache* namespaceCache = store_->GetNamespaceCache(namespaceUri);
    // The older entry moves to the second place and whatever was there is dropped; the newest type
    // always takes the first.
    pair[1] = pair[0];
    Remembered& slot = pair[0];
    // A namespace without a section, or an element it does not define, is remembered as null too,
    // so such types never ask the store again.
    slot.cache = namespaceCache ? namespaceCache->GetElementCache(localName) : nullptr;
    slot.namespaceUri = namespaceUri;
    slot.localName = localName;
    slot.valid = true;
    last_ = static_cast<std::size_t>(&slot - remembered_);
    return slot.cache;
}

template <class Table>
[[gnu::always_inline]] inline std::uint8_t XSchemaValidator::Check(const Table& table,
                                                                   std::u16string_view name) {
    // For an empty name the subtraction wraps to the largest size_t, so only names of 1 to 12
    // units use the answer sets and empty ones always go to Learn.
    if (name.size() - 1 < kAnswerNameUnits) {
        const Answer* const set = answers_[AnswerSet<kAnswerSets>(&table, name)];
        for (int way = 0; way < 2; ++way) {
            const Answer& answer = set[way];
            // The table's address is part of the key, so the same name under another element or
            // section is a separate answer.
            if (answer.cache == &table && answer.nameLength == name.size() &&
                System::SameText({answer.name, answer.nameLength}, name))
                return answer.finding;
        }
    }
    // On a miss, or for a name the sets cannot hold, the table answers.
    return Learn(table, name);
}

template <class Table>
std::uint8_t XSchemaValidator::Learn(const Table& table, std::u16string_view name) {
    const std::uint8_t finding = FindingOf(table, name);
    if (name.size() - 1 < kAnswerNameUnits) {
        Answer* const set = answers_[AnswerSet<kAnswerSets>(&table, name)];
        // The same two-way replacement as the element places: the new answer goes first and the
        // older one moves to the second place.
        set[1] = set[0];
        Answer& answer = set[0];
        answer.cache = &table;
        answer.finding = finding;
        // At most 12 here, so the length fits a byte.
        answer.nameLength = static_cast<std::uint8_t>(name.size());
        std::copy(name.begin(), name.end(), answer.name);
    }
    return finding;
}

const XmlXSchemaNamespaceCache* XSchemaValidator::ForeignNamespaceCache(
    std::u16string_view namespaceUri) {
    // Matched by text, since the URIs are copies; at most four are scanned.
    for (const ForeignNamespace& known : foreign_) {
        if (known.valid && System::SameText(known.uri, namespaceUri))
            return known.cache;
    }
    // The store's answer stays true once given (see RememberElementCache).
    ForeignNamespace& slot = foreign_[nextForeign_];
    // Places are reused in turn: a fifth namespace replaces the first one stored.
    nextForeign_ = (nextForeign_ + 1) % kForeignNamespaces;
    // A null answer is stored as well, so a namespace the store has no section for is asked about
    // once per place.
    slot.cache = store_->GetNamespaceCache(namespaceUri);
    // The only allocation after the tables are built, made the first time a namespace is met.
    slot.uri.assign(namespaceUri);
    slot.valid = true;
    return slot.cache;
}

bool XSchemaValidator::ValidateForeign(std::u16string_view namespaceUri, std::u16string_view name,
                                       std::uint8_t& finding) {
    // Returning false reports nothing and counts nothing.
    if (namespaceUri == kXmlNamespaceUri)
        return false;
    const XmlXSchemaNamespaceCache* section = ForeignNamespaceCache(namespaceUri);
    if (!section)
        return false;
    // Counted only once a table will actually answer.
    ++checks_;
    finding = Check(*section, name);
    return finding != Finding::None;
}

[[gnu::always_inline]] inline bool XSchemaValidator::Validate(const XmlElementTypeInfo& elementType,
                                                              std::u16string_view namespaceUri,
                                                              std::u16string_view name,
                                                              std::uint8_t& finding) {
    // An empty namespace, or one whose text matches the element's, reads the element's own table.
    if (!namespaceUri.empty() && !System::SameText(namespaceUri, elementType.GetNamespaceUri()))
        return ValidateForeign(namespaceUri, name, finding);
    const XmlXSchemaElementCache* elementCache = ElementCacheOf(elementType);
    // An element type without a table is not checked and not counted.
    if (!elementCache)
        return false;
    ++checks_;
    finding = Check(*elementCache, name);
    return finding != Finding::None;
}

void XSchemaValidator::ValidateAttributeTimed(const XmlElementTypeInfo& elementType,
                                              std::u16string_view namespaceUri,
                                              std::u16string_view name,
                                              std::u16string_view qualifiedName,
                                              const SourcePosition& position) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::uint8_t finding = Finding::None;
    const bool found = Validate(elementType, namespaceUri, name, finding);
    // Seconds are added as a double, across every timed call of this validator.
    elapsed_ += std::chrono::duration<double>(Clock::now() - start).count();
    // Written after the clock stopped: the time covers the lookups only.
    if (found)
        Report(finding, qualifiedName.empty() ? name : qualifiedName, elementType, position);
}

void XSchemaValidator::ValidateAttribute(const XmlElementTypeInfo& elementType,
                                         std::u16string_view namespaceUri,
                                         std::u16string_view localName,
                                         std::u16string_view qualifiedName,
                                         const SourcePosition& position) {
    // Read on every call, so the timed and untimed paths give the same findings.
    if (timing_)
        return ValidateAttributeTimed(elementType, namespaceUri, localName, qualifiedName,
                                      position);
    std::uint8_t finding = Finding::None;
    if (Validate(elementType, namespaceUri, localName, finding))
        Report(finding, qualifiedName.empty() ? localName : qualifiedName, elementType, position);
}

void XSchemaValidator::ValidateAttribute(const XmlElementTypeInfo& elementType,
                                         const char16_t* namespaceUri,
                                         std::size_t namespaceUriCount, const char16_t* localName,
                                         std::size_t localNameCount,
                                         const SourcePosition& position) {
    // A null pointer gives an empty view whatever its count, so an attribute without a namespace
    // is checked against the element's table.
    const std::u16string_view uri(namespaceUri ? namespaceUri : u"",
                                  namespaceUri ? namespaceUriCount : 0);
    const std::u16string_view name(localName ? localName : u"", localName ? localNameCount : 0);
    // The local name is also passed as the written name, so warnings from this overload give it.
    ValidateAttribute(elementType, uri, name, name, position);
}

void XSchemaValidator::ValidateStartTag(std::u16string_view namespaceUri,
                                        std::u16string_view localName,
                                        std::u16string_view qualifiedName,
                                        platform::xml::ISAXAttributes* attributes,
                                        const SourcePosition& position) {
    // Made on the first start tag, so validators that never see one never build the start-tag
    // rules.
    if (!startTags_)
        startTags_ = std::make_unique<XSchemaStartTagChecker>(store_);
    if (!timing_)
        return startTags_->StartTag(namespaceUri, localName, qualifiedName, attributes, position);
    // Findings are rare: the time includes writing them.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    startTags_->StartTag(namespaceUri, localName, qualifiedName, attributes, position);
    elapsed_ += std::chrono::duration<double>(Clock::now() - start).count();
}

void XSchemaValidator::ValidateEndTag() noexcept {
    // An end tag before any start tag has no checker and is ignored.
    if (startTags_)
        startTags_->EndTag();
}
