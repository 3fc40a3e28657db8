// SAXContentHandler: turns the reader's events into a tree of XmlObjects
// below an existing root object.
//
// The root receives the document element, which must have the local name
// (and, when it carries one, the namespace) of the root's element type.
// Every other element is made by the element descriptions of its parent's
// class, and its attributes are bound to the members they describe;
// character data goes to text objects made for the local name "text()", so
// mixed content keeps its order. An element that no description takes but a
// wildcard is captured whole by an XmlAnyElement; one that nothing takes is
// skipped with its content, or, with `transparentUnknown`, its known
// descendants go to the nearest known ancestor. Namespace declarations are
// recorded on the root.
//
// As the reader's lexical handler too, it keeps comments, processing
// instructions and CDATA sections: inside an element, comment and
// processing instruction objects are made for the local names "comment()"
// and "processing-instruction()" the way text objects are made, and each
// CDATA section becomes a text run of its own, marked as one when it is an
// XmlText; outside the document element they go, with the document type
// declaration, to the root's XmlDocumentNodes, which also records the
// prefix the document element was written with. What an element or the
// root cannot keep is dropped with one warning per element (and one for
// the outside of the document element). Captured elements capture them.
//
// No exception leaves a callback: a failure is recorded in the error handler
// (the message of a System::Exception) and returned as E_FAIL, which stops
// the parse. With a validator and "Enable Validation" on, each attribute is
// checked against the schema as it is bound; with "Validate Values" on as
// well, every start tag of the document goes through the validator's
// start-tag checks, captured and skipped elements included.
#pragma once

#include <deque>
#include <string>
#include <unordered_set>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "platform/com/ComObject.h"
#include "platform/xml/SaxInterfaces.h"
#include "services/SourcePosition.h"

class XSchemaValidator;
class XmlObject;

class COREKIT_API SAXContentHandler final
    : public platform::com::ComObject<platform::xml::ISAXContentHandler,
                                      platform::xml::ISAXLexicalHandler> {
public:
    // `errorHandler` must outlive the parse; the root and the validator too.
    SAXContentHandler(XmlObject* root, System::String documentName,
                      platform::xml::ISAXErrorHandler* errorHandler, XSchemaValidator* validator,
                      bool transparentUnknown);

    platform::com::HResult putDocumentLocator(platform::xml::ISAXLocator* locator) override;
    platform::com::HResult startDocument() override;
    platform::com::HResult endDocument() override;
    platform::com::HResult startPrefixMapping(std::u16string_view prefix,
                                              std::u16string_view uri) override;
    platform::com::HResult endPrefixMapping(std::u16string_view prefix) override;
    platform::com::HResult startElement(std::u16string_view uri, std::u16string_view localName,
                                        std::u16string_view qName,
                                        platform::xml::ISAXAttributes* attributes) override;
    platform::com::HResult endElement(std::u16string_view uri, std::u16string_view localName,
                                      std::u16string_view qName) override;
    platform::com::HResult characters(std::u16string_view text) override;
    platform::com::HResult ignorableWhitespace(std::u16string_view text) override;
    platform::com::HResult processingInstruction(std::u16string_view target,
                                                 std::u16string_view data) override;
    platform::com::HResult skippedEntity(std::u16string_view name) override;

    platform::com::HResult startDTD(std::u16string_view name, std::u16string_view publicId,
                                    std::u16string_view systemId) override;
    platform::com::HResult internalSubset(std::u16string_view text) override;
    platform::com::HResult endDTD() override;
    platform::com::HResult startCDATA() override;
    platform::com::HResult endCDATA() override;
    platform::com::HResult comment(std::u16string_view text) override;

private:
    ~SAXContentHandler() override = default;

    // Runs one callback's work; any exception becomes E_FAIL.
    template <class Work>
    platform::com::HResult Guard(Work&& work);

    // The last entry of the element stack, or, for a null entry with
    // `transparentUnknown`, the nearest known ancestor.
    XmlObject* Top() const;
    // The last entry of the element stack when it is an any element.
    class XmlAnyElement* TopAnyElement() const;
    SourcePosition CurrentPosition() const;

    void StartElement(std::u16string_view uri, std::u16string_view localName,
                      std::u16string_view qName, platform::xml::ISAXAttributes* attributes);
    void StartRoot(std::u16string_view uri, std::u16string_view localName,
                   std::u16string_view qName, platform::xml::ISAXAttributes* attributes);
    void Characters(std::u16string_view text);
    void EndElement(std::u16string_view uri, std::u16string_view localName,
                    std::u16string_view qName);
    void Push(XmlObject* entry);
    void Comment(std::u16string_view text);
    void ProcessingInstruction(std::u16string_view target, std::u16string_view data);
    void StartCData();
    void EndCData();
    // Outside the document element: the root's nodes, or null (after one
    // warning naming `what`) when the root keeps none.
    class XmlDocumentNodes* OutsideNodes(const char16_t* what);
    // The object for a comment or processing instruction inside `element`,
    // made for `localName`; null (after one warning per element naming
    // `what`) when the element's class keeps none.
    XmlObject* CreateNodeObject(XmlObject* element, const char16_t* localName,
                                const char16_t* what);
    void AddTextSize(std::size_t units);

    std::deque<XmlObject*> elements_;
    XmlObject* root_;
    bool rootSeen_ = false;
    platform::xml::ISAXErrorHandler* errorHandler_;
    platform::com::ComPtr<platform::xml::ISAXLocator> locator_;
    XmlObject* currentText_ = nullptr;
    System::String documentName_;
    XSchemaValidator* validator_;
    // "Validate Values" (with "Enable Validation") when the load started:
    // the validator sees every start and end tag.
    bool checkStartTags_;
    bool transparentUnknown_;
    std::deque<XmlObject*> ancestors_;
    // The elements whose class keeps no comments or processing
    // instructions and that were told so, and whether the root was told so
    // for the outside of the document element.
    std::unordered_set<const XmlObject*> warnedElements_;
    bool warnedOutside_ = false;
};
