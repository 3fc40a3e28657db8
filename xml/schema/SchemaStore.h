// SchemaStore: the schema documents of the process, loaded on first use and
// merged into one document, and the lookup tables the validator builds from
// it.
//
// The schema documents are "XML" resources 103 to 108: first those of the
// module that carries the program's resources (GetLibraryModule: the
// program, when corekit is linked into it), then those of every namespace
// module loaded (NamespaceRegistry.h), in the order the modules were loaded,
// also modules loaded after the store was first used. The first document
// that loads is the merged one: the first namespace section of each further
// document is appended to its document element. A module's document whose
// section describes a namespace the schema has already (a program that
// embeds a module's schema itself) is left out.
//
// A resource that does not parse is logged as a warning and skipped. That
// some of the identifiers 103 to 108 are absent is normal: the program's
// absent ones are one trace "Error loading validation schema; resource not
// found.", or one warning with that text when no schema document loaded at
// all; absent resources of a module are not reported. With no resource
// module and no module schema nothing is loaded and nothing is logged, and
// every schema query finds an empty store.
//
// Everything is lazy: the first query loads and merges, the first
// validation builds the tables. A module loaded later makes the next query
// read its resources and, when it brought documents, merge anew into a copy
// and build new tables; what was published before is never changed (readers
// use it without a lock) and stays alive until the store ends, so that
// enumerators and validators holding it go on safely. Loading, merging and
// table building run under one re-entrant lock (they nest); a result that is
// current is read without it. The loaded documents are kept alive by the
// RuntimeRegistry until exit.
//
// Schema documents are written in the schema language whose namespace is
// XSchemaDom::kSchemaNamespaceUri ("urn:corekit:xschema"), bound to the
// prefix "xs" for every query.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "platform/ModuleLoader.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/model/SmartPtr.h"
#include "xml/schema/XSchemaKeyTable.h"

class XSchemaNamespaceRules;
class XSchemaValueSet;
class XmlXSchemaNamespaceCache;

class COREKIT_API SchemaStore {
public:
    // The resource identifiers of the schema documents, in loading order.
    static constexpr std::int32_t kFirstResourceId = 103;
    static constexpr std::int32_t kLastResourceId = 108;

    // The process-wide store, on the program's resources and those of the
    // namespace modules.
    static SchemaStore& Global();

    // A store on the resources of `module` alone (null: no resource
    // module). The process uses Global(); a store of its own serves a tool
    // or a test that reads another module's schema documents.
    explicit SchemaStore(platform::ModuleHandle module);
    ~SchemaStore();

    SchemaStore(const SchemaStore&) = delete;
    SchemaStore& operator=(const SchemaStore&) = delete;

    // The merged schema document, loading and merging on the first call and
    // after a module brought documents; null when no document loaded. A
    // merge that fails raises and is tried again by the next call.
    platform::com::ComPtr<platform::xml::IXMLDOMDocument2> GetDocument();

    // The lookup tables of the section for `namespaceUri`, building every
    // section's tables on the first call (and after a module brought
    // documents); null when the schema has no section for it. The store
    // keeps the result alive. A build that fails raises once and is not
    // tried again for the same documents: the tables keep what was built.
    XmlXSchemaNamespaceCache* GetNamespaceCache(std::u16string_view namespaceUri);

    // The start-tag rules of the section for `namespaceUri` (the checks of
    // "Validate Values"), building every section's rules on the first call:
    // apart from the lookup tables, so that a process that never asks for
    // them never reads what they need. Null when the schema has no section
    // for the URI. A build that fails raises once and is not tried again.
    const XSchemaNamespaceRules* GetNamespaceRules(std::u16string_view namespaceUri);

private:
    using DocumentPtr = platform::com::ComPtr<platform::xml::IXMLDOMDocument2>;

    // The merged document of the first `documents` schema documents.
    struct Merged {
        std::size_t documents = 0;
        platform::xml::IXMLDOMDocument2* document = nullptr;  // kept by the RuntimeRegistry
    };
    // The lookup tables built from the merged document of the first
    // `documents` schema documents.
    struct Caches {
        std::size_t documents = 0;
        XSchemaKeyTable<SmartPtr<XmlXSchemaNamespaceCache>> tables;
    };
    // The start-tag rules, likewise, with the allowed values they point to.
    struct Rules {
        std::size_t documents = 0;
        XSchemaKeyTable<SmartPtr<XSchemaNamespaceRules>> tables;
        std::vector<std::unique_ptr<XSchemaValueSet>> valueSets;
    };

    // Whether every loaded namespace module's resources have been read.
    bool ModulesRead() const noexcept;
    void LoadDocuments();
    void LoadProgramDocuments();
    DocumentPtr LoadSchemaDocument(std::span<const unsigned char> bytes);
    DocumentPtr Merge(const Merged* previous);
    const Caches* BuildCaches();
    const Rules* BuildRules();

    struct LibraryModuleTag {};
    explicit SchemaStore(LibraryModuleTag);

    const bool usesLibraryModule_;
    const platform::ModuleHandle module_;

    // Under the lock. Not owned: the RuntimeRegistry keeps the documents
    // until exit. The program's come first, `programDocuments_` of them.
    std::vector<platform::xml::IXMLDOMDocument2*> documents_;
    std::size_t programDocuments_ = 0;
    bool programLoaded_ = false;
    // Published for readers without the lock: the size of documents_, and
    // how many loaded modules those include (stored after the size).
    std::atomic<std::size_t> documentCount_{0};
    std::atomic<std::size_t> modulesRead_{0};

    std::atomic<const Merged*> merged_{nullptr};
    std::atomic<const Caches*> caches_{nullptr};
    // Every state published, kept until the store ends.
    std::vector<std::unique_ptr<Merged>> mergedStates_;
    std::vector<std::unique_ptr<Caches>> cacheStates_;

    // The same for the start-tag rules.
    std::atomic<const Rules*> rules_{nullptr};
    std::vector<std::unique_ptr<Rules>> ruleStates_;

    std::recursive_mutex lock_;
};
