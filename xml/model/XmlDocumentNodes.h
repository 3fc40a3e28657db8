// XmlDocumentNodes: what a document holds outside its document element:
// the comments, processing instructions and document type declaration
// before it and after it, in document order, and the prefix the document
// element was written with.
//
// A document class keeps one and returns it from XmlObject::
// GetDocumentNodes. The loader fills it while a document is loaded into the
// object as root; the writer writes its nodes before and after the root
// element and writes the elements of the root's namespace with the
// recorded prefix (none: the default namespace), so that a document comes
// back as it was written.
//
//   class Drawing : public XmlObject {
//       ...
//       XmlDocumentNodes* GetDocumentNodes() override { return &nodes_; }
//       XmlDocumentNodes nodes_;
//   };
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"

class COREKIT_API XmlDocumentNodes {
public:
    enum class Kind { kComment, kProcessingInstruction, kDocumentType };

    struct Node {
        Kind kind = Kind::kComment;
        // The target of a processing instruction; the name of a document
        // type.
        std::u16string name;
        // The text of a comment; the data of a processing instruction; the
        // internal subset of a document type, as read, between its
        // brackets.
        std::u16string text;
        // Document type only: the identifiers (empty when absent) and
        // whether it has an internal subset (written as " [text]").
        std::u16string publicId;
        std::u16string systemId;
        bool hasInternalSubset = false;
    };

    // Before and after the document element, in document order.
    std::vector<Node> before;
    std::vector<Node> after;
    // The prefix of the document element's qualified name, empty for one in
    // the default namespace; none until a document was loaded.
    std::optional<std::u16string> documentElementPrefix;

    void AddComment(bool afterRoot, std::u16string_view text);
    void AddProcessingInstruction(bool afterRoot, std::u16string_view target,
                                  std::u16string_view data);
    // A document has one document type declaration: a later one replaces
    // the one kept, in its place.
    Node& SetDocumentType(std::u16string_view name, std::u16string_view publicId,
                          std::u16string_view systemId);
    // The document type declaration kept, or none.
    Node* FindDocumentType();

    bool IsEmpty() const noexcept { return before.empty() && after.empty(); }
};
