#include "xml/schema/XSchemaValidator.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "services/Logger.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/schema/SchemaStore.h"
#include "xml/schema/XmlXSchemaNamespaceCache.h"

namespace {

constexpr std::u16string_view kXmlNamespaceUri = u"http://www.w3.org/XML/1998/namespace";

enum class Finding { None, NotValid, NotImplemented };

std::atomic<std::uint64_t> g_totalChecks{0};

}  // namespace

XSchemaValidator::XSchemaValidator(SchemaStore* store, bool timing)
    : store_(store), timing_(timing) {}

XSchemaValidator::~XSchemaValidator() {
    g_totalChecks.fetch_add(checks_, std::memory_order_relaxed);
}

std::uint64_t XSchemaValidator::TotalCheckCount() noexcept {
    return g_totalChecks.load(std::memory_order_relaxed);
}

void XSchemaValidator::ValidateElement(const XmlElementTypeInfo* /*parentType*/,
                                       const char16_t* /*namespaceUri*/,
                                       std::size_t /*namespaceUriCount*/,
                                       const char16_t* /*localName*/,
                                       std::size_t /*localNameCount*/,
                                       const SourcePosition& /*position*/) {}

const XmlXSchemaElementCache* XSchemaValidator::ElementCacheOf(
    const XmlElementTypeInfo& elementType) {
    // Keyed by the type's texts (static, so the same pointers mean the same
    // names), not by the type object, which a caller may make anew.
    const std::u16string_view namespaceUri = elementType.GetNamespaceUri();
    const std::u16string_view localName = elementType.GetLocalName();
    const auto holds = [&](const Remembered& slot) {
        return slot.valid && namespaceUri.data() == slot.namespaceUri.data() &&
               namespaceUri.size() == slot.namespaceUri.size() &&
               localName.data() == slot.localName.data() &&
               localName.size() == slot.localName.size();
    };
    // Two places per name: static texts lie close together, and two names
    // a document uses in turn must not keep pushing each other out (each
    // miss asks the store).
    static_assert(kRemembered == 16, "the top four bits of the hash pick the place");
    const auto address = reinterpret_cast<std::uintptr_t>(localName.data());
    Remembered* const pair =
        &remembered_[((address * 0x9E3779B97F4A7C15u) >> 60) & ~std::size_t{1}];
    if (holds(pair[0]))
        return pair[0].cache;
    if (holds(pair[1]))
        return pair[1].cache;
    // The tables are complete (or, after a failed build, final) once the
    // store has answered, so what it says about a type stays true.
    const XmlXSchemaNamespaceCache* namespaceCache = store_->GetNamespaceCache(namespaceUri);
    pair[1] = pair[0];
    Remembered& slot = pair[0];
    slot.cache = namespaceCache ? namespaceCache->GetElementCache(localName) : nullptr;
    slot.namespaceUri = namespaceUri;
    slot.localName = localName;
    slot.valid = true;
    return slot.cache;
}

void XSchemaValidator::ValidateAttribute(const XmlElementTypeInfo& elementType,
                                         const char16_t* namespaceUri,
                                         std::size_t namespaceUriCount, const char16_t* localName,
                                         std::size_t localNameCount,
                                         const SourcePosition& position) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    if (timing_)
        start = Clock::now();

    Finding finding = Finding::None;
    const std::u16string_view name(localName ? localName : u"", localName ? localNameCount : 0);
    if (const XmlXSchemaElementCache* elementCache = ElementCacheOf(elementType)) {
        const std::u16string_view attributeNamespace(namespaceUri ? namespaceUri : u"",
                                                     namespaceUri ? namespaceUriCount : 0);
        if (attributeNamespace != kXmlNamespaceUri) {
            ++checks_;
            const XmlXSchemaElementCache::AttributeEntry entry =
                elementCache->LookupAttribute(name);
            if (entry.missing)
                finding = Finding::NotValid;
            else if (!entry.implemented)
                finding = Finding::NotImplemented;
        }
    }

    if (timing_)
        elapsed_ += std::chrono::duration<double>(Clock::now() - start).count();

    // Written after the clock stopped: the time covers the lookups only.
    if (finding == Finding::NotValid)
        LogWarningAt(position, u"Attribute '%s' is not valid for element '%s:%s'.", name,
                     elementType.GetPrefix(), elementType.GetLocalName());
    else if (finding == Finding::NotImplemented)
        LogWarningAt(position, u"Attribute '%s' is not yet implemented for element '%s:%s'.", name,
                     elementType.GetPrefix(), elementType.GetLocalName());
}
