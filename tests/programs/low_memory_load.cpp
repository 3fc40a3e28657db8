// Test program: loads a large document while the address space is limited
// to a little more than the process already uses, so that the load runs out
// of memory part-way, and prints one line per attempt:
//
//   attempt N: <how it ended> heap +<KiB still allocated after it>
//
// then "small load: <items>" for a load after the limit is lifted. How a
// load ends: "core error: <text>", "out of memory" (System::
// OutOfMemoryException), "other exception: <what>" or "loaded". Under a
// sanitizer, which reserves terabytes of address space, it prints
// "skip: ..." and does nothing.
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "modules/system/Exception.h"
#include "platform/com/MemoryStream.h"
#include "services/ECoreException.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlText.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define COREKIT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define COREKIT_SANITIZED 1
#endif
#endif

#ifndef COREKIT_SANITIZED
namespace {

XmlNamespace& Ns() {
    static XmlNamespace ns(u"lm", u"urn:corekit:test:low-memory");
    return ns;
}

class Item : public XmlObject {
    COREKIT_XML_CLASS(Item, XmlObject)
public:
    TXmlNonInheritableAttribute<std::int32_t> n;
    TXmlNonInheritableAttribute<WideString> label;
    XmlObjectList<XmlObject> content;
};

class Root : public XmlObject {
    COREKIT_XML_CLASS(Root, XmlObject)
public:
    XmlObjectList<XmlObject> items;
};

COREKIT_DESCRIBE_XML_ELEMENT(Item, Ns(), u"item") {
    c.Attribute(&Item::n, u"n");
    c.Attribute(&Item::label, u"label");
    c.TextChildren(&Item::content, Ns());
}
COREKIT_DESCRIBE_XML_ELEMENT(Root, Ns(), u"root") {
    c.Children(&Root::items, Ns(), {u"item"});
}

std::string Document(int items) {
    std::string text = "<root xmlns='urn:corekit:test:low-memory'>";
    for (int i = 0; i < items; ++i) {
        text += "<item n='" + std::to_string(i) + "' label='item number " + std::to_string(i) +
                "'>some text of the item</item>";
    }
    return text + "</root>";
}

// Bytes the C heap has handed out and not taken back.
long HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

// How a load of `bytes` ended.
std::string Load(const std::string& bytes, std::size_t* items) {
    try {
        SmartPtr<Root> root(new Root);
        const auto stream = platform::com::MemoryStream::Create(bytes);
        root->LoadFromStream(stream.Get(), nullptr, 0);
        if (items)
            *items = root->items.size();
        return "loaded";
    } catch (const ECoreException& error) {
        std::string text;
        for (char16_t c : error.GetMessageText())
            text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return "core error: " + text;
    } catch (const System::OutOfMemoryException&) {
        return "out of memory";
    } catch (const std::exception& error) {
        return std::string("other exception: ") + error.what();
    }
}

// The process's present size of address space in bytes.
long AddressSpace() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * 4096;
}

}  // namespace
#endif

int main() {
#ifdef COREKIT_SANITIZED
    std::printf("skip: a sanitizer reserves more address space than any limit leaves\n");
    return 0;
#else
    // The library, the parser and the classes are set up by a first load.
    Load(Document(10), nullptr);
    // About 40 MB of markup; loaded it needs several hundred MB.
    const std::string bytes = Document(600'000);

    struct rlimit saved {};
    getrlimit(RLIMIT_AS, &saved);
    const struct rlimit limited = {static_cast<rlim_t>(AddressSpace() + (96L << 20)),
                                   saved.rlim_max};
    if (setrlimit(RLIMIT_AS, &limited) != 0) {
        std::printf("skip: cannot limit the address space\n");
        return 0;
    }
    for (int attempt = 1; attempt <= 3; ++attempt) {
        malloc_trim(0);
        const long before = HeapInUse();
        const std::string result = Load(bytes, nullptr);
        malloc_trim(0);
        std::printf("attempt %d: %s heap %+ld KiB\n", attempt, result.c_str(),
                    (HeapInUse() - before) / 1024);
        std::fflush(stdout);
    }
    setrlimit(RLIMIT_AS, &saved);
    std::size_t items = 0;
    const std::string small = Load(Document(1000), &items);
    std::printf("small load: %s %zu\n", small.c_str(), items);
    return 0;
#endif
}
