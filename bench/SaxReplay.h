// A document's SAX events, recorded once from the reader and replayed into
// any content handler: a load's work without the reader. Replayed into a
// root's content handler, followed by the attach walk, it is the object
// model's share of a load (the content handler, making and binding the
// objects, attaching them), measured on its own.
//
//     SaxReplay events;
//     events.Record(stream);                 // one parse
//     ComPtr<ISAXContentHandler> handler = ...;
//     events.Replay(handler.Get());          // as often as needed
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/xml/SaxInterfaces.h"

class SaxReplay {
public:
    SaxReplay();
    ~SaxReplay();

    // Records the document from the stream's current position (the reader
    // set up as a load sets it up); false when the parse failed.
    bool Record(platform::com::IStream* stream);
    // Sends every recorded event, in order, between startDocument and
    // endDocument; false at the first event the handler fails.
    bool Replay(platform::xml::ISAXContentHandler* handler) const;

private:
    class Recorder;

    enum class Kind : std::uint8_t { kStart, kEnd, kText, kStartPrefix, kEndPrefix };
    // A run of `texts_`.
    struct Span {
        std::uint32_t at = 0;
        std::uint32_t length = 0;
    };
    struct Event {
        Kind kind;
        Span first, second, third;     // URI, local name, qualified name; prefix, URI; text
        std::int32_t attributes = -1;  // index into `attributes_` (start tags)
    };

    Span Keep(std::u16string_view text);
    std::u16string_view Text(Span span) const { return {texts_.data() + span.at, span.length}; }

    std::u16string texts_;
    std::vector<Event> events_;
    std::vector<platform::com::ComPtr<platform::xml::ISAXAttributes>> attributes_;
};
