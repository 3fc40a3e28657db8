// XmlNamespace: one XML namespace at run time, mapping the local names of its
// elements to factories. Each namespace object is a static object of the
// code that defines its element classes; constructing it enters it into the
// namespace registry under its URI.
#pragma once

#include <string>
#include <string_view>

#include "modules/system/Export.h"
#include "xml/model/NameIndex.h"
#include "xml/model/XmlObjectFactory.h"

class COREKIT_API XmlNamespace {
public:
    // `prefix` and `uri` are static texts. The prefix names the namespace's
    // elements in messages ("svg:rect"); with `writeUnprefixed` the writer
    // puts the elements in the default namespace instead of using the prefix
    // (as SVG is written almost everywhere).
    XmlNamespace(const char16_t* prefix, const char16_t* uri, bool writeUnprefixed = false);
    XmlNamespace(const XmlNamespace&) = delete;
    XmlNamespace& operator=(const XmlNamespace&) = delete;

    // A later factory for the same name replaces the earlier one; the map
    // does not own the factories.
    void RegisterFactory(std::u16string_view localName, XmlObjectFactory* factory);
    // The factory's new object, or none when the name has no factory.
    XmlObject* CreateObject(XmlObject* root, std::u16string_view localName) const;
    bool HasFactory(std::u16string_view localName) const;

    const char16_t* GetPrefix() const noexcept { return prefix_; }
    const char16_t* GetUri() const noexcept { return uri_; }
    bool WritesUnprefixed() const noexcept { return writeUnprefixed_; }

    // The framework's own namespaces (made on first use).
    static XmlNamespace& Framework();
    static XmlNamespace& Any();

private:
    // Asked once per element of every document loaded.
    NameIndex<XmlObjectFactory*> factories_;
    const char16_t* prefix_;
    const char16_t* uri_;
    bool writeUnprefixed_;
};

// The fixed URIs of the framework's namespaces.
inline constexpr const char16_t* kFrameworkNamespaceUri = u"urn:corekit:framework";
inline constexpr const char16_t* kAnyNamespaceUri = u"urn:corekit:any";
