/*
 * Fill builds one element cache per name the elements enumerator yields, each filled by its own
 * attribute query, and then records the section's attribute names in a separate set.
 * GetElementCache returns a plain pointer whose object the elements table holds.
 */
#include "xml/schema/XmlXSchemaNamespaceCache.h"

#include "xml/model/NewObject.h"
#include "xml/schema/XSchemaDom.h"
#include "xml/schema/XSchemaNamespaceElementsEnumerator.h"

void XmlXSchemaNamespaceCache::Fill(platform::xml::IXMLDOMDocument2* document,
                                    const System::String& namespaceUri) {
    XSchemaNamespaceElementsEnumerator elements(document, namespaceUri);
    while (elements.MoveNext()) {
        const System::String name = elements.GetName();
        SmartPtr<XmlXSchemaElementCache> cache(
            NewObject<XmlXSchemaElementCache>(u"XmlXSchemaElementCache"));
        cache->Fill(document, namespaceUri, name);
        Insert(name, cache.Get());
    }
    // If no section exists for the URI, no attribute names are recorded.
    if (const auto section = XSchemaDom::FindSection(document, namespaceUri)) {
        const auto definitions =
            XSchemaDom::SelectNodes(section.Get(), u"xs:attributes/xs:attribute");
        while (const auto definition = XSchemaDom::NextNode(definitions.Get())) {
            const System::String name = XSchemaDom::OptionalAttribute(definition.Get(), u"name");
            // A definition without a name is skipped rather than entered under a null key.
            if (!name.IsNull())
                InsertAttribute(name);
        }
    }
}

XmlXSchemaElementCache* XmlXSchemaNamespaceCache::GetElementCache(
    std::u16string_view localName) const {
    const SmartPtr<XmlXSchemaElementCache>* found = elements_.Find(localName);
    return found ? found->Get() : nullptr;
}

void XmlXSchemaNamespaceCache::Insert(const System::String& localName,
                                      XmlXSchemaElementCache* cache) {
    elements_.Insert(localName, SmartPtr<XmlXSchemaElementCache>(cache));
}
