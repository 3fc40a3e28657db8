// Helpers of the parser component tests: handlers that record SAX events as
// readable lines, and a temporary folder.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Utf8.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/xml/ParserClasses.h"
#include "platform/xml/SaxInterfaces.h"

namespace xmltest {

using platform::ToUtf8;
using platform::com::ComPtr;
using platform::com::HResult;
using platform::com::S_OK;
using namespace platform::xml;

// Converts handler arguments to UTF-8, so recorded lines compare against ordinary string literals.
inline std::string U8(std::u16string_view text) {
    return ToUtf8(text);
}

// Records every event as one line; positions are appended when `positions`.
// Lexical events are recorded too when the handler is also given to the
// reader as its lexical handler.
class RecordingHandler final
    : public platform::com::ComObject<ISAXContentHandler, ISAXLexicalHandler> {
public:
    // Recorded lines in call order. putDocumentLocator adds none, so it does not shift the indices
    // that failAt refers to.
    std::vector<std::string> events;
    bool positions = false;
    // The event (0-based count of recorded events) that fails, and how.
    int failAt = -1;
    // Returned instead of S_OK by the event whose index equals failAt; the default failAt of -1
    // never matches.
    HResult failure = platform::com::E_FAIL;
    // Holds the locator the reader supplies, so Record can read the current position while an
    // event is being delivered.
    ComPtr<ISAXLocator> locator;

    HResult putDocumentLocator(ISAXLocator* l) override {
        locator = l;
        return S_OK;
    }
    HResult startDocument() override { return Record("startDocument"); }
    HResult endDocument() override { return Record("endDocument"); }
    HResult startPrefixMapping(std::u16string_view prefix, std::u16string_view uri) override {
        return Record("startPrefix " + U8(prefix) + "=" + U8(uri));
    }
    HResult endPrefixMapping(std::u16string_view prefix) override {
        return Record("endPrefix " + U8(prefix));
    }
    HResult startElement(std::u16string_view uri, std::u16string_view local,
                         std::u16string_view qname, ISAXAttributes* attributes) override {
        // Builds lines such as "start {uri}local qname", followed by one "[{uri}local
        // qname=value]" group per attribute in index order.
        std::string line = "start {" + U8(uri) + "}" + U8(local) + " " + U8(qname);
        std::int32_t n = 0;
        attributes->getLength(&n);
        for (std::int32_t i = 0; i < n; ++i) {
            std::u16string_view u, l, q, v;
            attributes->getName(i, &u, &l, &q);
            attributes->getValue(i, &v);
            line += " [{" + U8(u) + "}" + U8(l) + " " + U8(q) + "=" + U8(v) + "]";
        }
        return Record(line);
    }
    HResult endElement(std::u16string_view uri, std::u16string_view local,
                       std::u16string_view qname) override {
        return Record("end {" + U8(uri) + "}" + U8(local) + " " + U8(qname));
    }
    HResult characters(std::u16string_view text) override { return Record("text " + U8(text)); }
    HResult ignorableWhitespace(std::u16string_view text) override {
        return Record("whitespace " + U8(text));
    }
    HResult processingInstruction(std::u16string_view target, std::u16string_view data) override {
        return Record("pi " + U8(target) + " " + U8(data));
    }
    HResult skippedEntity(std::u16string_view name) override {
        return Record("skipped " + U8(name));
    }
    HResult startDTD(std::u16string_view name, std::u16string_view publicId,
                     std::u16string_view systemId) override {
        return Record("startDTD " + U8(name) + " [" + U8(publicId) + "] [" + U8(systemId) + "]");
    }
    HResult internalSubset(std::u16string_view text) override {
        return Record("subset " + U8(text));
    }
    HResult endDTD() override { return Record("endDTD"); }
    HResult startCDATA() override { return Record("startCDATA"); }
    HResult endCDATA() override { return Record("endCDATA"); }
    HResult comment(std::u16string_view text) override { return Record("comment " + U8(text)); }

private:
    // Appends " @line:column" only when positions is set and a locator has been supplied, then
    // stores the line.
    HResult Record(std::string line) {
        if (positions && locator) {
            std::int32_t l = 0, c = 0;
            locator->getLineNumber(&l);
            locator->getColumnNumber(&c);
            line += " @" + std::to_string(l) + ":" + std::to_string(c);
        }
        events.push_back(std::move(line));
        // Size minus one is the index of the line just stored, so failAt 0 fails the first
        // recorded event and failAt 2 the third.
        if (static_cast<int>(events.size()) - 1 == failAt)
            return failure;
        return S_OK;
    }
};

// One error-handler report. Line and column stay 0 when the reader passes no locator.
struct Diagnostic {
    std::string kind;  // "error", "fatal", "warning"
    std::string message;
    int line = 0;
    int column = 0;
    HResult code = S_OK;
};

class RecordingErrors final : public platform::com::ComObject<ISAXErrorHandler> {
public:
    std::vector<Diagnostic> reports;

