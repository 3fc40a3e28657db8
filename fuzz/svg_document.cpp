// Loads a document into the SVG module's root, reads every value of every
// element by name, saves it, loads the saved text and saves again: the two
// saved texts must be the same, since a save writes what a load of it gives
// back.
//
// The first byte chooses how the rest is loaded:
//   bit 0     attribute validation on
//   bit 1     value validation (enumerations, required attributes, content)
//   bits 2-3  0 text from UTF-8, 1 text one unit per byte, 2 stream,
//             3 stream with an encoding override (bits 4-5 choose it)
//   bit 6     load option bit 0 (known elements inside unknown ones kept)
//   bit 7     an indented save and GetXml besides (not compared)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "modules/system/String.h"
#include "platform/com/MemoryStream.h"
#include "services/ECoreException.h"
#include "xml/io/LoaderSettings.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/SmartPtr.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

namespace {

const char16_t* const kEncodings[] = {u"ISO-8859-1", u"UTF-8", u"UTF-16", u"windows-1252"};

XmlNamespace* Svg() {
    static XmlNamespace* svg = LookupNamespace(std::u16string_view(u"http://www.w3.org/2000/svg"));
    return svg;
}

SmartPtr<XmlObject> NewRoot() {
    return SmartPtr<XmlObject>(Svg()->CreateObject(nullptr, u"svg"));
}

// Reads what a program walking the tree by name reads. Sums the lengths so
// that nothing is optimised away.
std::size_t ReadAll(const XmlObject& element) {
    std::size_t total = element.LocalName().size() + element.NamespaceUri().size();
    if (element.NodeKind() == XmlNodeKind::kElement)
        total += element.ClassName().size();
    for (const XmlValueName& name : element.ValueNames()) {
        const auto value = element.Value(name);
        const auto written = element.ExplicitValue(name);
        if (!written)
            fuzz::Fail("a name of ValueNames has no explicit value", name.qualifiedName);
        total += (value ? value->size() : 0) + written->size();
        total += static_cast<std::size_t>(element.ValueType(name));
    }
    for (const XmlValueName& name : element.MemberNames()) {
        if (const auto value = element.Value(name))
            total += value->size();
    }
    for (const XmlObject& child : element.ChildNodes())
        total += child.LocalName().size();
    for (const XmlObject& child : element.Children())
        total += ReadAll(child);
    return total;
}

std::u16string Save(XmlObject& root, std::int32_t options) {
    System::String text;
    root.SaveToString(text, options);
    return std::u16string(text.View());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loads libdrawing.so before the first input, so that its coverage
    // counters are known from the start.
    if (!Svg()) {
        std::fprintf(stderr, "The SVG namespace module is not available.\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    LoaderSettings::OverrideValidation((mode & 1) != 0);
    LoaderSettings::OverrideValueValidation((mode & 2) != 0);
    const int source = (mode >> 2) & 3;
    const char16_t* encoding = source == 3 ? kEncodings[(mode >> 4) & 3] : nullptr;
    const std::int32_t loadOptions = (mode & 0x40) ? 1 : 0;

    SmartPtr<XmlObject> first = NewRoot();
    try {
        if (source < 2) {
            const std::u16string text = fuzz::TextOf(bytes, source == 1);
            first->LoadFromString(text.c_str(), nullptr, loadOptions);
        } else {
            const auto stream = platform::com::MemoryStream::Create(bytes);
            first->LoadFromStream(stream.Get(), encoding, loadOptions);
        }
    } catch (const ECoreException&) {
        return 0;  // refused: what the load may do with any input
    }
    volatile std::size_t sink = ReadAll(*first);
    (void)sink;

    std::u16string saved;
    try {
        saved = Save(*first, 0);
    } catch (const ECoreException& error) {
        fuzz::Fail("a loaded document does not save", error.GetMessageText());
    }
    if (mode & 0x80) {
        Save(*first, 1);
        System::String xml;
        first->GetXml(xml);
    }

    SmartPtr<XmlObject> second = NewRoot();
    try {
        second->LoadFromString(saved.c_str(), nullptr, loadOptions);
    } catch (const ECoreException& error) {
        fuzz::Fail("the saved text does not load", saved, error.GetMessageText());
    }
    const std::u16string again = Save(*second, 0);
    if (again != saved)
        fuzz::Fail("the saved text saves differently once loaded", saved, again);
    return 0;
}
