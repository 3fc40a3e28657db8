/*
 * Builds a tree of XmlObjects under an existing root from the reader's content and lexical events.
 * Each public callback hands its work to a private method through Guard, so an exception turns
 * into an E_FAIL result. `elements_` holds one entry per open element: the object made for it, a
 * null entry for a skipped element, or the same captured XmlAnyElement again for each nested
 * element. With `transparentUnknown`, `ancestors_` holds only the non-null entries, so Top() can
 * fall back to the nearest known ancestor. `currentText_` is the text object that character data
 * is appended to; starting or ending an element, a comment, a processing instruction or a CDATA
 * boundary clears it, so each run becomes an object of its own and document order is kept.
 */
#include "xml/io/SAXContentHandler.h"

#include <new>
#include <utility>

#include "modules/system/Exception.h"
#include "modules/system/String.h"
#include "services/CoreError.h"
#include "services/Logger.h"
#include "xml/io/LoaderSettings.h"
#include "xml/model/BindAttributes.h"
#include "xml/model/ObjectTypeInfo.h"
#include "xml/model/XmlAnyElement.h"
#include "xml/model/XmlComment.h"
#include "xml/model/XmlDocumentNodes.h"
#include "xml/model/XmlElementAttributeTypeInfo.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlObject.h"
#include "xml/model/XmlProcessingInstruction.h"
#include "xml/model/XmlText.h"
#include "xml/model/XmlTextAttributeTypeInfo.h"
#include "xml/schema/XSchemaValidator.h"

using platform::com::E_FAIL;
using platform::com::E_OUTOFMEMORY;
using platform::com::HResult;
using platform::com::S_OK;
using platform::xml::ISAXAttributes;

namespace {

// Logs from inside a callback's failure path: a listener that throws even
// on logging's fallback text must not carry an exception into the reader.
void WarnQuietly(const char16_t* text) noexcept {
    // The catch-all matters because the function is noexcept: an exception escaping it would call
    // std::terminate instead of reaching the caller.
    try {
        LogWarning(text);
    } catch (...) {
    }
}

// Compares the address of the exact type description rather than casting, so only objects whose
// type info is XmlAnyElement's own count; null gives false.
bool IsAnyElement(const XmlObject* object) {
    return object && &object->GetTypeInfo() == &XmlAnyElement::ClassTypeInfo();
}

// Reads the setting on each call, unlike `checkStartTags_`, which is fixed when the handler is
// built.
bool ValidationOn(const XSchemaValidator* validator) {
    return validator && LoaderSettings::ValidationEnabled();
}

// The child for a start tag inside `parent`: the first element description
// of the parent's class that makes one, the wildcard (the last one met)
// only when none did.
XmlObject* CreateChildElement(const XmlElementTypeInfo& parentType, XmlObject* parent,
                              XmlObject* root, std::u16string_view namespaceUri,
                              std::u16string_view localName, std::u16string_view qualifiedName,
                              ISAXAttributes* attributes, XSchemaValidator* validator,
                              const SourcePosition& position) {
    // The element is checked against its parent's type before any slot is tried, so it is checked
    // even when no slot takes it.
    if (ValidationOn(validator))
        validator->ValidateElement(&parentType, namespaceUri.data(), namespaceUri.size(),
                                   localName.data(), localName.size(), position);
    // A class with no child-element descriptions takes no children; the null result makes the
    // caller push a null entry.
    const AttributeTypeInfoList* slots = parent->GetTypeInfo().GetDescriptions(KindChildElement);
    if (!slots)
        return nullptr;
    const XmlElementAttributeTypeInfo* wildcard = nullptr;
    // Example: with slots [a, *, b] and local name "b", "a" is passed over by name, "*" is
    // remembered, and "b" is tried; if b declines, the wildcard is tried last.
    for (const auto& description : *slots) {
        const auto* slot = static_cast<const XmlElementAttributeTypeInfo*>(description.Get());
        if (slot->IsWildcard()) {
            wildcard = slot;
            continue;
        }
        // Most slots differ by the local name: passed over without the call.
        if (!System::SameText(slot->GetLocalName(), localName))
            continue;
        // A slot whose name matches may still return null; the search then goes on to the later
        // slots.
        if (XmlObject* child = slot->CreateChild(parent, root, namespaceUri, localName,
                                                 qualifiedName, attributes, validator, position))
            return child;
    }
    if (wildcard)
        return wildcard->CreateChild(parent, root, namespaceUri, localName, qualifiedName,
                                     attributes, validator, position);
    return nullptr;
}

// Appends character data to the current text object of `object`, making
// one first; the text object, or null when the element holds no text.
XmlObject* BindText(const XmlElementTypeInfo& elementType, XmlObject* object, XmlObject* textObject,
                    XmlObject* root, std::u16string_view text) {
    // The text object is requested like a child element in the element's own namespace, with no
    // attributes, validator or position, so it is never validated.
    if (!textObject) {
        textObject = CreateChildElement(elementType, object, root, elementType.GetNamespaceUri(),
                                        kTextObjectName, {}, nullptr, nullptr, SourcePosition());
        if (!textObject)
            return nullptr;
    }
    const AttributeTypeInfoList* texts = textObject->GetTypeInfo().GetDescriptions(KindText);
    // Nothing keeps `currentText_` here, so the warning is logged again for every chunk of text.
    if (!texts || texts->empty()) {
        LogWarning(u"Text element not handled");
        return textObject;
    }
    // Only the first text description of the text object's class receives the data.
    static_cast<const XmlTextAttributeTypeInfo*>(texts->front().Get())
        ->AppendText(textObject, root, text);
    return textObject;
}

}  // namespace

