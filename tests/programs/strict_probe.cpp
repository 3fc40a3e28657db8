// Test program: loads each argument as a document of the namespace
// urn:test:strict (LoadFromString) into a root of the classes below, and
// prints "== <n>" before the warnings and errors of the n-th load, one per
// line ("2 <text>"). It carries tests/fixtures/schema/strict.xml as its
// schema resource 103, and reads its settings from the hives at start-up as
// every program does, so the test decides "Enable Validation" and "Validate
// Values". The root's class makes `item` children, its wildcard captures
// every other child, and an item keeps no unknown children: the checks meet
// elements made by a class, captured ones and skipped ones.
#include <cstdio>
#include <string>

#include "modules/system/Application.h"
#include "modules/system/Exception.h"
#include "platform/Utf8.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlOtherAttributes.h"
#include "xml/schema/SchemaStore.h"

namespace {

XmlNamespace& Strict() {
    static XmlNamespace ns(u"s", u"urn:test:strict");
    return ns;
}

class Item : public XmlObject {
    COREKIT_XML_CLASS(Item, XmlObject)
public:
    XmlOtherAttributes others;
    XmlObjectList<XmlObject> items;
};

class Doc : public XmlObject {
    COREKIT_XML_CLASS(Doc, XmlObject)
public:
    XmlOtherAttributes others;
    XmlObjectList<XmlObject> children;
};

COREKIT_DESCRIBE_XML_ELEMENT(Item, Strict(), u"item") {
    c.OtherAttributes(&Item::others);
    c.Children(&Item::items, Strict(), {u"item"});
}

COREKIT_DESCRIBE_XML_ELEMENT(Doc, Strict(), u"doc") {
    c.OtherAttributes(&Doc::others);
    c.Children(&Doc::children, Strict(), {u"item"});
    c.AnyChild(&Doc::children);
}

class Printer : public System::MessageListener {
public:
    void ReceiveMessage(std::int32_t kind, System::String text) override {
        std::printf("%d %s\n", kind, platform::ToUtf8(text.View()).c_str());
    }
    bool WantsKind(std::int32_t kind) override { return kind == 1 || kind == 2; }
};

}  // namespace

int main(int argc, char** argv) {
    // The store says once which of the other schema resources are missing.
    SchemaStore::Global().GetDocument();
    SmartPtr<Printer> printer(new Printer);
    System::AddMessageListener(printer.Get());
    for (int i = 1; i < argc; ++i) {
        std::printf("== %d\n", i);
        SmartPtr<Doc> root(new Doc);
        try {
            root->LoadFromString(platform::ToUtf16(argv[i]).c_str(), nullptr, 0);
        } catch (const System::Exception&) {
            // Published, and so printed, when raised.
        }
    }
    System::RemoveMessageListener(printer.Get());
    return 0;
}
