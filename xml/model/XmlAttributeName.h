// XmlAttributeName: the name under which a program asks an element object
// for one of its values (XmlObject::Value, SetValue, ValueType, ...), and
// XmlValueName, one name of the list XmlObject::ValueNames gives.
//
// A name is written one of three ways:
//
//   object.Value(u"fill")                     no namespace: the attribute as
//                                             written without a prefix
//   object.Value(u"xlink:href")               with a prefix, resolved on the
//                                             object (see XmlObject.h)
//   object.Value(u"{http://www.w3.org/1999/xlink}href")
//   object.Value({u"http://www.w3.org/1999/xlink", u"href"})
//                                             with the namespace URI itself
//
// An XmlAttributeName refers to the texts it was made from; it is meant to
// be made in the call that uses it.
#pragma once

#include <string>
#include <string_view>

struct XmlAttributeName {
    // The URI the prefix "xml" is bound to in every document.
    static constexpr std::u16string_view kXmlNamespaceUri = u"http://www.w3.org/XML/1998/namespace";

    // "local", "prefix:local" or "{namespace URI}local".
    XmlAttributeName(std::u16string_view name) {
        if (!name.empty() && name.front() == u'{') {
            const std::size_t close = name.find(u'}');
            if (close != std::u16string_view::npos) {
                namespaceUri = name.substr(1, close - 1);
                localName = name.substr(close + 1);
                hasNamespaceUri = true;
                return;
            }
        }
        const std::size_t colon = name.find(u':');
        if (colon == std::u16string_view::npos) {
            localName = name;
            return;
        }
        prefix = name.substr(0, colon);
        localName = name.substr(colon + 1);
    }
    XmlAttributeName(const char16_t* name)
        : XmlAttributeName(name ? std::u16string_view(name) : std::u16string_view()) {}
    XmlAttributeName(const std::u16string& name) : XmlAttributeName(std::u16string_view(name)) {}
    // An empty URI is no namespace.
    XmlAttributeName(std::u16string_view uri, std::u16string_view local)
        : namespaceUri(uri), localName(local), hasNamespaceUri(true) {}

    // The name as a message shows it: as written.
    std::u16string ToString() const {
        if (hasNamespaceUri)
            return namespaceUri.empty()
                       ? std::u16string(localName)
                       : u"{" + std::u16string(namespaceUri) + u"}" + std::u16string(localName);
        if (prefix.empty())
            return std::u16string(localName);
        return std::u16string(prefix) + u":" + std::u16string(localName);
    }

    std::u16string_view prefix;        // empty without one
    std::u16string_view namespaceUri;  // when hasNamespaceUri
    std::u16string_view localName;
    bool hasNamespaceUri = false;
};

// One value an object holds, or one attribute its class describes.
struct XmlValueName {
    std::u16string namespaceUri;  // empty for an attribute in no namespace
    std::u16string localName;
    std::u16string qualifiedName;  // as a save writes it: "width", "xlink:href"
    // Held by the class's attribute fallback as written (XmlOtherAttributes),
    // or by a captured element, rather than by a member.
    bool kept = false;

    // Asks for the same value again.
    operator XmlAttributeName() const { return {namespaceUri, localName}; }
};
