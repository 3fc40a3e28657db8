/*
 * Loads schema documents from "XML" resources, merges them into one DOM document, and builds
 * per-namespace lookup tables and start-tag rules from it. LoadDocuments reads resources under the
 * lock and publishes documentCount_ and then modulesRead_. GetDocument, GetNamespaceCache and
 * GetNamespaceRules first check those atomics and the published state without the lock. Only a
 * stale state sends them to the locked path, which loads and rebuilds. Each rebuild makes a new
 * Merged, Caches or Rules object that the store keeps in a list and publishes by pointer.
 * BuildCaches and BuildRules call GetDocument while holding the lock, hence the recursive mutex.
 */
#include "xml/schema/SchemaStore.h"

#include <algorithm>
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
    // The position text is ASCII only, so widening it byte by byte keeps it intact.
    text.append(where.begin(), where.end());
    return text;
}

// Prefers the error's own description, then the platform text for its result code, then the code
// as eight hex digits (0x1F prints as 0000001F).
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

// Built on the first call, which the start-up reference above makes happen during static
// initialization.
SchemaStore& SchemaStore::Global() {
    static SchemaStore store{LibraryModuleTag{}};
    return store;
}

// The global store finds its module later, through GetLibraryModule in LoadProgramDocuments, so
// module_ stays null.
SchemaStore::SchemaStore(LibraryModuleTag) : usesLibraryModule_(true), module_(nullptr) {
    // The registry keeps the documents; made first, it is destroyed after
    // the store.
    RuntimeRegistry::Instance();
}

// With usesLibraryModule_ false, ModulesRead is always true and LoadDocuments never reads
// namespace modules.
SchemaStore::SchemaStore(platform::ModuleHandle module)
    : usesLibraryModule_(false), module_(module) {
    RuntimeRegistry::Instance();
}

SchemaStore::~SchemaStore() = default;

// Any ComError inside the try is logged here and gives null, whether creating the DOM document,
// parsing or setting a property failed.
SchemaStore::DocumentPtr SchemaStore::LoadSchemaDocument(std::span<const unsigned char> bytes) {
    // Single-byte text: each byte is the code unit of the same value.
    const std::u16string text(bytes.begin(), bytes.end());
    try {
        const ComPtr<IXMLDOMDocument> created = CreateDomDocument(true);
        DocumentPtr document;
        ThrowIfFailed(created.As(document));
        bool loaded = false;
        ThrowIfFailed(document->loadXML(text, &loaded));
        // loadXML reports a parse failure through `loaded`, not through its result.
        if (!loaded)
            throw ComError(platform::com::E_FAIL, DescribeParseError(document.Get()));
        // XPath with `xs` bound lets the XSchemaDom queries, such as "xs:validate/xs:namespace",
        // run on this document.
        ThrowIfFailed(document->setProperty(u"SelectionLanguage", std::u16string(u"XPath")));
        ThrowIfFailed(document->setProperty(
            u"SelectionNamespaces",
            u"xmlns:xs='" + std::u16string(XSchemaDom::kSchemaNamespaceUri) + u"'"));
        // The registry holds a reference, so documents_ and Merged may keep raw pointers after
        // `document` is released.
        RuntimeRegistry::Instance().KeepAlive(document.Get());
        return document;
    } catch (const ComError& error) {
        LogLoadError(error);
        return nullptr;
    }
}

void SchemaStore::LoadProgramDocuments() {
    // Set first, so the program's resources are read at most once, even when there is no module or
    // resources are missing.
    programLoaded_ = true;
    const platform::ModuleHandle module = usesLibraryModule_ ? GetLibraryModule() : module_;
    if (!module)
        return;
    bool missing = false;
    // An absent identifier only sets `missing`; a document that does not parse was already logged
    // and is skipped.
    for (std::int32_t id = kFirstResourceId; id <= kLastResourceId; ++id) {
        const auto bytes = platform::FindResource(module, "XML", id);
        if (!bytes) {
            missing = true;
            continue;
        }
        if (DocumentPtr document = LoadSchemaDocument(*bytes))
            documents_.push_back(document.Get());
    }
    // Counted before any module's documents are added; Merge uses it to tell the program's
    // documents from the modules'.
    programDocuments_ = documents_.size();
    if (!missing)
        return;
    // A program carries the schema documents it has, not all six; that is
    // only worth a warning when it has none, and no module brought one.
    const auto carriesSchema = [](platform::ModuleHandle module) {
        for (std::int32_t id = kFirstResourceId; id <= kLastResourceId; ++id) {
            if (platform::FindResource(module, "XML", id))
                return true;
        }
        return false;
    };
    const std::vector<platform::ModuleHandle> modules =
        usesLibraryModule_ ? LoadedNamespaceModules() : std::vector<platform::ModuleHandle>{};
    // The modules' documents are not read yet, so an empty documents_ here means the program
    // loaded none.
    if (documents_.empty() && std::none_of(modules.begin(), modules.end(), carriesSchema))
        LogWarning(u"Error loading validation schema; resource not found.");
    else
        LogTrace(u"Error loading validation schema; resource not found.");
}

