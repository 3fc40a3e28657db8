// Schema documents from the input, given to a schema store as this
// program's resources "XML" 103 to 108 (the input split at zero bytes), then
// every query of the schema interface, every enumerator walked to its end,
// and a validator run over what the queries found: attribute checks and
// start-tag checks on the elements the schema defines, with the values it
// allows and some it does not.
//
// A schema document may be wrong in every way; the store and the queries
// report that through their documented failures (a COM error, a core
// error), never by crashing or hanging.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modules/system/String.h"
#include "platform/ModuleResources.h"
#include "platform/ResourceTable.h"
#include "platform/com/ComError.h"
#include "platform/xml/SaxInterfaces.h"
#include "services/ECoreException.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/schema/SchemaStore.h"
#include "xml/schema/XSchema.h"
#include "xml/schema/XSchemaAttributeValuesEnumerator.h"
#include "xml/schema/XSchemaElementAttributesEnumerator.h"
#include "xml/schema/XSchemaElementContentEnumerator.h"
#include "xml/schema/XSchemaNamespaceElementsEnumerator.h"
#include "xml/schema/XSchemaRootElementsEnumerator.h"
#include "xml/schema/XSchemaValidator.h"

namespace {

platform::ResourceEntry g_entries[SchemaStore::kLastResourceId - SchemaStore::kFirstResourceId + 1];

// Enough to reach every query without making one input take long.
constexpr std::size_t kMaxItems = 24;

using System::String;

struct Element {
    String name;
    std::vector<String> attributes;
    std::vector<String> children;
};

struct Section {
    String uri;
    String prefix;
    std::vector<Element> elements;
};

template <class Enumerator, class Read>
void Walk(Enumerator&& enumerator, Read&& read) {
    for (std::size_t n = 0; enumerator->MoveNext(); ++n) {
        if (n < kMaxItems)
            read(*enumerator);
    }
}

// Every answer of the schema interface about the sections it lists.
std::vector<Section> Ask(IXSchema& schema) {
    std::vector<Section> sections;
    Walk(schema.GetRootElements(), [&](auto& root) {
        sections.push_back({root.GetNamespace(), root.GetPrefix(), {}});
        root.GetName();
    });
    // A namespace no section describes, and one that no name may hold.
    sections.push_back({String(u"urn:corekit:fuzz:none"), String(u"n"), {}});
    for (Section& section : sections) {
        try {
            Walk(schema.GetNamespaceElements(section.uri), [&](auto& item) {
                section.elements.push_back({item.GetName(), {}, {}});
            });
            for (Element& element : section.elements) {
                Walk(schema.GetElementContent(section.uri, element.name), [&](auto& child) {
                    element.children.push_back(child.GetName());
                    child.GetPrefix();
                    child.GetNamespace();
                });
                Walk(schema.GetElementAttributes(section.uri, element.name), [&](auto& attribute) {
                    element.attributes.push_back(attribute.GetName());
                    attribute.IsExtension();
                    attribute.IsImplemented();
                    attribute.IsRequired();
                });
                for (const String& attribute : element.attributes) {
                    Walk(schema.GetAttributeValues(section.uri, attribute), [](auto& value) {
                        value.GetValue();
                        value.GetPrefix();
                        value.GetNamespace();
                        value.IsStringType();
                    });
                }
                schema.GetAutoFill(section.uri, element.name);
            }
        } catch (const platform::com::ComError&) {
            // a failure of the schema document
        }
    }
    return sections;
}

void Validate(IXSchema& schema, const std::vector<Section>& sections) {
    const SmartPtr<XSchemaValidator> validator = schema.CreateValidator();
    const SourcePosition at(String(u"fuzz.xml"), 1, 1);
    for (const Section& section : sections) {
        for (const Element& element : section.elements) {
            const XmlElementTypeInfo type(nullptr, element.name.CStr(), section.uri.CStr(),
                                          section.prefix.CStr(), nullptr);
            const auto attributes = CreateSaxAttributes();
            for (const String& attribute : element.attributes) {
                validator->ValidateAttribute(type, std::u16string_view(), attribute.View(),
                                             attribute.View(), at);
                attributes->addAttribute(u"", attribute.View(), attribute.View(), u"CDATA",
                                         u"not-a-listed-value");
            }
            validator->ValidateAttribute(type, section.uri.View(), u"undefined", u"p:undefined",
                                         at);
            validator->ValidateAttribute(type, u"urn:corekit:fuzz:none", u"x", u"n:x", at);
            platform::com::ComPtr<platform::xml::ISAXAttributes> list;
            attributes.As(list);
            validator->ValidateStartTag(section.uri.View(), element.name.View(),
                                        element.name.View(), list.Get(), at);
            for (const String& child : element.children) {
                validator->ValidateStartTag(section.uri.View(), child.View(), child.View(), nullptr,
                                            at);
                validator->ValidateEndTag();
            }
            validator->ValidateStartTag(u"", u"stranger", u"stranger", nullptr, at);
            validator->ValidateEndTag();
            validator->ValidateEndTag();
        }
    }
}

}  // namespace

// This program's resources, as FindResource looks them up by name.
extern "C" __attribute__((visibility("default")))
platform::ResourceTable corekit_resource_table{0, g_entries};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One document per part between zero bytes, from 103 on.
    std::uint32_t count = 0;
    std::size_t begin = 0;
    while (begin <= size && count < std::size(g_entries)) {
        std::size_t end = begin;
        while (end < size && data[end] != 0)
            ++end;
        g_entries[count] = {"XML", SchemaStore::kFirstResourceId + static_cast<std::int32_t>(count),
                            data + begin, end - begin};
        ++count;
        begin = end + 1;
    }
    corekit_resource_table.count = count;

    SchemaStore store(platform::ProgramModule());
    const SmartPtr<XSchema> schema = CreateXSchema(store);
    try {
        store.GetDocument();
        const std::vector<Section> sections = Ask(*schema);
        Validate(*schema, sections);
    } catch (const platform::com::ComError&) {
        // a merge or a table build that failed on the documents
    } catch (const ECoreException&) {
    }
    corekit_resource_table.count = 0;
    return 0;
}