// `checkStartTags_` takes its value from the settings once, here, so a settings change during a
// load does not affect it.
SAXContentHandler::SAXContentHandler(XmlObject* root, System::String documentName,
                                     platform::xml::ISAXErrorHandler* errorHandler,
                                     XSchemaValidator* validator, bool transparentUnknown)
    : root_(root),
      errorHandler_(errorHandler),
      documentName_(std::move(documentName)),
      validator_(validator),
      checkStartTags_(validator && LoaderSettings::ValidationEnabled() &&
                      LoaderSettings::ValueValidationEnabled()),
      transparentUnknown_(transparentUnknown) {
    // The root is the bottom entry, so Top() returns it before the document element arrives.
    // StartRoot does not push, so the document element's end tag pops this entry and leaves the
    // stack empty.
    elements_.push_back(root);
    // Keeps the root as the fallback for content of skipped elements directly below the document
    // element.
    if (transparentUnknown_)
        ancestors_.push_back(root);
}

template <class Work>
HResult SAXContentHandler::Guard(Work&& work) {
    try {
        work();
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Said without making a text of our own; the handler's copy of it
        // is small enough to fit once the failed request has unwound.
        try {
            // Passes a literal without allocating anything of its own. A throw from the handler is
            // swallowed, so E_FAIL is still returned.
            if (errorHandler_)
                errorHandler_->error(locator_.Get(), u"Out of memory.", E_OUTOFMEMORY);
        } catch (...) {
        }
    } catch (const System::Exception& exception) {
        // The exception's message reaches the error handler with E_FAIL, and a warning follows.
        if (errorHandler_)
            errorHandler_->error(locator_.Get(), exception.GetMessageText(), E_FAIL);
        WarnQuietly(u"System::Exception occured, parsing will abort.");
    } catch (...) {
        WarnQuietly(u"Unknown exception occured, parsing will abort.");
    }
    // Reached only after a catch; the reader stops the parse on this result.
    return E_FAIL;
}

// Example: for stack [root, A, null] with ancestors [root, A], this returns A; without
// `transparentUnknown` it returns null, and the skipped element's content is dropped. An empty
// stack, once the document element has ended, also gives null.
XmlObject* SAXContentHandler::Top() const {
    if (elements_.empty())
        return nullptr;
    XmlObject* top = elements_.back();
    if (!top && transparentUnknown_ && !ancestors_.empty())
        return ancestors_.back();
    return top;
}

// Looks only at the raw last entry, with no ancestor fallback, so content of a null entry is never
// forwarded.
XmlAnyElement* SAXContentHandler::TopAnyElement() const {
    if (elements_.empty() || !IsAnyElement(elements_.back()))
        return nullptr;
    return static_cast<XmlAnyElement*>(elements_.back());
}

// Without a locator, the line and column are both 0.
SourcePosition SAXContentHandler::CurrentPosition() const {
    std::int32_t line = 0;
    std::int32_t column = 0;
    if (locator_) {
        locator_->getLineNumber(&line);
        locator_->getColumnNumber(&column);
    }
    return SourcePosition(documentName_, line, column);
}