bool SchemaStore::ModulesRead() const noexcept {
    return !usesLibraryModule_ ||
           modulesRead_.load(std::memory_order_acquire) == LoadedNamespaceModuleCount();
}

// Runs under lock_. modulesRead_ holds the number of modules already read, so each module is read
// once, in load order: with 2 read and 3 loaded, only loaded[2] is read.
void SchemaStore::LoadDocuments() {
    if (!programLoaded_)
        LoadProgramDocuments();
    std::size_t modules = modulesRead_.load(std::memory_order_relaxed);
    if (usesLibraryModule_) {
        const std::vector<platform::ModuleHandle> loaded = LoadedNamespaceModules();
        for (; modules < loaded.size(); ++modules) {
            for (std::int32_t id = kFirstResourceId; id <= kLastResourceId; ++id) {
                const auto bytes = platform::FindResource(loaded[modules], "XML", id);
                // A module's absent resources are skipped without being noted.
                if (!bytes)
                    continue;
                if (DocumentPtr document = LoadSchemaDocument(*bytes))
                    documents_.push_back(document.Get());
            }
        }
    }
    // The count first: a reader that sees the modules read sees their
    // documents counted.
    documentCount_.store(documents_.size(), std::memory_order_release);
    modulesRead_.store(modules, std::memory_order_release);
}

// Runs under lock_. With no previous state, the first document itself becomes the result. With
// one, the published document is cloned and only the documents from previous->documents on are
// appended: with 3 merged before and 5 now, documents 3 and 4 are appended.
SchemaStore::DocumentPtr SchemaStore::Merge(const Merged* previous) {
    if (documents_.empty())
        return nullptr;
    DocumentPtr result;
    std::size_t next = 1;
    if (previous && previous->document) {
        // Published documents are read without the lock: merge into a copy.
        ComPtr<IXMLDOMNode> copy;
        ThrowIfFailed(previous->document->cloneNode(true, copy));
        ThrowIfFailed(copy.As(result));
        RuntimeRegistry::Instance().KeepAlive(result.Get());
        next = previous->documents;
    } else {
        result = DocumentPtr(documents_.front());
    }
    ComPtr<IXMLDOMElement> root;
    ThrowIfFailed(result->getDocumentElement(root));
    for (std::size_t i = next; i < documents_.size(); ++i) {
        // Only the first section of each further document takes part.
        const ComPtr<IXMLDOMNode> section =
            XSchemaDom::SelectSingleNode(documents_[i], u"xs:validate/xs:namespace");
        // A further document without a namespace section raises E_POINTER, and GetDocument then
        // publishes nothing for this count.
        if (!section)
            platform::com::ThrowComError(platform::com::E_POINTER);
        // Only documents at or after programDocuments_, the modules' documents, are checked
        // against the result, so the program's sections are appended even for a repeated uri.
        if (i >= programDocuments_ &&
            XSchemaDom::FindSection(result.Get(),
                                    XSchemaDom::OptionalAttribute(section.Get(), u"uri")))
            continue;
        ComPtr<IXMLDOMNode> clone;
        ThrowIfFailed(section->cloneNode(true, clone));
        // A result without a document element raises E_POINTER, checked only once there is a
        // section to append.
        if (!root)
            platform::com::ThrowComError(platform::com::E_POINTER);
        ThrowIfFailed(root->appendChild(clone.Get(), nullptr));
    }
    return result;
}

SchemaStore::DocumentPtr SchemaStore::GetDocument() {
    // The acquire loads pair with the release stores in LoadDocuments and below, so a matching
    // count means the published merge covers every document read.
    if (ModulesRead()) {
        const std::size_t documents = documentCount_.load(std::memory_order_acquire);
        const Merged* merged = merged_.load(std::memory_order_acquire);
        if (merged && merged->documents == documents)
            return DocumentPtr(merged->document);
    }
    // Stale or absent: read new documents and merge under the lock.
    std::lock_guard guard(lock_);
    LoadDocuments();
    const Merged* merged = merged_.load(std::memory_order_relaxed);
    // With no documents, Merge gives null, and a state with 0 documents and a null document is
    // published, which the fast path then returns.
    if (!merged || merged->documents != documents_.size()) {
        auto state = std::make_unique<Merged>();
        state->documents = documents_.size();
        state->document = Merge(merged).Get();
        merged = state.get();
        // The old state stays in mergedStates_, because readers may still use it.
        mergedStates_.push_back(std::move(state));
        merged_.store(merged, std::memory_order_release);
    }
    return DocumentPtr(merged->document);
}