    HResult error(ISAXLocator* l, std::u16string_view m, HResult c) override {
        return Record("error", l, m, c);
    }
    HResult fatalError(ISAXLocator* l, std::u16string_view m, HResult c) override {
        return Record("fatal", l, m, c);
    }
    HResult ignorableWarning(ISAXLocator* l, std::u16string_view m, HResult c) override {
        return Record("warning", l, m, c);
    }

    // Returns the first fatal report, or null. The pointer refers into reports and becomes invalid
    // once reports grows.
    const Diagnostic* Fatal() const {
        for (const auto& d : reports) {
            if (d.kind == "fatal")
                return &d;
        }
        return nullptr;
    }

private:
    // Always answers S_OK, so the recorder itself never turns a report into a failure. The
    // position is read at the moment of the call.
    HResult Record(const char* kind, ISAXLocator* l, std::u16string_view m, HResult c) {
        Diagnostic d{kind, U8(m), 0, 0, c};
        if (l) {
            std::int32_t line = 0, column = 0;
            l->getLineNumber(&line);
            l->getColumnNumber(&column);
            d.line = line;
            d.column = column;
        }
        reports.push_back(std::move(d));
        return S_OK;
    }
};

// Returns null instead of a failing HResult, so a test can check creation with a single null test.
template <class T>
ComPtr<T> Create(const platform::com::Guid& clsid) {
    ComPtr<T> object;
    const HResult hr = platform::com::CreateInstance(clsid, object);
    if (platform::com::Failed(hr))
        return nullptr;
    return object;
}

// A reader with recording handlers attached.
struct ReaderRig {
    // Members are initialized in declaration order, so reader exists before the constructor
    // attaches the handlers.
    ComPtr<ISAXXMLReader> reader = Create<ISAXXMLReader>(kClsidSaxXmlReader40);
    ComPtr<RecordingHandler> content{new RecordingHandler};
    ComPtr<RecordingErrors> errors{new RecordingErrors};

    explicit ReaderRig(bool lexical = false) {
        reader->putContentHandler(content.Get());
        reader->putErrorHandler(errors.Get());
        // The content recorder doubles as the lexical handler, so DTD, CDATA and comment lines
        // land in the same events list, interleaved with content events.
        if (lexical)
            reader->putLexicalHandler(content.Get());
    }
};

// A folder below the system temporary folder, removed with its contents.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so pattern must be
        // a writable buffer; path_ takes a copy of the returned name.
        std::string pattern = (std::filesystem::temp_directory_path() / "corekit-xml-XXXXXX");
        path_ = mkdtemp(pattern.data());
    }
    // remove_all deletes the folder and every file written into it.
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        const auto file = path_ / name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `bytes` compressed by the gzip program, as an .svgz file holds them.
inline std::string Gzip(const std::string& bytes) {
    TempDir dir;
    const auto file = dir.Write("data", bytes);
    // -n leaves out the file name and timestamp, so the output depends only on the bytes, and -f
    // forces compression. gzip replaces data with data.gz in the same folder.
    const std::string command = "gzip -n -f '" + file.string() + "'";
    // A failing command gives an empty string. The folder is removed when dir goes out of scope,
    // after the result has been read.
    if (std::system(command.c_str()) != 0)
        return {};
    return ReadFile(file.string() + ".gz");
}

}  // namespace xmltest