// Null entries never enter `ancestors_`. A captured element pushed once per nested level is pushed
// there each time too, which keeps both stacks balanced with EndElement.
void SAXContentHandler::Push(XmlObject* entry) {
    elements_.push_back(entry);
    if (entry && transparentUnknown_)
        ancestors_.push_back(entry);
}

HResult SAXContentHandler::putDocumentLocator(platform::xml::ISAXLocator* locator) {
    // Kept as a ComPtr for the rest of the parse; CurrentPosition and the error handler calls read
    // it.
    locator_ = locator;
    return S_OK;
}

HResult SAXContentHandler::startDocument() {
    return S_OK;
}

HResult SAXContentHandler::endDocument() {
    return S_OK;
}

HResult SAXContentHandler::startElement(std::u16string_view uri, std::u16string_view localName,
                                        std::u16string_view qName, ISAXAttributes* attributes) {
    return Guard([&] { StartElement(uri, localName, qName, attributes); });
}

// The local name must match exactly. An empty namespace is accepted and replaced by the root
// type's namespace. Example: "<p:Doc>" bound to the root's namespace records the prefix "p", while
// "<Doc>" records an empty prefix.
void SAXContentHandler::StartRoot(std::u16string_view uri, std::u16string_view localName,
                                  std::u16string_view qName, ISAXAttributes* attributes) {
    const XmlElementTypeInfo& rootType = *root_->GetElementTypeInfo();
    if (localName != rootType.GetLocalName())
        RaiseCoreError(u"Invalid root element.");
    if (!uri.empty() && uri != rootType.GetNamespaceUri())
        RaiseCoreError(u"Invalid root element namespace.");
    if (uri.empty())
        uri = rootType.GetNamespaceUri();
    const SourcePosition position = CurrentPosition();
    root_->SetSourcePosition(position);
    // The root's start tag is checked here because StartElement returns before its own check.
    if (checkStartTags_)
        validator_->ValidateStartTag(uri, localName, qName, attributes, position);
    BindAttributes(rootType, root_, root_, uri, localName, qName, attributes, validator_, position);
    if (XmlDocumentNodes* nodes = root_->GetDocumentNodes()) {
        const std::size_t colon = qName.find(u':');
        nodes->documentElementPrefix = colon == std::u16string_view::npos
                                           ? std::u16string()
                                           : std::u16string(qName.substr(0, colon));
    }
    // Set last, so a rejected document element leaves it false.
    rootSeen_ = true;
}

void SAXContentHandler::StartElement(std::u16string_view uri, std::u16string_view localName,
                                     std::u16string_view qName, ISAXAttributes* attributes) {
    // Any start tag ends the current text run.
    currentText_ = nullptr;
    XmlObject* top = Top();
    if (!rootSeen_) {
        if (!top) {
            // An entry is still pushed so that the matching end tag has one to pop.
            Push(nullptr);
            return;
        }
        // The first start tag while the bottom entry is the root is the document element; it is
        // bound to the root instead of creating a child.
        if (top == root_) {
            StartRoot(uri, localName, qName, attributes);
            return;
        }
    }
    // Every element of the document, whatever becomes of it.
    if (checkStartTags_)
        validator_->ValidateStartTag(uri, localName, qName, attributes, CurrentPosition());
    if (!top) {
        Push(nullptr);
        return;
    }
    // Forwarded to the captured element, which is pushed again so the stack depth follows the
    // nesting; each end tag pops one copy.
    if (IsAnyElement(top)) {
        static_cast<XmlAnyElement*>(top)->StartElement(uri, localName, qName, attributes);
        Push(top);
        return;
    }
    const XmlElementTypeInfo& parentType = *top->GetElementTypeInfo();
    // A start tag without a namespace takes the parent type's namespace.
    if (uri.empty())
        uri = parentType.GetNamespaceUri();
    const SourcePosition position = CurrentPosition();
    XmlObject* child = CreateChildElement(parentType, top, root_, uri, localName, qName, attributes,
                                          validator_, position);
    if (child)
        child->SetSourcePosition(position);
    // A null child is pushed too: the element and its content are skipped, or, with
    // `transparentUnknown`, passed through to the nearest known ancestor.
    Push(child);
}

HResult SAXContentHandler::endElement(std::u16string_view uri, std::u16string_view localName,
                                      std::u16string_view qName) {
    return Guard([&] { EndElement(uri, localName, qName); });
}

