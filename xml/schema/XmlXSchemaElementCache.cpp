/*
 * Keeps each attribute name of one element with the extension and implemented flags read from the
 * schema. Fill enters what the element-attributes enumerator yields, and lookups return a copy of
 * the stored entry or a marked default.
 */
#include "xml/schema/XmlXSchemaElementCache.h"

#include "xml/schema/XSchemaElementAttributesEnumerator.h"

void XmlXSchemaElementCache::Fill(platform::xml::IXMLDOMDocument2* document,
                                  const System::String& namespaceUri,
                                  const System::String& elementName) {
    XSchemaElementAttributesEnumerator attributes(document, namespaceUri, elementName);
    // On the stack: the enumerator is counted, but nothing else refers to it.
    while (attributes.MoveNext()) {
        // The enumerator's answers become 0 or 1. missing stays 0 in every stored entry, so only
        // the fallback below carries 1.
        Insert(attributes.GetName(), {static_cast<std::uint8_t>(attributes.IsExtension()),
                                      static_cast<std::uint8_t>(attributes.IsImplemented()), 0});
    }
}

XmlXSchemaElementCache::AttributeEntry XmlXSchemaElementCache::LookupAttribute(
    const System::String& name) const {
    return LookupAttribute(name.View());
}

XmlXSchemaElementCache::AttributeEntry XmlXSchemaElementCache::LookupAttribute(
    std::u16string_view name) const {
    const AttributeEntry* found = attributes_.Find(name);
    // The entry is returned by value, so callers never hold a pointer into the table.
    return found ? *found : AttributeEntry{0, 0, 1};
}

void XmlXSchemaElementCache::Insert(const System::String& name, AttributeEntry entry) {
    attributes_.Insert(name, entry);
}
