/*
 * Forwards the SAX events of one element and everything inside it to a writer whose output is a
 * DOM document. The first StartElement builds the writer, the document and the content handler,
 * and starts the document. depth_ counts open start tags, and the end tag that brings it back to
 * zero ends the document. Every forwarded call passes through Check, so a failing code becomes a
 * thrown ComError and only success codes are returned. Any event that arrives before the first
 * StartElement raises E_POINTER through Handler.
 */
#include "xml/model/XmlAnyElement.h"

#include "platform/com/ComError.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/XmlNamespace.h"

using platform::com::ComError;
using platform::com::HResult;

COREKIT_DESCRIBE_XML_CLASS(XmlAnyElement, XmlNamespace::Any(), u"", /*passThrough*/ false) {}

namespace {

// Throws the COM error of a failed call to the named interface.
HResult Check(HResult code, const char16_t* interfaceName) {
    if (platform::com::Failed(code)) {
        const ComError plain(code);
        // The message puts the interface name before the error's own text, for example "IMXWriter:
        // " followed by that text.
        throw ComError(code, std::u16string(interfaceName) + u": " + plain.ErrorMessage());
    }
    return code;
}

}  // namespace

XmlAnyElement::~XmlAnyElement() {
    capturedDocument_ = nullptr;
    captureHandler_ = nullptr;
    captureLexicalHandler_ = nullptr;
}

void XmlAnyElement::SetUpCapture() {
    platform::com::ComPtr<platform::xml::IMXWriter> writer = CreateXmlWriter();
    platform::com::ComPtr<platform::xml::ISAXContentHandler> handler;
    Check(writer.As(handler), u"ISAXContentHandler");
    platform::com::ComPtr<platform::xml::IXMLDOMDocument> document = CreateDomDocument(true);
    platform::com::ComPtr<platform::xml::IXMLDOMDocument2> document2;
    Check(document.As(document2), u"IXMLDOMDocument2");
    // The writer's output is the document, so each event written to the handler builds the DOM.
    Check(writer->putOutput(document2.Get()), u"IMXWriter");
    // The members are assigned only after the three earlier calls succeed, so a failure there
    // leaves captureHandler_ null.
    captureHandler_ = handler;
    capturedDocument_ = document2;
    Check(captureHandler_->startDocument(), u"ISAXContentHandler");
}

platform::xml::ISAXContentHandler& XmlAnyElement::Handler() const {
    if (!captureHandler_)
        throw ComError(platform::com::E_POINTER);
    return *captureHandler_;
}

// Asked for on the first comment or CDATA section: most captured elements
// have none.
platform::xml::ISAXLexicalHandler& XmlAnyElement::LexicalHandler() {
    // The lexical interface is queried from the content handler once and then kept for later
    // comments and CDATA sections.
    if (!captureLexicalHandler_)
        Check(platform::com::QueryInterfaceTo(&Handler(), captureLexicalHandler_),
              u"ISAXLexicalHandler");
    return *captureLexicalHandler_;
}

HResult XmlAnyElement::StartElement(std::u16string_view namespaceUri, std::u16string_view localName,
                                    std::u16string_view qualifiedName,
                                    platform::xml::ISAXAttributes* attributes) {
    ++depth_;
    // Only the outermost start tag sets up the capture and records the names; nested start tags
    // find the handler already set.
    if (!captureHandler_) {
        SetUpCapture();
        capturedNamespaceUri_ = namespaceUri;
        capturedLocalName_ = localName;
    }
    return Check(Handler().startElement(namespaceUri, localName, qualifiedName, attributes),
                 u"ISAXContentHandler");
}

HResult XmlAnyElement::EndElement(std::u16string_view namespaceUri, std::u16string_view localName,
                                  std::u16string_view qualifiedName) {
    --depth_;
    const HResult result =
        Check(Handler().endElement(namespaceUri, localName, qualifiedName), u"ISAXContentHandler");
    // For <a><b/></a> the depth goes 1, 2, 1, 0, and only a's end tag ends the document. In that
    // case endDocument's code is returned instead of endElement's.
    if (depth_ == 0)
        return Check(Handler().endDocument(), u"ISAXContentHandler");
    return result;
}

HResult XmlAnyElement::Characters(std::u16string_view text) {
    return Check(Handler().characters(text), u"ISAXContentHandler");
}

HResult XmlAnyElement::IgnorableWhitespace(std::u16string_view text) {
    return Check(Handler().ignorableWhitespace(text), u"ISAXContentHandler");
}

HResult XmlAnyElement::ProcessingInstruction(std::u16string_view target, std::u16string_view data) {
    return Check(Handler().processingInstruction(target, data), u"ISAXContentHandler");
}

HResult XmlAnyElement::SkippedEntity(std::u16string_view name) {
    return Check(Handler().skippedEntity(name), u"ISAXContentHandler");
}

HResult XmlAnyElement::StartPrefixMapping(std::u16string_view prefix, std::u16string_view uri) {
    return Check(Handler().startPrefixMapping(prefix, uri), u"ISAXContentHandler");
}

HResult XmlAnyElement::EndPrefixMapping(std::u16string_view prefix) {
    return Check(Handler().endPrefixMapping(prefix), u"ISAXContentHandler");
}

HResult XmlAnyElement::Comment(std::u16string_view text) {
    return Check(LexicalHandler().comment(text), u"ISAXLexicalHandler");
}

HResult XmlAnyElement::StartCData() {
    return Check(LexicalHandler().startCDATA(), u"ISAXLexicalHandler");
}

HResult XmlAnyElement::EndCData() {
    return Check(LexicalHandler().endCDATA(), u"ISAXLexicalHandler");
}
