// DefaultContentHandler: the content handler events, each accepted and
// ignored. A handler that cares about a few events derives from it and
// overrides those: ComObject<DefaultContentHandler> answers for
// ISAXContentHandler.
#pragma once

#include "modules/system/Export.h"
#include "platform/xml/SaxInterfaces.h"

namespace platform::xml {

class COREKIT_API DefaultContentHandler : public ISAXContentHandler {
public:
    using Base = ISAXContentHandler;
    static constexpr bool kImplementsBase = true;

    HResult putDocumentLocator(ISAXLocator*) override { return com::S_OK; }
    HResult startDocument() override { return com::S_OK; }
    HResult endDocument() override { return com::S_OK; }
    HResult startPrefixMapping(std::u16string_view, std::u16string_view) override {
        return com::S_OK;
    }
    HResult endPrefixMapping(std::u16string_view) override { return com::S_OK; }
    HResult startElement(std::u16string_view, std::u16string_view, std::u16string_view,
                         ISAXAttributes*) override {
        return com::S_OK;
    }
    HResult endElement(std::u16string_view, std::u16string_view, std::u16string_view) override {
        return com::S_OK;
    }
    HResult characters(std::u16string_view) override { return com::S_OK; }
    HResult ignorableWhitespace(std::u16string_view) override { return com::S_OK; }
    HResult processingInstruction(std::u16string_view, std::u16string_view) override {
        return com::S_OK;
    }
    HResult skippedEntity(std::u16string_view) override { return com::S_OK; }

protected:
    ~DefaultContentHandler() = default;
};

}  // namespace platform::xml