void SAXContentHandler::EndElement(std::u16string_view uri, std::u16string_view localName,
                                   std::u16string_view qName) {
    // Ignores end tags once the stack is empty.
    if (elements_.empty())
        return;
    // The validator sees every end tag, including those of skipped and captured elements, to match
    // the start tags it saw.
    if (checkStartTags_)
        validator_->ValidateEndTag();
    if (XmlAnyElement* any = TopAnyElement())
        any->EndElement(uri, localName, qName);
    else
        currentText_ = nullptr;
    XmlObject* ended = elements_.back();
    elements_.pop_back();
    // Only a non-null entry that is also the last ancestor is popped from `ancestors_`; for the
    // root's own entry, this empties both stacks.
    if (transparentUnknown_ && ended && !ancestors_.empty() && ancestors_.back() == ended)
        ancestors_.pop_back();
}

HResult SAXContentHandler::characters(std::u16string_view text) {
    return Guard([&] { Characters(text); });
}

void SAXContentHandler::Characters(std::u16string_view text) {
    XmlObject* top = Top();
    // Text inside a skipped element with no known ancestor is dropped.
    if (!top)
        return;
    if (IsAnyElement(top)) {
        static_cast<XmlAnyElement*>(top)->Characters(text);
        return;
    }
    // The returned object is kept as `currentText_`, so chunks of one run all append to it.
    // Example: "a &amp; b" arriving as three calls yields one text object.
    currentText_ = BindText(*top->GetElementTypeInfo(), top, currentText_, root_, text);
}

HResult SAXContentHandler::ignorableWhitespace(std::u16string_view text) {
    return Guard([&] {
        // Ignorable whitespace is kept only by captured elements.
        if (XmlAnyElement* any = TopAnyElement())
            any->IgnorableWhitespace(text);
    });
}

HResult SAXContentHandler::processingInstruction(std::u16string_view target,
                                                 std::u16string_view data) {
    return Guard([&] { ProcessingInstruction(target, data); });
}

void SAXContentHandler::ProcessingInstruction(std::u16string_view target,
                                              std::u16string_view data) {
    // Before the document element or after it has ended, the node goes to the document nodes;
    // `rootSeen_` tells them which side it is on.
    if (!rootSeen_ || elements_.empty()) {
        if (XmlDocumentNodes* nodes = OutsideNodes(u"Processing instruction"))
            nodes->AddProcessingInstruction(rootSeen_, target, data);
        return;
    }
    if (XmlAnyElement* any = TopAnyElement()) {
        any->ProcessingInstruction(target, data);
        return;
    }
    XmlObject* top = Top();
    if (!top)
        return;
    XmlObject* made =
        CreateNodeObject(top, kProcessingInstructionObjectName, u"Processing instruction");
    if (auto* instruction = dynamic_cast<XmlProcessingInstruction*>(made)) {
        instruction->target = target;
        instruction->data = data;
        // Counts the target and data against the document size.
        AddTextSize(target.size() + data.size());
        // Ends the text run so that text after the instruction becomes a new object after it.
        currentText_ = nullptr;
    }
}

HResult SAXContentHandler::comment(std::u16string_view text) {
    return Guard([&] { Comment(text); });
}

void SAXContentHandler::Comment(std::u16string_view text) {
    // Outside the document element, the comment goes to the document nodes, as for processing
    // instructions.
    if (!rootSeen_ || elements_.empty()) {
        if (XmlDocumentNodes* nodes = OutsideNodes(u"Comment"))
            nodes->AddComment(rootSeen_, text);
        return;
    }
    XmlObject* top = Top();
    if (!top)
        return;
    if (IsAnyElement(top)) {
        static_cast<XmlAnyElement*>(top)->Comment(text);
        return;
    }
    if (auto* comment =
            dynamic_cast<XmlComment*>(CreateNodeObject(top, kCommentObjectName, u"Comment"))) {
        comment->text = text;
        AddTextSize(text.size());
        currentText_ = nullptr;
    }
}

// A CDATA section is a text run of its own: the characters inside start a
// new text object, which is marked as a section when it is an XmlText (an
// empty section still makes one).
HResult SAXContentHandler::startCDATA() {
    return Guard([&] { StartCData(); });
}

