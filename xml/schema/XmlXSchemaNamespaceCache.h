// XmlXSchemaNamespaceCache: the elements one schema section defines, each
// with its XmlXSchemaElementCache. Built once from the schema document (by
// XSchemaTableBuilder, or by Fill) and only read afterwards, without a lock.
#pragma once

#include <string_view>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/model/RefObject.h"
#include "xml/model/SmartPtr.h"
#include "xml/schema/XSchemaKeyTable.h"
#include "xml/schema/XmlXSchemaElementCache.h"

class COREKIT_API XmlXSchemaNamespaceCache : public RefObject {
public:
    // Builds an element cache for every element the section of
    // `namespaceUri` defines, with the enumerators' queries by name (the
    // builder's way for a URI that does not fit a query); of two
    // definitions with one name the first cache is kept (it already holds
    // the attributes of both, since the attribute queries select by name).
    // Also notes the names of the attributes the section defines. An
    // allocation that fails raises the core error "Out of memory (failed to
    // allocate object of type 'XmlXSchemaElementCache').".
    void Fill(platform::xml::IXMLDOMDocument2* document, const System::String& namespaceUri);

    // The element's cache, or null; the namespace cache keeps it alive.
    XmlXSchemaElementCache* GetElementCache(std::u16string_view localName) const;

    // Keeps the first cache of a name.
    void Insert(const System::String& localName, XmlXSchemaElementCache* cache);
    // Whether the section defines an attribute of that name
    // (xs:attributes/xs:attribute): what an attribute of this namespace on
    // an element of another namespace is checked against.
    bool DefinesAttribute(std::u16string_view name) const noexcept {
        return attributes_.Find(name) != nullptr;
    }
    void InsertAttribute(const System::String& name) { attributes_.Insert(name, true); }
    std::size_t Size() const noexcept { return elements_.Size(); }

private:
    XSchemaKeyTable<SmartPtr<XmlXSchemaElementCache>> elements_;
    XSchemaKeyTable<bool> attributes_;
};
