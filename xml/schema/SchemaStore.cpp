#include "xml/schema/SchemaStore.h"

#include <string>

#include "platform/ModuleResources.h"
#include "platform/com/ComError.h"
#include "services/Logger.h"
#include "services/RuntimeRegistry.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/io/ParserFactory.h"
#include "xml/schema/XSchemaDom.h"
#include "xml/schema/XSchemaNamespaceRules.h"
#include "xml/schema/XSchemaTableBuilder.h"
#include "xml/schema/XSchemaValueSet.h"
#include "xml/schema/XmlXSchemaNamespaceCache.h"

using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::ThrowIfFailed;
using platform::xml::IXMLDOMDocument;
using platform::xml::IXMLDOMDocument2;
using platform::xml::IXMLDOMElement;
using platform::xml::IXMLDOMNode;

namespace {

// The store exists from start-up on, like every other start-up object.
[[maybe_unused]] SchemaStore& g_storeAtStartup = SchemaStore::Global();

// The description of a parse failure: the parser's reason and where.
std::u16string DescribeParseError(IXMLDOMDocument* document) {
    platform::xml::DomParseError error;
    if (platform::com::Failed(document->getParseError(&error)) || error.reason.empty())
        return {};
    std::u16string text = error.reason;
    while (!text.empty() && (text.back() == u'\n' || text.back() == u' '))
        text.pop_back();
    const std::string where =
        " (line " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ")";
    text.append(where.begin(), where.end());
    return text;
}

void LogLoadError(const ComError& error) {
    const auto& description = error.Description();
    if (description && !description->empty()) {
        LogWarning(u"Error loading validation schema: %s", *description);
        return;
    }
    const std::u16string_view message = platform::com::ResultText(error.Error());
    if (!message.empty())
        LogWarning(u"Error loading validation schema: %s", message);
    else
        LogWarning(u"Error loading validation schema: %08X.",
                   static_cast<std::uint32_t>(error.Error()));
}

}  // namespace

SchemaStore& SchemaStore::Global() {
    static SchemaStore store{LibraryModuleTag{}};
    return store;
}

SchemaStore::SchemaStore(LibraryModuleTag) : usesLibraryModule_(true), module_(nullptr) {
    // The registry keeps the documents; made first, it is destroyed after
    // the store.
    RuntimeRegistry::Instance();
}

SchemaStore::SchemaStore(platform::ModuleHandle module)
    : usesLibraryModule_(false), module_(module) {
    RuntimeRegistry::Instance();
}

SchemaStore::~SchemaStore() = default;

SchemaStore::DocumentPtr SchemaStore::LoadSchemaResource(platform::ModuleHandle module,
                                                         std::int32_t id) {
    const auto bytes = platform::FindResource(module, "XML", id);
    if (!bytes) {
        LogWarning(u"Error loading validation schema; resource not found.");
        return nullptr;
    }
    // Single-byte text: each byte is the code unit of the same value.
    const std::u16string text(bytes->begin(), bytes->end());
    try {
        const ComPtr<IXMLDOMDocument> created = CreateDomDocument(true);
        DocumentPtr document;
        ThrowIfFailed(created.As(document));
        bool loaded = false;
        ThrowIfFailed(document->loadXML(text, &loaded));
        if (!loaded)
            throw ComError(platform::com::E_FAIL, DescribeParseError(document.Get()));
        ThrowIfFailed(document->setProperty(u"SelectionLanguage", std::u16string(u"XPath")));
        ThrowIfFailed(document->setProperty(
            u"SelectionNamespaces",
            u"xmlns:xs='" + std::u16string(XSchemaDom::kSchemaNamespaceUri) + u"'"));
        RuntimeRegistry::Instance().KeepAlive(document.Get());
        return document;
    } catch (const ComError& error) {
        LogLoadError(error);
        return nullptr;
    }
}

