// Drives the parser component factories through one scenario (the factories
// decide once per process, so each scenario runs in a process of its own)
// and prints what happened: published messages as "<kind> <text>", results
// as "ok", "com <code>" or "core <text>".
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "PrintingListener.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/xml/ParserClasses.h"
#include "services/ECoreException.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/XmlClass.h"

namespace com = platform::com;
namespace xml = platform::xml;

// A root class for the load scenarios.
XmlNamespace& ProbeNamespace() {
    // A function-local static, so the namespace is built on first use by the description below or
    // by a load, whatever order the file's static initialisers run in.
    static XmlNamespace ns(u"p", u"urn:corekit:test:probe");
    return ns;
}
// Probe declares no members and its description lists none, so the scenarios use it only as a root
// class that a load can be aimed at.
class Probe : public XmlObject {
    COREKIT_XML_CLASS(Probe, XmlObject)
};
COREKIT_DESCRIBE_XML_ELEMENT(Probe, ProbeNamespace(), u"probe") {}

namespace {

// Prints exactly one line per call: "<what> ok" when call returns, the COM code as eight hex
// digits for a ComError, or the core message in UTF-8 for an ECoreException. Any other exception
// is not caught here and leaves the scenario.
void Try(const char* what, const std::function<void()>& call) {
    try {
        call();
        std::printf("%s ok\n", what);
    } catch (const com::ComError& e) {
        // The cast gives %08X the unsigned int it expects, so a code with its top bit set prints
        // as eight hex digits.
        std::printf("%s com %08X\n", what, static_cast<unsigned>(e.Error()));
    } catch (const ECoreException& e) {
        std::printf("%s core %s\n", what, platform::ToUtf8(e.GetMessageText()).c_str());
    }
    // Flushing after each line writes it out before the next call runs, so the result lines stay
    // in the order the calls were made.
    std::fflush(stdout);
}

// Wraps a class so that its creations are counted.
int g_probes = 0;
// The counter rises before inner is called, so failed creations are counted too. inner is copied
// into the lambda, and g_probes is shared by every wrapper made here.
com::ClassFactory Counting(com::ClassFactory inner) {
    return [inner](const com::Guid& iid, void** object) {
        ++g_probes;
        return inner(iid, object);
    };
}

// An attribute list whose read side cannot be had: querying it for
// ISAXAttributes fails with `failure`.
class WriteOnlyAttributes final : public com::ComObject<xml::IMXAttributes> {
public:
    // failure_ is the code the ISAXAttributes query returns; the scenarios pass E_NOINTERFACE or
    // E_ACCESSDENIED to reach the two separate outcomes.
    explicit WriteOnlyAttributes(com::HResult failure) : failure_(failure) {}

    com::HResult QueryInterface(const com::Guid& iid, void** object) override {
        // Only the read-side interface is refused, with *object set to null first. Every other
        // interface, IMXAttributes included, goes to the base class, so creation through
        // IMXAttributes succeeds.
        if (iid == xml::ISAXAttributes::kIid) {
            *object = nullptr;
            return failure_;
        }
        return ComObject::QueryInterface(iid, object);
    }
    // The write methods succeed and keep nothing; the scenarios only need the object to exist
    // until its read side is asked for.
    com::HResult addAttribute(std::u16string_view, std::u16string_view, std::u16string_view,
                              std::u16string_view, std::u16string_view) override {
        return com::S_OK;
    }
    com::HResult clear() override { return com::S_OK; }
    com::HResult removeAttribute(std::int32_t) override { return com::S_OK; }
    com::HResult setValue(std::int32_t, std::u16string_view) override { return com::S_OK; }

private:
    com::HResult failure_;
};

// A document of the registered class that refuses the "NewParser" property
// with `failure`; everything else goes to the real document.
class NoNewParserDocument final : public com::ComObject<xml::IXMLDOMDocument2> {
public:
    // inner_ is moved in and kept for the wrapper's whole life, since every call but one is passed
    // on to it.
    NoNewParserDocument(com::ComPtr<xml::IXMLDOMDocument2> inner, com::HResult failure)
        : inner_(std::move(inner)), failure_(failure) {}

