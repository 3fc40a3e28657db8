// The SAX reader with a content handler that only reads what it is given:
// every name, URI, attribute value and text run, as views. What a load
// costs on top of this is the object model's share.
#pragma once

#include <cstddef>

#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/xml/SaxInterfaces.h"

class SaxReaderAlone {
public:
    SaxReaderAlone();
    ~SaxReaderAlone();

    // Parses from the stream's current position; false when the parse failed.
    bool Parse(platform::com::IStream* stream);
    // The units read so far, to keep the reads from being optimised away.
    std::size_t Total() const;

private:
    class CountingHandler;
    platform::com::ComPtr<platform::xml::ISAXXMLReader> reader_;
    platform::com::ComPtr<CountingHandler> handler_;
};
