// SchemaStore: the schema documents of the process, loaded on first use and
// merged into one document, and the lookup tables the validator builds from
// it.
//
// The schema documents are "XML" resources 103 to 108 of the module that
// carries the library's resources (GetLibraryModule: the program, when
// corekit is linked into it). The first document that loads is the merged
// one: the first namespace section of each further document is appended to
// its document element. Resources that are missing or do not parse are
// logged as warnings and skipped; with no resource module at all nothing is
// loaded and nothing is logged, and every schema query finds an empty store.
//
// Everything is lazy and built once: the first query loads and merges, the
// first validation builds the caches, and what was built stays until exit.
// Loading, merging and cache building run under one re-entrant lock (they
// nest); a result that is ready is read without it. The loaded documents are
// kept alive by the RuntimeRegistry until exit.
//
// Schema documents are written in the schema language whose namespace is
// XSchemaDom::kSchemaNamespaceUri ("urn:corekit:xschema"), bound to the
// prefix "xs" for every query.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "platform/ModuleLoader.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/model/SmartPtr.h"
#include "xml/schema/XSchemaKeyTable.h"

class XmlXSchemaNamespaceCache;

class COREKIT_API SchemaStore {
public:
    // The resource identifiers of the schema documents, in loading order.
    static constexpr std::int32_t kFirstResourceId = 103;
    static constexpr std::int32_t kLastResourceId = 108;

    // The process-wide store, on the library's resource module.
    static SchemaStore& Global();

    // A store on the resources of `module` (null: no resource module). The
    // process uses Global(); a store of its own serves a tool or a test that
    // reads another module's schema documents.
    explicit SchemaStore(platform::ModuleHandle module);
    ~SchemaStore();

    SchemaStore(const SchemaStore&) = delete;
    SchemaStore& operator=(const SchemaStore&) = delete;

    // The merged schema document, loading and merging on the first call;
    // null when no document loaded. A merge that fails raises and is tried
    // again by the next call.
    platform::com::ComPtr<platform::xml::IXMLDOMDocument2> GetDocument();

    // The lookup tables of the section for `namespaceUri`, building every
    // section's tables on the first call; null when the schema has no
    // section for it. The store keeps the result alive. A build that fails
    // raises once and is not tried again: the tables keep what was built.
    XmlXSchemaNamespaceCache* GetNamespaceCache(std::u16string_view namespaceUri);

private:
    using DocumentPtr = platform::com::ComPtr<platform::xml::IXMLDOMDocument2>;

    void LoadDocuments();
    DocumentPtr LoadSchemaResource(platform::ModuleHandle module, std::int32_t id);
    DocumentPtr Merge();
    void BuildCaches();

    struct LibraryModuleTag {};
    explicit SchemaStore(LibraryModuleTag);

    const bool usesLibraryModule_;
    const platform::ModuleHandle module_;

    // Not owned: the RuntimeRegistry keeps the documents until exit.
    std::atomic<platform::xml::IXMLDOMDocument2*> merged_{nullptr};
    std::vector<platform::xml::IXMLDOMDocument2*> documents_;
    std::atomic<bool> documentsLoaded_{false};

    XSchemaKeyTable<SmartPtr<XmlXSchemaNamespaceCache>> caches_;
    // Set under the lock before building, so a build that fails is not
    // retried; cachesReady_ publishes the finished (or abandoned) build to
    // readers that do not lock.
    bool cachesBuilt_ = false;
    std::atomic<bool> cachesReady_{false};

    std::recursive_mutex lock_;
};
