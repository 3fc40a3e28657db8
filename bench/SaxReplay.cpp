/*
 * Records one parse as a flat list of events and replays them into any content handler. Record
 * attaches a Recorder to a new reader, and the Recorder appends one Event per callback. Each
 * string is copied by Keep into the shared texts_ buffer and stored as a Span (offset, length).
 * Each start tag's attributes are copied into a new attribute list kept in attributes_ by index.
 * Replay walks events_ in order and turns Spans back into views with Text. Record clears all three
 * stores first, so each recording replaces the last one.
 */
#include "SaxReplay.h"

#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/xml/ParserClasses.h"

using namespace platform::xml;
using platform::com::ComPtr;
using platform::com::HResult;
using platform::com::S_OK;

class SaxReplay::Recorder final : public platform::com::ComObject<ISAXContentHandler> {
public:
    explicit Recorder(SaxReplay& into) : into_(into) {}

    HResult putDocumentLocator(ISAXLocator*) override { return S_OK; }
    HResult startDocument() override { return S_OK; }
    HResult endDocument() override { return S_OK; }
    HResult startPrefixMapping(std::u16string_view prefix, std::u16string_view uri) override {
        // Event fields that a kind does not use stay as empty Spans {0, 0}.
        into_.events_.push_back({Kind::kStartPrefix, into_.Keep(prefix), into_.Keep(uri), {}});
        return S_OK;
    }
    HResult endPrefixMapping(std::u16string_view prefix) override {
        into_.events_.push_back({Kind::kEndPrefix, into_.Keep(prefix), {}, {}});
        return S_OK;
    }
    HResult startElement(std::u16string_view uri, std::u16string_view local,
                         std::u16string_view qname, ISAXAttributes* attributes) override {
        // The attributes are copied into a new IMXAttributes, and its ISAXAttributes side is what
        // Replay passes on. If either object cannot be made, the parse stops with E_FAIL.
        ComPtr<IMXAttributes> copy;
        ComPtr<ISAXAttributes> list;
        if (platform::com::Failed(platform::com::CreateInstance(kClsidSaxAttributes40, copy)) ||
            !copy || platform::com::Failed(copy.As(list)))
            return platform::com::E_FAIL;
        std::int32_t count = 0;
        attributes->getLength(&count);
        for (std::int32_t i = 0; i < count; ++i) {
            std::u16string_view u, l, q, type, value;
            attributes->getName(i, &u, &l, &q);
            attributes->getType(i, &type);
            attributes->getValue(i, &value);
            if (platform::com::Failed(copy->addAttribute(u, l, q, type, value)))
                return platform::com::E_FAIL;
        }
        into_.attributes_.push_back(list);
        // The index is taken after the push, so the first start tag gets 0 and the third gets 2.
        into_.events_.push_back({Kind::kStart, into_.Keep(uri), into_.Keep(local),
                                 into_.Keep(qname),
                                 static_cast<std::int32_t>(into_.attributes_.size() - 1)});
        return S_OK;
    }
    HResult endElement(std::u16string_view uri, std::u16string_view local,
                       std::u16string_view qname) override {
        into_.events_.push_back(
            {Kind::kEnd, into_.Keep(uri), into_.Keep(local), into_.Keep(qname)});
        return S_OK;
    }
    HResult characters(std::u16string_view text) override {
        into_.events_.push_back({Kind::kText, into_.Keep(text), {}, {}});
        return S_OK;
    }
    HResult ignorableWhitespace(std::u16string_view) override { return S_OK; }
    HResult processingInstruction(std::u16string_view, std::u16string_view) override {
        return S_OK;
    }
    HResult skippedEntity(std::u16string_view) override { return S_OK; }

private:
    SaxReplay& into_;
};

SaxReplay::SaxReplay() = default;
SaxReplay::~SaxReplay() = default;

// Offsets are stored rather than views because appending can reallocate texts_ and would leave
// earlier views dangling. Keeping "ab" and then "cde" gives {0,2} and then {2,3}.
SaxReplay::Span SaxReplay::Keep(std::u16string_view text) {
    const Span span{static_cast<std::uint32_t>(texts_.size()),
                    static_cast<std::uint32_t>(text.size())};
    texts_.append(text);
    return span;
}

bool SaxReplay::Record(platform::com::IStream* stream) {
    texts_.clear();
    events_.clear();
    attributes_.clear();
    ComPtr<ISAXXMLReader> reader;
    if (platform::com::Failed(platform::com::CreateInstance(kClsidSaxXmlReader40, reader)) ||
        !reader)
        return false;
    const ComPtr<Recorder> recorder(new Recorder(*this));
    reader->putFeature(kFeatureNamespacePrefixes, true);
    reader->putContentHandler(recorder.Get());
    // When the parse fails, the events recorded before the failure stay in place.
    return reader->parse(stream) == S_OK;
}

bool SaxReplay::Replay(ISAXContentHandler* handler) const {
    // The recording holds no document start or end events, so Replay adds them around the loop.
    if (handler->startDocument() != S_OK)
        return false;
    for (const Event& event : events_) {
        HResult result = S_OK;
        switch (event.kind) {
            case Kind::kStart:
                result =
                    handler->startElement(Text(event.first), Text(event.second), Text(event.third),
                                          attributes_[event.attributes].Get());
                break;
            case Kind::kEnd:
                result =
                    handler->endElement(Text(event.first), Text(event.second), Text(event.third));
                break;
            case Kind::kText:
                result = handler->characters(Text(event.first));
                break;
            case Kind::kStartPrefix:
                result = handler->startPrefixMapping(Text(event.first), Text(event.second));
                break;
            case Kind::kEndPrefix:
                result = handler->endPrefixMapping(Text(event.first));
                break;
        }
        // Stops at the first result other than S_OK, and endDocument is then never sent.
        if (result != S_OK)
            return false;
    }
    return handler->endDocument() == S_OK;
}