    com::HResult setProperty(std::u16string_view name,
                             const xml::DomPropertyValue& value) override {
        // Only the exact name "NewParser" is refused. getProperty still goes to the real document,
        // so reading that property reports the real document's value.
        return name == u"NewParser" ? failure_ : inner_->setProperty(name, value);
    }
    com::HResult getProperty(std::u16string_view name, xml::DomPropertyValue* value) override {
        return inner_->getProperty(name, value);
    }
    // This method and all those after it pass the call to the real document unchanged, so the
    // wrapper differs from it in one setter case only.
    com::HResult getNodeType(xml::DomNodeType* type) override { return inner_->getNodeType(type); }
    com::HResult getNodeName(std::u16string* name) override { return inner_->getNodeName(name); }
    com::HResult getText(std::u16string* text) override { return inner_->getText(text); }
    com::HResult getXml(std::u16string* xml) override { return inner_->getXml(xml); }
    com::HResult getOwnerDocument(com::ComPtr<xml::IXMLDOMDocument>& document) override {
        return inner_->getOwnerDocument(document);
    }
    com::HResult getParentNode(com::ComPtr<xml::IXMLDOMNode>& parent) override {
        return inner_->getParentNode(parent);
    }
    com::HResult selectNodes(std::u16string_view query,
                             com::ComPtr<xml::IXMLDOMNodeList>& nodes) override {
        return inner_->selectNodes(query, nodes);
    }
    com::HResult selectSingleNode(std::u16string_view query,
                                  com::ComPtr<xml::IXMLDOMNode>& node) override {
        return inner_->selectSingleNode(query, node);
    }
    com::HResult cloneNode(bool deep, com::ComPtr<xml::IXMLDOMNode>& clone) override {
        return inner_->cloneNode(deep, clone);
    }
    com::HResult appendChild(xml::IXMLDOMNode* child,
                             com::ComPtr<xml::IXMLDOMNode>* appended) override {
        return inner_->appendChild(child, appended);
    }
    com::HResult loadXML(std::u16string_view text, bool* successful) override {
        return inner_->loadXML(text, successful);
    }
    com::HResult getParseError(xml::DomParseError* error) override {
        return inner_->getParseError(error);
    }
    com::HResult getDocumentElement(com::ComPtr<xml::IXMLDOMElement>& element) override {
        return inner_->getDocumentElement(element);
    }
    com::HResult createElement(std::u16string_view tagName,
                               com::ComPtr<xml::IXMLDOMElement>& element) override {
        return inner_->createElement(tagName, element);
    }

private:
    com::ComPtr<xml::IXMLDOMDocument2> inner_;
    com::HResult failure_;
};

// A class factory for objects of T made from `args`.
template <class T, class I, class... Args>
com::ClassFactory FactoryOf(Args... args) {
    // args are captured by value, so each request to the factory makes a new T from copies of the
    // same arguments.
    return [args...](const com::Guid& iid, void** object) {
        com::ComPtr<I> made;
        const com::HResult hr = com::MakeObject<T>(made, args...);
        // On failure the out pointer is nulled and the creation code is returned without any
        // query. On success the new object's own QueryInterface decides whether iid is given.
        if (com::Failed(hr)) {
            *object = nullptr;
            return hr;
        }
        return made->QueryInterface(iid, object);
    };
}

// Creates the 3.0 free-threaded class directly, so the wrapper in newparserfails gets a real
// document even while the 4.0 class is overridden.
com::ComPtr<xml::IXMLDOMDocument2> RealDocument() {
    com::ComPtr<xml::IXMLDOMDocument2> document;
    com::CreateInstance(xml::kClsidFreeThreadedDomDocument30, document);
    return document;
}

// Each creation runs in its own Try, in a fixed order, so a failing kind does not stop the others.
// The created objects are discarded.
void CreateAll() {
    Try("reader", [] { CreateSaxReader(); });
    Try("writer", [] { CreateXmlWriter(); });
    Try("attributes", [] { CreateSaxAttributes(); });
    Try("document", [] { CreateDomDocument(false); });
}

// Gives true only when getProperty returns a non-negative code, the value holds a bool, and that
// bool is true. A failing code, another type, or false all give false.
bool HasNewParser(const com::ComPtr<xml::IXMLDOMDocument>& document) {
    com::ComPtr<xml::IXMLDOMDocument2> second;
    document.As(second);
    xml::DomPropertyValue value;
    return second->getProperty(u"NewParser", &value) >= 0 && std::holds_alternative<bool>(value) &&
           std::get<bool>(value);
}

// The program's own path: a file that exists, for loads that fail before
// they read it.
std::u16string g_self;

// Used only where both reader classes fail, so the line printed comes from reader creation, not
// from parsing the binary.
void LoadSelf() {
    SmartPtr<Probe> root(new Probe);
    root->LoadFromFile(g_self.c_str(), nullptr, 0);
}

// Keyed by the program's one argument. Each lambda's overrides are locals, so they last until that
// lambda, or the inner block holding them, ends.
const std::map<std::string, std::function<void()>> kScenarios = {
    {"loadencoding30",
     [] {
         // Only the 3.0 reader: an encoding override is reported and the
         // document's own encoding is used.
         com::ScopedClassOverride no4(xml::kClsidSaxXmlReader40, nullptr);
         SmartPtr<Probe> root(new Probe);
         Try("load", [&] {
             // The document is a UTF-16 literal, while the encoding argument asks for ISO-8859-1;
             // that disagreement is what the scenario reports on.
             root->LoadFromString(u"<probe xmlns='urn:corekit:test:probe'/>", u"ISO-8859-1", 0);
         });
     }},
    {"loadreaderfails",
     [] {
         // Reader creation fails with a code that has a text, then with one
         // that has none: the two conversions of a load without a recorded
         // message.
         {
             // Both reader versions fail with the same code, so neither can be made. The braces
             // end this pair before the second pair is set up for the same classes.
             com::ScopedClassOverride bad4(xml::kClsidSaxXmlReader40,
                                           com::FailingFactory(com::E_FAIL));
             com::ScopedClassOverride bad3(xml::kClsidSaxXmlReader30,
                                           com::FailingFactory(com::E_FAIL));
             Try("load", LoadSelf);
         }
         // The raw number is wrapped as an HResult so it can be handed to FailingFactory like the
         // named codes.
         const com::HResult unknown = com::MakeResult(0x80041234);
         com::ScopedClassOverride bad4(xml::kClsidSaxXmlReader40, com::FailingFactory(unknown));
         com::ScopedClassOverride bad3(xml::kClsidSaxXmlReader30, com::FailingFactory(unknown));
         Try("load", LoadSelf);
     }},
    {"both",
     [] {
         // bool promotes to int, so %d prints 0 or 1; printing before and after the creations
         // shows when the version choice appears.
         std::printf("v4 %d\n", IsVersion4Reader());
         CreateAll();
         CreateAll();  // no probing, no tracing
         std::printf("v4 %d\n", IsVersion4Reader());
     }},
    {"only30",
     [] {
         com::ScopedClassOverride no4(xml::kClsidSaxXmlReader40, nullptr);
         // Lookup runs as the argument is evaluated, before count3's constructor, so the wrapper
         // counts calls to the 3.0 factory registered before this scenario.
         com::ScopedClassOverride count3(
             xml::kClsidSaxXmlReader30,
             Counting(com::ClassTable::Instance().Lookup(xml::kClsidSaxXmlReader30)));
         Try("reader", [] { CreateSaxReader(); });
         std::printf("v4 %d\n", IsVersion4Reader());
         {
             // 4.0 appears later: the factory keeps 3.0 and does not probe.
             com::ScopedClassOverride back4(
                 xml::kClsidSaxXmlReader40,
                 Counting(com::ClassTable::Instance().Lookup(xml::kClsidSaxXmlReader30)));
             // Reset after both overrides exist, so the printed count covers only the one call
             // below, through either counting wrapper.
             g_probes = 0;
             Try("reader", [] { CreateSaxReader(); });
             std::printf("probes %d\n", g_probes);
         }
     }},
    {"neither",
     [] {
         // no3 lasts the whole lambda while no4 ends at the inner brace, so the second reader call
         // can find only the 4.0 class.
         com::ScopedClassOverride no3(xml::kClsidSaxXmlReader30, nullptr);
         {
             com::ScopedClassOverride no4(xml::kClsidSaxXmlReader40, nullptr);
             Try("reader", [] { CreateSaxReader(); });
         }
         // 4.0 is back: the failed first call left the factory probing.
         Try("reader", [] { CreateSaxReader(); });
         std::printf("v4 %d\n", IsVersion4Reader());
     }},
    {"failing4",
     [] {
         // Any failure of the 4.0 class, not only "not registered", falls
         // back to 3.0.
         com::ScopedClassOverride bad4(xml::kClsidSaxXmlReader40, com::FailingFactory(com::E_FAIL));
         Try("reader", [] { CreateSaxReader(); });
         std::printf("v4 %d\n", IsVersion4Reader());
     }},
    {"attributesnointerface",
     [] {
         // This scenario and the next differ only in the code the read-side query returns:
         // E_NOINTERFACE here, E_ACCESSDENIED there.
         com::ScopedClassOverride partial(
             xml::kClsidSaxAttributes40,
             FactoryOf<WriteOnlyAttributes, xml::IMXAttributes>(com::E_NOINTERFACE));
         Try("attributes", [] { CreateSaxAttributes(); });
     }},
    {"attributesqueryfails",
     [] {
         com::ScopedClassOverride partial(
             xml::kClsidSaxAttributes40,
             FactoryOf<WriteOnlyAttributes, xml::IMXAttributes>(com::E_ACCESSDENIED));
         Try("attributes", [] { CreateSaxAttributes(); });
     }},
    {"newparserfails",
     [] {
         com::ScopedClassOverride refusing(
             xml::kClsidFreeThreadedDomDocument40, [](const com::Guid& iid, void** object) {
                 return FactoryOf<NoNewParserDocument, xml::IXMLDOMDocument2>(
                     RealDocument(), com::E_ACCESSDENIED)(iid, object);
             });
         Try("document", [] { CreateDomDocument(true); });
         // The failed call decided nothing: the next one probes and traces.
         Try("document", [] { CreateDomDocument(false); });
         Try("document", [] { CreateDomDocument(true); });
     }},
    {"nointerface",
     [] {
         // No 4.0 writer, and the 3.0 writer fails with E_NOINTERFACE, so no writer can be made.
         com::ScopedClassOverride no4(xml::kClsidMxXmlWriter40, nullptr);
         com::ScopedClassOverride bad3(xml::kClsidMxXmlWriter30,
                                       com::FailingFactory(com::E_NOINTERFACE));
         Try("writer", [] { CreateXmlWriter(); });
     }},
    {"failing30",
     [] {
         // The same pattern for attribute lists: 4.0 absent, 3.0 failing with E_FAIL.
         com::ScopedClassOverride no4(xml::kClsidSaxAttributes40, nullptr);
         com::ScopedClassOverride bad3(xml::kClsidSaxAttributes30,
                                       com::FailingFactory(com::E_FAIL));
         Try("attributes", [] { CreateSaxAttributes(); });
     }},
    {"chosen4removed",
     [] {
         // The first creation runs with no overrides; 4.0 is removed only after it, for the second
         // call.
         Try("reader", [] { CreateSaxReader(); });
         com::ScopedClassOverride no4(xml::kClsidSaxXmlReader40, nullptr);
         Try("reader", [] { CreateSaxReader(); });  // no fallback to 3.0
     }},
    {"newparser4",
     [] {
         // Two requests with true, then one with false, each printed as 0 or 1.
         std::printf("new parser %d\n", HasNewParser(CreateDomDocument(true)));
         std::printf("new parser %d\n", HasNewParser(CreateDomDocument(true)));
         std::printf("new parser %d\n", HasNewParser(CreateDomDocument(false)));
     }},
    {"newparser3",
     [] {
         // The 4.0 document class is removed, yet the new parser is still requested.
         com::ScopedClassOverride no4(xml::kClsidFreeThreadedDomDocument40, nullptr);
         std::printf("new parser %d\n", HasNewParser(CreateDomDocument(true)));
     }},
};

}  // namespace

// The listener is added before the scenario so that messages published during it are printed. A
// missing or unknown scenario name returns 2 without running anything.
int main(int argc, char** argv) {
    g_self = platform::ToUtf16(argv[0]);
    System::AddMessageListener(new PrintingListener);
    if (argc < 2 || !kScenarios.count(argv[1]))
        return 2;
    kScenarios.at(argv[1])();
    return 0;
}
