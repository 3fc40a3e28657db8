// Builds a tree of elements through the API, with values and names from the
// input, saves it in UTF-8, UTF-16 and a single-byte encoding and loads each
// save again: a save that succeeds must give back every value under its
// name and every text, whatever the encoding. A save may refuse what XML
// cannot carry (a name that is not a name, a character XML 1.0 does not
// allow); it must not write something that loads as something else.
//
// The input is a list of steps (FuzzedDataProvider): add an element under
// one made before, set a value by name (a member's, or any other name,
// with or without a namespace), add a run of text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/com/MemoryStream.h"
#include "services/ECoreException.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlOtherAttributes.h"
#include "xml/model/XmlText.h"

namespace fuzztree {

XmlNamespace& Ns() {
    static XmlNamespace ns(u"f", u"urn:corekit:fuzz:tree");
    return ns;
}

// One class with a member of every value type, a fallback that keeps any
// other attribute, and mixed content.
class Node : public XmlObject {
    COREKIT_XML_CLASS(Node, XmlObject)
public:
    TXmlNonInheritableAttribute<WideString> label;
    TXmlNonInheritableAttribute<std::int32_t> count;
    TXmlNonInheritableAttribute<std::int64_t> total;
    TXmlNonInheritableAttribute<bool> on;
    TXmlNonInheritableAttribute<double> level;
    TXmlNonInheritableAttribute<float> gain;
    XmlOtherAttributes others;
    XmlObjectList<XmlObject> content;
};

}  // namespace fuzztree

COREKIT_DESCRIBE_XML_ELEMENT(fuzztree::Node, fuzztree::Ns(), u"node") {
    c.Attribute(&Node::label, u"label");
    c.Attribute(&Node::count, u"count");
    c.Attribute(&Node::total, u"total");
    c.Attribute(&Node::on, u"on");
    c.Attribute(&Node::level, u"level");
    c.Attribute(&Node::gain, u"gain");
    c.OtherAttributes(&Node::others);
    c.Children(&Node::content, fuzztree::Ns(), {u"node"});
    c.TextChildren(&Node::content, fuzztree::Ns());
}

namespace {

using fuzztree::Node;

const char16_t* const kMembers[] = {u"label", u"count", u"total", u"on", u"level", u"gain"};
const char16_t* const kUris[] = {u"", u"urn:corekit:fuzz:tree", u"urn:other",
                                 u"http://www.w3.org/XML/1998/namespace"};
const char16_t* const kSingleByte[] = {u"ISO-8859-1", u"windows-1252", u"ISO-8859-15", u"US-ASCII"};

// Text from the input: UTF-8, or (to reach every code unit, unpaired
// surrogates too) pairs of bytes.
std::u16string ConsumeText(FuzzedDataProvider& input) {
    const bool units = input.ConsumeBool();
    const std::string bytes = input.ConsumeRandomLengthString(64);
    if (!units)
        return fuzz::TextOf(bytes, false);
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

// What a load must give back: per element its values by namespace and local
// name in save order, and its text with adjacent runs joined (a reader
// reports one run where two were written side by side).
void Describe(const XmlObject& element, std::u16string& out) {
    out += u'<';
    for (const XmlValueName& name : element.ValueNames()) {
        out += u" {";
        out += name.namespaceUri;
        out += u'}';
        out += name.localName;
        out += u"=\"";
        out += element.ExplicitValue(name).value_or(u"(none)");
        out += u'"';
    }
    out += u'>';
    bool inText = false;
    for (const XmlObject& child : element.ChildNodes()) {
        if (child.NodeKind() == XmlNodeKind::kText) {
            const auto& run = static_cast<const XmlText&>(child).text.GetText();
            if (run.empty())
                continue;
            if (!inText)
                out += u"[";
            out += run;
            inText = true;
            continue;
        }
        if (inText)
            out += u"]";
        inText = false;
        Describe(child, out);
    }
    if (inText)
        out += u"]";
    out += u"</>";
}

// Saves in `encoding` and loads the bytes again; false when the save
// refused the tree.
bool SaveAndLoad(Node& root, const char16_t* encoding, std::u16string& loaded) {
    const auto stream = platform::com::MemoryStream::Create();
    try {
        root.SaveToStream(stream.Get(), encoding, 0);
    } catch (const ECoreException&) {
        return false;
    }
    const std::string bytes = stream->Contents();
    SmartPtr<Node> again(new Node);
    try {
        const auto input = platform::com::MemoryStream::Create(bytes);
        again->LoadFromStream(input.Get(), nullptr, 0);
    } catch (const ECoreException& error) {
        fuzz::Fail("a saved tree does not load", fuzz::TextOf(bytes, true), error.GetMessageText());
    }
    loaded.clear();
    Describe(*again, loaded);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    SmartPtr<Node> root(new Node);
    std::vector<Node*> nodes{root.Get()};
    while (input.remaining_bytes() > 0 && nodes.size() < 64) {
        Node* at = nodes[input.ConsumeIntegralInRange<std::size_t>(0, nodes.size() - 1)];
        switch (input.ConsumeIntegralInRange(0, 4)) {
            case 0: {
                Node* child = new Node;
                at->content.Append(SmartPtr<XmlObject>(child));
                nodes.push_back(child);
                break;
            }
            case 1: {
                XmlText* run = new XmlText;
                run->text = ConsumeText(input);
                at->content.Append(SmartPtr<XmlObject>(run));
                break;
            }
            case 2: {
                const char16_t* member = input.PickValueInArray(kMembers);
                const std::u16string text = ConsumeText(input);
                try {
                    at->SetValue(member, text);
                } catch (const ECoreException&) {
                    // a text the member refuses
                }
                break;
            }
            default: {
                const std::u16string uri = input.PickValueInArray(kUris);
                const std::u16string local = ConsumeText(input);
                const std::u16string text = ConsumeText(input);
                try {
                    if (uri.empty() && input.ConsumeBool())
                        at->SetValue(local, text);  // "prefix:local" or plain
                    else
                        at->SetValue(XmlAttributeName(uri, local), text);
                } catch (const ECoreException&) {
                    // a name no fallback takes
                }
                break;
            }
        }
    }
    root->SetParent(nullptr);

    std::u16string expected;
    Describe(*root, expected);
    const char16_t* const encodings[] = {u"UTF-8", u"UTF-16", kSingleByte[size % 4]};
    for (const char16_t* encoding : encodings) {
        std::u16string loaded;
        if (SaveAndLoad(*root, encoding, loaded) && loaded != expected)
            fuzz::Fail("a saved tree loads with other values", expected, loaded);
    }
    return 0;
}
