/*
 * Keeps each namespace's factories by local name and enters every namespace into the registry as
 * it is constructed; the framework and "any" namespaces are made on first use.
 */
#include "xml/model/XmlNamespace.h"

#include "xml/io/NamespaceRegistry.h"

XmlNamespace::XmlNamespace(const char16_t* prefix, const char16_t* uri, bool writeUnprefixed)
    : prefix_(prefix), uri_(uri), writeUnprefixed_(writeUnprefixed) {
    RegisterNamespace(System::String(uri), this);
}

void XmlNamespace::RegisterFactory(std::u16string_view localName, XmlObjectFactory* factory) {
    factories_.Insert(localName, factory);
}

XmlObject* XmlNamespace::CreateObject(XmlObject* root, std::u16string_view localName) const {
    XmlObjectFactory* const* found = factories_.Find(localName);
    // A name entered with a null factory is found here yet makes nothing, while HasFactory still
    // reports it as present.
    if (!found || !*found)
        return nullptr;
    return (*found)->CreateObject(root);
}

bool XmlNamespace::HasFactory(std::u16string_view localName) const {
    return factories_.Find(localName) != nullptr;
}

XmlNamespace& XmlNamespace::Framework() {
    // Its elements are named "xcr:" in messages and written with that prefix, since
    // writeUnprefixed defaults to false.
    static XmlNamespace framework(u"xcr", kFrameworkNamespaceUri);
    return framework;
}

XmlNamespace& XmlNamespace::Any() {
    static XmlNamespace any(u"any", kAnyNamespaceUri);
    return any;
}

namespace {
// Both are in the registry before the program's own code runs.
[[maybe_unused]] XmlNamespace& g_framework_at_startup = XmlNamespace::Framework();
[[maybe_unused]] XmlNamespace& g_any_at_startup = XmlNamespace::Any();
}  // namespace
