#include "namespaces/drawing/SvgDocument.h"

#include "namespaces/drawing/SvgNamespace.h"
#include "namespaces/drawing/SvgStyle.h"
#include "services/CoreError.h"
#include "xml/io/LoaderSettings.h"
#include "xml/model/XmlElementTypeInfo.h"

COREKIT_DESCRIBE_XML_ELEMENT(SvgDocument, SvgNamespace(), u"svg") {
    c.Attribute(&SvgDocument::width, u"width");
    c.Attribute(&SvgDocument::height, u"height");
    c.Attribute(&SvgDocument::viewBox, u"viewBox");
}

namespace {

// Adds the text of each <style> element below `container` to `sheet`, in
// document order. Each is read on its own, so an unterminated comment or
// block in one does not swallow the next.
// The walk meets every element and text run of the document; the element
// name picks the few worth a cast.
void AddStyleElements(const SvgContainer& container, SvgStyleSheet& sheet) {
    for (const auto& child : container.children) {
        const XmlElementTypeInfo* type = child->GetElementTypeInfo();
        const std::u16string_view name = type ? type->GetLocalName() : std::u16string_view();
        if (name == u"style") {
            if (const auto* style = dynamic_cast<const SvgStyle*>(child.Get()))
                sheet.Add(style->GetText());
        } else if (name == u"g" || name == u"svg") {
            if (const auto* nested = dynamic_cast<const SvgContainer*>(child.Get()))
                AddStyleElements(*nested, sheet);
        }
    }
}

}  // namespace

SvgDocument::SvgDocument() : maxDocumentSize_(LoaderSettings::maxDocumentSize) {}

void SvgDocument::AddDocumentSize(std::uint32_t bytes) {
    documentSize_ += bytes;
    if (maxDocumentSize_ != 0 && documentSize_ > maxDocumentSize_)
        RaiseCoreError(u"Document is too large (more than %u bytes).", maxDocumentSize_);
}

void SvgDocument::OnParentSet() {
    styleSheetStale_ = true;
}

void SvgDocument::SetStyleSheet(std::u16string_view css) {
    ownRules_.assign(css);
    styleSheetStale_ = true;
}

SvgStyleSheet& SvgDocument::GetStyleSheet() const {
    if (styleSheetStale_) {
        styleSheet_.Clear();
        AddStyleElements(*this, styleSheet_);
        styleSheet_.Add(ownRules_);
        styleSheetStale_ = false;
    }
    return styleSheet_;
}