void SAXContentHandler::StartCData() {
    XmlObject* top = Top();
    // IsAnyElement treats a null top as false, so a section inside a skipped element just clears
    // the run.
    if (IsAnyElement(top))
        static_cast<XmlAnyElement*>(top)->StartCData();
    else
        currentText_ = nullptr;
}

HResult SAXContentHandler::endCDATA() {
    return Guard([&] { EndCData(); });
}

void SAXContentHandler::EndCData() {
    XmlObject* top = Top();
    if (!top)
        return;
    if (IsAnyElement(top)) {
        static_cast<XmlAnyElement*>(top)->EndCData();
        return;
    }
    // An empty section such as "<![CDATA[]]>" has no characters; an empty Characters call makes
    // its text object so the section is kept.
    if (!currentText_)
        Characters({});
    // Text objects of other classes are not marked.
    if (auto* run = dynamic_cast<XmlText*>(currentText_))
        run->cdataSection = true;
    // Ends the section's run so that the following text starts a new object.
    currentText_ = nullptr;
}

HResult SAXContentHandler::startDTD(std::u16string_view name, std::u16string_view publicId,
                                    std::u16string_view systemId) {
    return Guard([&] {
        // The declaration comes before the document element, so it always goes to the document
        // nodes.
        if (XmlDocumentNodes* nodes = OutsideNodes(u"Document type declaration"))
            nodes->SetDocumentType(name, publicId, systemId);
    });
}

HResult SAXContentHandler::internalSubset(std::u16string_view text) {
    return Guard([&] {
        XmlDocumentNodes* nodes = root_->GetDocumentNodes();
        // Without a recorded document type node, the internal subset is dropped silently.
        if (XmlDocumentNodes::Node* type = nodes ? nodes->FindDocumentType() : nullptr) {
            type->text.assign(text);
            type->hasInternalSubset = true;
        }
    });
}

HResult SAXContentHandler::endDTD() {
    return S_OK;
}

XmlDocumentNodes* SAXContentHandler::OutsideNodes(const char16_t* what) {
    XmlDocumentNodes* nodes = root_->GetDocumentNodes();
    // Warns once per handler, whichever node kind comes first.
    if (!nodes && !warnedOutside_) {
        warnedOutside_ = true;
        LogWarningAt(CurrentPosition(), u"%s outside the document element is not kept.", what);
    }
    return nodes;
}

XmlObject* SAXContentHandler::CreateNodeObject(XmlObject* element, const char16_t* localName,
                                               const char16_t* what) {
    const XmlElementTypeInfo& type = *element->GetElementTypeInfo();
    XmlObject* made = CreateChildElement(type, element, root_, type.GetNamespaceUri(), localName,
                                         {}, nullptr, nullptr, SourcePosition());
    // insert().second is true only the first time, so each element is warned about once.
    if (!made && warnedElements_.insert(element).second)
        LogWarningAt(CurrentPosition(), u"%s inside '%s' is not kept.", what, type.GetName());
    return made;
}

void SAXContentHandler::AddTextSize(std::size_t units) {
    // Units are UTF-16 code units, so the size is counted at two bytes each, for example 20 for a
    // ten-unit comment; sizes are counted only when a maximum is set.
    if (LoaderSettings::maxDocumentSize != 0)
        root_->AddDocumentSize(2 * static_cast<std::uint32_t>(units));
}

HResult SAXContentHandler::skippedEntity(std::u16string_view name) {
    return Guard([&] {
        // The reader never reads an external entity (nor one declared only
        // where it does not look): its reference leaves nothing in the
        // tree, captured content included, and a save drops it.
        if (!elements_.empty()) {
            LogWarningAt(CurrentPosition(), u"Entity '%s' is not read: its reference is not kept.",
                         QuotedForMessage(name));
        }
        if (XmlAnyElement* any = TopAnyElement())
            any->SkippedEntity(name);
    });
}

HResult SAXContentHandler::startPrefixMapping(std::u16string_view prefix, std::u16string_view uri) {
    return Guard([&] {
        // Prefix mappings are forwarded only to a captured element; elsewhere this handler drops
        // them.
        if (XmlAnyElement* any = TopAnyElement())
            any->StartPrefixMapping(prefix, uri);
    });
}

HResult SAXContentHandler::endPrefixMapping(std::u16string_view prefix) {
    return Guard([&] {
        if (XmlAnyElement* any = TopAnyElement())
            any->EndPrefixMapping(prefix);
    });
}
