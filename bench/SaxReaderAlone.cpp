/*
 * Drives the SAX reader with a handler that adds up the lengths, in UTF-16 code units, of the
 * names, URIs, attribute local names and values, and text it is given. The constructor creates the
 * reader, attaches the handler and turns on namespace prefixes, so Parse can be called again and
 * again. Nothing resets the sum, so Total adds up over every parse.
 */
#include "SaxReaderAlone.h"

#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/xml/ParserClasses.h"

using namespace platform::xml;
using platform::com::HResult;
using platform::com::S_OK;

class SaxReaderAlone::CountingHandler final : public platform::com::ComObject<ISAXContentHandler> {
public:
    std::size_t total = 0;
    HResult putDocumentLocator(ISAXLocator*) override { return S_OK; }
    HResult startDocument() override { return S_OK; }
    HResult endDocument() override { return S_OK; }
    HResult startPrefixMapping(std::u16string_view p, std::u16string_view u) override {
        total += p.size() + u.size();
        return S_OK;
    }
    HResult endPrefixMapping(std::u16string_view) override { return S_OK; }
    HResult startElement(std::u16string_view uri, std::u16string_view local,
                         std::u16string_view qname, ISAXAttributes* attributes) override {
        // For uri "u", local "b" and qname "a:b", the tag adds 1 + 1 + 3 = 5 before its
        // attributes.
        total += uri.size() + local.size() + qname.size();
        std::int32_t n = 0;
        attributes->getLength(&n);
        for (std::int32_t i = 0; i < n; ++i) {
            std::u16string_view u, l, q, v;
            // The qualified name is read but only the local name and value are summed, so
            // ns:a='xy' adds 1 + 2 = 3.
            attributes->getName(i, &u, &l, &q);
            attributes->getValue(i, &v);
            total += l.size() + v.size();
        }
        return S_OK;
    }
    HResult endElement(std::u16string_view uri, std::u16string_view local,
                       std::u16string_view) override {
        total += uri.size() + local.size();
        return S_OK;
    }
    HResult characters(std::u16string_view text) override {
        total += text.size();
        return S_OK;
    }
    HResult ignorableWhitespace(std::u16string_view) override { return S_OK; }
    HResult processingInstruction(std::u16string_view, std::u16string_view) override {
        return S_OK;
    }
    HResult skippedEntity(std::u16string_view) override { return S_OK; }
};

SaxReaderAlone::SaxReaderAlone() : handler_(new CountingHandler) {
    platform::com::CreateInstance(kClsidSaxXmlReader40, reader_);
    reader_->putContentHandler(handler_.Get());
    // Set the same way SaxReplay::Record sets it, so both benches get the same callbacks.
    reader_->putFeature(kFeatureNamespacePrefixes, true);
}

SaxReaderAlone::~SaxReaderAlone() = default;

bool SaxReaderAlone::Parse(platform::com::IStream* stream) {
    // Only S_OK counts as success; any other result returns false.
    return reader_->parse(stream) == S_OK;
}

std::size_t SaxReaderAlone::Total() const {
    return handler_->total;
}
