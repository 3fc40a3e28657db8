// XmlXSchemaElementCache: the attributes one element of a schema section
// takes, by name, with the flags the validator needs. Built once from the
// schema document (by XSchemaTableBuilder, or by Fill) and only read
// afterwards, without a lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "platform/xml/DomInterfaces.h"
#include "xml/model/RefObject.h"
#include "xml/schema/XSchemaKeyTable.h"

class COREKIT_API XmlXSchemaElementCache : public RefObject {
public:
    struct AttributeEntry {
        std::uint8_t isExtension = 0;
        std::uint8_t implemented = 0;
        // 1 only in the entry returned for a name that is not in the cache.
        std::uint8_t missing = 0;
    };

    // Enters every attribute the element-attributes enumerator yields for
    // the element; the first entry of a name wins, so a direct reference
    // keeps its flags when a group names the attribute again. Queries by
    // the element's name: the builder's way for the few names unfit for
    // that.
    void Fill(platform::xml::IXMLDOMDocument2* document, const System::String& namespaceUri,
              const System::String& elementName);

    // The stored entry, or {0, 0, 1} for a name the element does not take.
    AttributeEntry LookupAttribute(const System::String& name) const;
    AttributeEntry LookupAttribute(std::u16string_view name) const;

    // Keeps the first entry of a name.
    void Insert(const System::String& name, AttributeEntry entry);
    std::size_t Size() const noexcept { return attributes_.Size(); }

private:
    XSchemaKeyTable<AttributeEntry> attributes_;
};