XmlXSchemaNamespaceCache* SchemaStore::GetNamespaceCache(std::u16string_view namespaceUri) {
    const Caches* caches = nullptr;
    // Same fast path as GetDocument; a stale or absent table set sends the call to BuildCaches.
    if (ModulesRead()) {
        const std::size_t documents = documentCount_.load(std::memory_order_acquire);
        caches = caches_.load(std::memory_order_acquire);
        if (caches && caches->documents != documents)
            caches = nullptr;
    }
    if (!caches)
        caches = BuildCaches();
    const SmartPtr<XmlXSchemaNamespaceCache>* found = caches->tables.Find(namespaceUri);
    // The tables live in a state the store keeps, so the pointer stays valid after later rebuilds.
    return found ? found->Get() : nullptr;
}

const SchemaStore::Caches* SchemaStore::BuildCaches() {
    std::lock_guard guard(lock_);
    LoadDocuments();
    // Another thread may have built the tables for this count while this one waited for the lock.
    if (const Caches* caches = caches_.load(std::memory_order_relaxed);
        caches && caches->documents == documents_.size())
        return caches;
    cacheStates_.push_back(std::make_unique<Caches>());
    Caches& caches = *cacheStates_.back();
    caches.documents = documents_.size();
    // Readers may go ahead once this build has ended, however it ended: a
    // build that fails is not tried again for the same documents.
    struct Publish {
        std::atomic<const Caches*>& current;
        const Caches* built;
        // Runs on return and on unwinding alike.
        ~Publish() { current.store(built, std::memory_order_release); }
    } publish{caches_, &caches};
    // Called with lock_ held, which the recursive mutex allows; a null document publishes empty
    // tables, and every lookup then finds nothing.
    const DocumentPtr document = GetDocument();
    if (!document)
        return &caches;
    XSchemaTableBuilder builder(document.Get());
    for (std::size_t at = 0; at < builder.SectionCount(); ++at) {
        // A section without a uri raises here, which ends the build with the tables made so far
        // published.
        const System::String uri = XSchemaDom::RequiredAttribute(builder.Section(at), u"uri");
        // Of two sections with one URI the first is kept; the tables of a
        // URI are those of its first section.
        if (!caches.tables.Find(uri.View()))
            caches.tables.Insert(uri, builder.Build(at, uri));
    }
    return &caches;
}

const XSchemaNamespaceRules* SchemaStore::GetNamespaceRules(std::u16string_view namespaceUri) {
    const Rules* rules = nullptr;
    if (ModulesRead()) {
        const std::size_t documents = documentCount_.load(std::memory_order_acquire);
        rules = rules_.load(std::memory_order_acquire);
        if (rules && rules->documents != documents)
            rules = nullptr;
    }
    if (!rules)
        rules = BuildRules();
    const SmartPtr<XSchemaNamespaceRules>* found = rules->tables.Find(namespaceUri);
    return found ? found->Get() : nullptr;
}

const SchemaStore::Rules* SchemaStore::BuildRules() {
    std::lock_guard guard(lock_);
    LoadDocuments();
    if (const Rules* rules = rules_.load(std::memory_order_relaxed);
        rules && rules->documents == documents_.size())
        return rules;
    ruleStates_.push_back(std::make_unique<Rules>());
    Rules& rules = *ruleStates_.back();
    rules.documents = documents_.size();
    // As for the lookup tables: published however the build ended.
    struct Publish {
        std::atomic<const Rules*>& current;
        const Rules* built;
        ~Publish() { current.store(built, std::memory_order_release); }
    } publish{rules_, &rules};
    const DocumentPtr document = GetDocument();
    if (!document)
        return &rules;
    XSchemaTableBuilder builder(document.Get());
    for (std::size_t at = 0; at < builder.SectionCount(); ++at) {
        // A section without a URI describes nothing the rules could find.
        const System::String uri = XSchemaDom::OptionalAttribute(builder.Section(at), u"uri");
        if (!uri.IsNull() && !rules.tables.Find(uri.View()))
            rules.tables.Insert(uri, builder.BuildRules(at, uri, rules.valueSets));
    }
    return &rules;
}
