/*
 * Keeps the nodes outside the document element: comments and processing instructions are appended
 * to `before` or `after` in arrival order, while the one document type is kept in `before` and
 * replaced where it stands.
 */
#include "xml/model/XmlDocumentNodes.h"

void XmlDocumentNodes::AddComment(bool afterRoot, std::u16string_view text) {
    Node node;
    node.kind = Kind::kComment;
    node.text.assign(text);
    (afterRoot ? after : before).push_back(std::move(node));
}

void XmlDocumentNodes::AddProcessingInstruction(bool afterRoot, std::u16string_view target,
                                                std::u16string_view data) {
    Node node;
    node.kind = Kind::kProcessingInstruction;
    node.name.assign(target);
    node.text.assign(data);
    (afterRoot ? after : before).push_back(std::move(node));
}

XmlDocumentNodes::Node& XmlDocumentNodes::SetDocumentType(std::u16string_view name,
                                                          std::u16string_view publicId,
                                                          std::u16string_view systemId) {
    // A declaration already kept is reset to a fresh Node, so an old internal subset or its flag
    // never carries over; without one, a node is appended to the end of `before`.
    Node* node = FindDocumentType();
    if (!node)
        node = &before.emplace_back();
    *node = Node();
    node->kind = Kind::kDocumentType;
    node->name.assign(name);
    node->publicId.assign(publicId);
    node->systemId.assign(systemId);
    return *node;
}

XmlDocumentNodes::Node* XmlDocumentNodes::FindDocumentType() {
    for (Node& node : before) {
        if (node.kind == Kind::kDocumentType)
            return &node;
    }
    return nullptr;
}