void SchemaStore::LoadDocuments() {
    if (documentsLoaded_.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(lock_);
    if (!documents_.empty())
        return;
    const platform::ModuleHandle module = usesLibraryModule_ ? GetLibraryModule() : module_;
    if (!module)
        return;
    for (std::int32_t id = kFirstResourceId; id <= kLastResourceId; ++id) {
        if (DocumentPtr document = LoadSchemaResource(module, id))
            documents_.push_back(document.Get());
    }
    if (!documents_.empty())
        documentsLoaded_.store(true, std::memory_order_release);
}

SchemaStore::DocumentPtr SchemaStore::Merge() {
    LoadDocuments();
    const std::vector<IXMLDOMDocument2*> documents = documents_;
    if (documents.empty())
        return nullptr;
    DocumentPtr first(documents.front());
    ComPtr<IXMLDOMElement> root;
    ThrowIfFailed(first->getDocumentElement(root));
    for (std::size_t i = 1; i < documents.size(); ++i) {
        // Only the first section of each further document takes part.
        const ComPtr<IXMLDOMNode> section =
            XSchemaDom::SelectSingleNode(documents[i], u"xs:validate/xs:namespace");
        if (!section)
            platform::com::ThrowComError(platform::com::E_POINTER);
        ComPtr<IXMLDOMNode> clone;
        ThrowIfFailed(section->cloneNode(true, clone));
        if (!root)
            platform::com::ThrowComError(platform::com::E_POINTER);
        ThrowIfFailed(root->appendChild(clone.Get(), nullptr));
    }
    return first;
}

SchemaStore::DocumentPtr SchemaStore::GetDocument() {
    if (IXMLDOMDocument2* merged = merged_.load(std::memory_order_acquire))
        return DocumentPtr(merged);
    std::lock_guard guard(lock_);
    if (!merged_.load(std::memory_order_relaxed)) {
        const DocumentPtr result = Merge();
        merged_.store(result.Get(), std::memory_order_release);
    }
    return DocumentPtr(merged_.load(std::memory_order_relaxed));
}

namespace {

// Runs `build` once, under `lock`: `built` is set before it starts, so a
// build that fails is not tried again, and `ready` publishes the finished
// (or abandoned) build to readers that do not lock.
template <class Build>
void BuildOnce(std::recursive_mutex& lock, bool& built, std::atomic<bool>& ready, Build&& build) {
    if (ready.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(lock);
    if (built)
        return;
    built = true;
    // Readers may go ahead once this build has ended, however it ended.
    struct Publish {
        std::atomic<bool>& ready;
        ~Publish() { ready.store(true, std::memory_order_release); }
    } publish{ready};
    build();
}

}  // namespace

XmlXSchemaNamespaceCache* SchemaStore::GetNamespaceCache(std::u16string_view namespaceUri) {
    BuildOnce(lock_, cachesBuilt_, cachesReady_, [this] { BuildCaches(); });
    const SmartPtr<XmlXSchemaNamespaceCache>* found = caches_.Find(namespaceUri);
    return found ? found->Get() : nullptr;
}

const XSchemaNamespaceRules* SchemaStore::GetNamespaceRules(std::u16string_view namespaceUri) {
    BuildOnce(lock_, rulesBuilt_, rulesReady_, [this] { BuildRules(); });
    const SmartPtr<XSchemaNamespaceRules>* found = rules_.Find(namespaceUri);
    return found ? found->Get() : nullptr;
}

void SchemaStore::BuildRules() {
    const DocumentPtr document = GetDocument();
    if (!document)
        return;
    XSchemaTableBuilder builder(document.Get());
    for (std::size_t at = 0; at < builder.SectionCount(); ++at) {
        // A section without a URI describes nothing the rules could find.
        const System::String uri = XSchemaDom::OptionalAttribute(builder.Section(at), u"uri");
        if (!uri.IsNull() && !rules_.Find(uri.View()))
            rules_.Insert(uri, builder.BuildRules(at, uri, valueSets_));
    }
}

void SchemaStore::BuildCaches() {
    const DocumentPtr document = GetDocument();
    if (!document)
        return;
    XSchemaTableBuilder builder(document.Get());
    for (std::size_t at = 0; at < builder.SectionCount(); ++at) {
        const System::String uri = XSchemaDom::RequiredAttribute(builder.Section(at), u"uri");
        // Of two sections with one URI the first is kept; the tables of a
        // URI are those of its first section.
        if (!caches_.Find(uri.View()))
            caches_.Insert(uri, builder.Build(at, uri));
    }
}
