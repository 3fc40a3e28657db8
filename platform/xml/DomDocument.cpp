/*
 * Implements a DOM document over a libxml2 tree, with node and node-list objects that hold
 * pointers into that tree and route every call back to their owning DomDocument. The document
 * takes its shared_mutex before touching libxml2: shared for reads, exclusive for changes. loadXML
 * parses through a libxml2 context whose element and reference handlers are wrapped, reached
 * through the thread-local t_load, to count how far entity references expand and to keep the first
 * fatal error. Trees replaced by a load and nodes created but never attached wait in retired_ and
 * floating_ until Retire finds no node or list object alive. XPath queries run through Evaluate,
 * which keeps only nodes of the element tree before they are wrapped.
 */
#include "platform/xml/DomDocument.h"

#include <libxml/parserInternals.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/com/ComError.h"
#include "platform/xml/LibXml.h"

namespace platform::xml {

using com::E_INVALIDARG;
using com::E_OUTOFMEMORY;
using com::E_POINTER;
using com::Failed;
using com::S_FALSE;
using com::S_OK;

namespace {

// A node of a document (not the document node itself).
class DomNode final : public com::ComObject<IXMLDOMElement> {
public:
    // Each node object reports itself to its owner on creation and again in its destructor, so the
    // owner's Retire can tell whether any libxml2 node it would free is still reachable through an
    // object.
    DomNode(DomDocument* owner, xmlNodePtr node) : owner_(owner), node_(node) {
        owner->NodeCreated();
    }

    xmlNodePtr Node() const { return node_; }
    DomDocument* Owner() const { return owner_.Get(); }

    // Every accessor forwards the wrapped libxml2 pointer to the owner, where the document's mutex
    // is taken; the node object holds no lock or state of its own beyond the pointer.
    HResult getNodeType(DomNodeType* type) override { return owner_->NodeType(node_, type); }
    HResult getNodeName(std::u16string* name) override { return owner_->NodeName(node_, name); }
    HResult getText(std::u16string* text) override { return owner_->NodeText(node_, text); }
    HResult getXml(std::u16string* xml) override { return owner_->NodeXml(node_, xml); }
    // Hands out the owning document through the requested interface; this node object itself plays
    // no part in the result.
    HResult getOwnerDocument(ComPtr<IXMLDOMDocument>& document) override {
        return ComPtr<DomDocument>(owner_).As(document);
    }
    HResult getParentNode(ComPtr<IXMLDOMNode>& parent) override {
        return owner_->NodeParent(node_, parent);
    }
    HResult selectNodes(std::u16string_view query, ComPtr<IXMLDOMNodeList>& nodes) override {
        return owner_->SelectNodes(node_, query, nodes);
    }
    HResult selectSingleNode(std::u16string_view query, ComPtr<IXMLDOMNode>& node) override {
        return owner_->SelectSingleNode(node_, query, node);
    }
    HResult cloneNode(bool deep, ComPtr<IXMLDOMNode>& clone) override {
        return owner_->CloneNode(node_, deep, clone);
    }
    HResult appendChild(IXMLDOMNode* child, ComPtr<IXMLDOMNode>* appended) override {
        return owner_->AppendChild(node_, child, appended);
    }
    // For an element the tag name is the same qualified name getNodeName reports, prefix included.
    HResult getTagName(std::u16string* name) override { return owner_->NodeName(node_, name); }
    HResult getAttribute(std::u16string_view name, std::optional<std::u16string>* value) override {
        return owner_->GetAttribute(node_, name, value);
    }
    HResult setAttribute(std::u16string_view name, std::u16string_view value) override {
        return owner_->SetAttribute(node_, name, value);
    }

private:
    ~DomNode() override { owner_->NodeDestroyed(); }

    // IXMLDOMElement is answered only when the wrapped node really is an element, so a text,
    // comment or attribute node refuses it; this check refuses no other interface.
    bool Answers(const Guid& iid) const override {
        return iid != IXMLDOMElement::kIid || node_->type == XML_ELEMENT_NODE;
    }

    ComPtr<DomDocument> owner_;
    xmlNodePtr node_;
};

// A fixed snapshot of the nodes a query selected; later changes to the tree neither add nor remove
// entries. Items are wrapped in new node objects on each access, under the document's shared lock.
class DomNodeList final : public com::ComObject<IXMLDOMNodeList> {
public:
    // Created under the document's lock, so the nodes cannot be freed
    // before the list counts as live.
    DomNodeList(DomDocument* owner, std::vector<xmlNodePtr> nodes)
        : owner_(owner), nodes_(std::move(nodes)) {
        owner->NodeCreated();
    }

    HResult getLength(std::int32_t* length) override {
        if (!length)
            return E_POINTER;
        *length = static_cast<std::int32_t>(nodes_.size());
        return S_OK;
    }
    // Indexed access does not touch the nextNode cursor. An index outside [0, size) returns
    // S_FALSE with node left empty, e.g. getItem(2) on a two-node list.
    HResult getItem(std::int32_t index, ComPtr<IXMLDOMNode>& node) override {
        node.Reset();
        if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size())
            return S_FALSE;
        node = owner_->WrapShared(nodes_[static_cast<std::size_t>(index)]);
        return S_OK;
    }
    HResult nextNode(ComPtr<IXMLDOMNode>& node) override {
        // The cursor is read and advanced in one locked step, so two threads iterating the same
        // list each receive a different index. It stops at size: with two nodes, calls yield items
        // 0 and 1, then S_FALSE on every later call until reset.
        std::size_t index;
        {
            std::lock_guard lock(mutex_);
            index = cursor_;
            if (cursor_ < nodes_.size())
                ++cursor_;
        }
        node.Reset();
        if (index >= nodes_.size())
            return S_FALSE;
        node = owner_->WrapShared(nodes_[index]);
        return S_OK;
    }
    HResult reset() override {
        std::lock_guard lock(mutex_);
        cursor_ = 0;
        return S_OK;
    }

private:
    ~DomNodeList() override { owner_->NodeDestroyed(); }

    ComPtr<DomDocument> owner_;
    std::vector<xmlNodePtr> nodes_;
    std::mutex mutex_;
    std::size_t cursor_ = 0;
};

// One load on the loading thread: the first error that makes it fail, and
// what its entity references expand to.
struct LoadState {
    // Set by the first problem that fails the load; later errors and reference accounting check it
    // and do nothing, so the report names the first problem.
    bool failed = false;
    std::u16string message;
    int line = 0;
    int column = 0;
    HResult code = S_OK;

    xmlParserCtxtPtr top = nullptr;  // entity text is parsed in nested contexts
    // Bytes of UTF-8 input; the expansion total is judged against this size through
    // ExpansionExceeded.
    std::size_t input = 0;
    // Running total of characters the document's references expand to, summed through Add so it
    // saturates at SIZE_MAX.
    std::size_t expanded = 0;
    std::unordered_map<xmlEntityPtr, std::size_t> sizes;  // expansion per entity
    startElementNsSAX2Func startElement = nullptr;        // libxml2's tree builders
    referenceSAXFunc reference = nullptr;
};

// libxml2's SAX callbacks receive only the parser context, so the state of the load running on
// this thread is reached through this pointer; loadXML sets it only around xmlCtxtReadMemory.
thread_local LoadState* t_load = nullptr;

// Saturating addition: a sum that would wrap stays at SIZE_MAX, e.g. Add(SIZE_MAX - 1, 5) gives
// SIZE_MAX, so a huge expansion cannot wrap round to a small total.
std::size_t Add(std::size_t a, std::size_t b) {
    return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

std::size_t ExpandedSize(LoadState& state, xmlEntityPtr entity);

// The characters `node` stands for once entity references are expanded
// (attribute values included, as a walk as events reads them).
std::size_t ContentSize(LoadState& state, xmlNodePtr node) {
    // Only text, CDATA and references carry characters; comments, processing instructions and
    // every other kind count as 0. A reference to a name the document does not declare also counts
    // 0.
    switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            return static_cast<std::size_t>(xmlStrlen(node->content));
        case XML_ENTITY_REF_NODE: {
            xmlEntityPtr entity = xmlGetDocEntity(node->doc, node->name);
            return entity ? ExpandedSize(state, entity) : 0;
        }
        case XML_ELEMENT_NODE: {
            std::size_t size = 0;
            for (xmlAttrPtr a = node->properties; a; a = a->next) {
                for (xmlNodePtr c = a->children; c; c = c->next)
                    size = Add(size, ContentSize(state, c));
            }
            for (xmlNodePtr c = node->children; c; c = c->next)
                size = Add(size, ContentSize(state, c));
            return size;
        }
        default:
            return 0;
    }
}

// Predefined entities such as amp have their replacement length stored directly. Other entities
// are sized by walking their parsed content, and each result is cached in state.sizes, so an
// entity referenced many times is walked once per load. Example: if e1 holds the text abcd and e2
// holds two references to e1, e2 sizes 8 and each reference to e2 adds 8.
std::size_t ExpandedSize(LoadState& state, xmlEntityPtr entity) {
    if (entity->etype == XML_INTERNAL_PREDEFINED_ENTITY)
        return static_cast<std::size_t>(std::max(entity->length, 0));
    const auto [it, added] = state.sizes.emplace(entity, 0);  // 0 while counting: no cycles
    if (!added)
        return it->second;
    std::size_t size = 0;
    for (xmlNodePtr c = entity->children; c; c = c->next)
        size = Add(size, ContentSize(state, c));
    // The entry is looked up again instead of through it, because the recursive calls above may
    // insert entries and rehash the map, which invalidates iterators.
    state.sizes[entity] = size;
    return size;
}

// Counts the expansion of a reference in the document; stops the load
// once the budget is spent.
void AccountReference(LoadState& state, xmlParserCtxtPtr ctxt, const xmlChar* name) {
    // Only entities declared in the document count; undeclared names, and any reference after the
    // load has already failed, add nothing.
    xmlEntityPtr entity = xmlGetDocEntity(ctxt->myDoc, name);
    if (!entity || state.failed)
        return;
    state.expanded = Add(state.expanded, ExpandedSize(state, entity));
    // While the total stays within budget the parse continues; otherwise the failure is recorded
    // at the parser's current input position and the parser is stopped, which ends
    // xmlCtxtReadMemory early.
    if (!ExpansionExceeded(state.expanded, state.input))
        return;
    state.failed = true;
    state.message = ExpansionLimitText();
    state.line = ctxt->input ? ctxt->input->line : 0;
    state.column = ctxt->input ? ctxt->input->col : 0;
    state.code = com::XML_E_LIMIT;
    xmlStopParser(ctxt);
}

// Lets libxml2 build the reference node first, then counts it. Only references met by the top
// context are counted: those inside entity text are parsed in nested contexts and are already
// included when ExpandedSize walks the outer entity's content, so counting them here would add
// them twice.
void LoadReference(void* ctx, const xmlChar* name) {
    LoadState* state = t_load;
    state->reference(ctx, name);
    if (ctx == state->top)
        AccountReference(*state, state->top, name);
}

// After libxml2's builder has run, the top context's current node is the new element; its
// attributes are scanned so references inside attribute values count too. A null current node, as
// when no element was built, is skipped.
void LoadStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix,
                      const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                      int nbAttributes, int nbDefaulted, const xmlChar** attributes) {
    LoadState* state = t_load;
    state->startElement(ctx, localName, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                        nbDefaulted, attributes);
    if (ctx != state->top || !state->top->node)
        return;
    // References in attribute values became reference nodes of the values.
    for (xmlAttrPtr a = state->top->node->properties; a; a = a->next) {
        for (xmlNodePtr c = a->children; c; c = c->next) {
            if (c->type == XML_ENTITY_REF_NODE)
                AccountReference(*state, state->top, c->name);
        }
    }
}

// Only fatal errors, and namespace errors at error level, fail the load; warnings and other errors
// are ignored. The first such error wins, since later ones find failed already set. int2 carries
// the column of libxml2's structured error.
void CaptureLoadError(void*, xmlErrorPtr error) {
    LoadState* errors = t_load;
    if (!errors || !error || errors->failed)
        return;
    if (error->level == XML_ERR_FATAL ||
        (error->level == XML_ERR_ERROR && error->domain == XML_FROM_NAMESPACE)) {
        errors->failed = true;
        errors->message = ErrorText(error);
        errors->line = error->line;
        errors->column = error->int2;
        // Errors inside entity text are placed at the reference.
        const xmlParserCtxtPtr top = errors->top;
        if (top && top->input && (error->ctxt != top || error->line <= 0)) {
            errors->line = top->input->line;
            errors->column = top->input->col;
        }
        errors->code = ResultOfError(error);
    }
}

// Installed as the XPath context's error handler so libxml2 reports nothing itself; Evaluate reads
// the error from the context's lastError instead.
void IgnoreXPathError(void*, xmlErrorPtr) {}

// Turns libxml2's XPath error code into the phrase used in Evaluate's message; any code not listed
// falls back to a general phrase.
std::u16string_view XPathProblem(int code) {
    switch (code) {
        case XML_XPATH_NUMBER_ERROR:
            return u"invalid number";
        case XML_XPATH_UNFINISHED_LITERAL_ERROR:
            return u"unfinished literal";
        case XML_XPATH_START_LITERAL_ERROR:
            return u"literal expected";
        case XML_XPATH_UNDEF_VARIABLE_ERROR:
            return u"undefined variable";
        case XML_XPATH_INVALID_PREDICATE_ERROR:
            return u"invalid predicate";
        case XML_XPATH_UNCLOSED_ERROR:
            return u"missing closing bracket";
        case XML_XPATH_UNKNOWN_FUNC_ERROR:
            return u"unknown function";
        case XML_XPATH_INVALID_OPERAND:
            return u"invalid operand";
        case XML_XPATH_INVALID_TYPE:
            return u"invalid type";
        case XML_XPATH_INVALID_ARITY:
            return u"wrong number of function arguments";
        case XML_XPATH_UNDEF_PREFIX_ERROR:
            return u"undefined namespace prefix";
        case XML_XPATH_INVALID_CHAR_ERROR:
            return u"invalid character";
        default:
            return u"invalid expression";
    }
}

// Takes ownership of a libxml2 string: its text is appended as UTF-16 and the buffer is released
// with xmlFree. A null string yields an empty result, which is how a node without content reads.
std::u16string TakeXmlString(xmlChar* text) {
    std::u16string result;
    if (text) {
        AppendUtf16(result, View(text));
        xmlFree(text);
    }
    return result;
}

// XML's four whitespace characters only; other Unicode spaces count as text.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Parses "xmlns:a='uri' xmlns:b=\"uri\"" (a default declaration is accepted
// and ignored: XPath 1.0 has no default namespace).
bool ParseSelectionNamespaces(std::u16string_view text,
                              std::vector<std::pair<std::string, std::string>>& out) {
    // Example: xmlns:a='urn:x' xmlns="urn:d" yields the single pair (a, urn:x), both parts
    // converted to UTF-8. On a false return out may hold the pairs parsed before the bad part, so
    // the caller must discard it.
    out.clear();
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i == text.size())
            return true;
        if (text.substr(i, 5) != u"xmlns")
            return false;
        i += 5;
        std::u16string_view prefix;
        // The prefix runs to the first '=' or whitespace; xmlns: followed directly by '=' leaves
        // it empty and fails. Without a colon the declaration is a default one.
        if (i < text.size() && text[i] == u':') {
            const std::size_t start = ++i;
            while (i < text.size() && text[i] != u'=' && !IsSpace(text[i]))
                ++i;
            prefix = text.substr(start, i - start);
            if (prefix.empty())
                return false;
        }
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i == text.size() || text[i] != u'=')
            return false;
        ++i;
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i == text.size() || (text[i] != u'\'' && text[i] != u'"'))
            return false;
        const char16_t quote = text[i++];
        // The value is everything up to the matching quote, with no unescaping; the other kind of
        // quote may appear inside it.
        const std::size_t end = text.find(quote, i);
        if (end == std::u16string_view::npos)
            return false;
        if (!prefix.empty())
            out.emplace_back(ToUtf8(prefix), ToUtf8(text.substr(i, end - i)));
        i = end + 1;
    }
}

// Appends without merging adjacent text nodes, so node objects stay valid.
void LinkLastChild(xmlNodePtr parent, xmlNodePtr child) {
    // Precondition: child is linked nowhere and already belongs to parent's document, since its
    // doc pointer is not updated here.
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last) {
        parent->last->next = child;
    } else {
        parent->children = child;
    }
    parent->last = child;
}

// The kinds of node that an element (or the document) holds as children.
bool IsChildKind(xmlElementType type) {
    switch (type) {
        case XML_ELEMENT_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_ENTITY_REF_NODE:
        case XML_PI_NODE:
        case XML_COMMENT_NODE:
            return true;
        default:
            return false;
    }
}

// Whether `node` belongs to a tree of the document: the document (or a
// fragment) itself, or a node of the tree's kinds whose parents are elements
// up to the document, or up to the root of a node not attached yet (a clone,
// a created element). Reference nodes belong to the tree.
//
// Declarations and the content of entities do not. libxml2 keeps an
// entity's parsed content below its declaration in the document type
// declaration, and each reference node points to the declaration as its
// child; some axes follow that pointer (preceding:: walks down the last
// child of each node before it) and id() finds IDs in entity content. A
// declaration handed out could be moved into the element tree, and an
// element moved into the content of an entity it refers to would make the
// entity contain itself (reading its text then recurses without end).
bool IsTreeNode(xmlNodePtr node) {
    // Walking up, reaching the document or a fragment, or running out of parents, means a tree
    // node; any non-element on the way, such as an entity declaration holding its content, means
    // not. Example: a text node inside an entity's parsed content has the declaration as its
    // parent and is refused.
    if (node->type == XML_DOCUMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE)
        return true;
    // Not declarations, nor namespace nodes, which have no parent link.
    if (node->type != XML_ATTRIBUTE_NODE && !IsChildKind(node->type))
        return false;
    for (xmlNodePtr parent = node->parent; parent; parent = parent->parent) {
        if (parent->type == XML_DOCUMENT_NODE || parent->type == XML_DOCUMENT_FRAG_NODE)
            return true;
        if (parent->type != XML_ELEMENT_NODE)
            return false;
    }
    return true;
}

// True when candidate is node itself or one of its ancestors; AppendChild uses it to refuse moving
// an element into its own subtree.
bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
    for (; node; node = node->parent) {
        if (node == candidate)
            return true;
    }
    return false;
}

// An empty document with version 1.0 and no children; it can return null when memory runs out,
// which Create checks.
xmlDocPtr NewEmptyTree() {
    return xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

}  // namespace

// A failed allocation of either the object or its empty tree is reported as E_OUTOFMEMORY. The
// caller receives the object only through QueryInterface for iid.
HResult DomDocument::Create(const Guid& iid, void** object) {
    EnsureLibXml();
    auto* document = new (std::nothrow) DomDocument;
    if (!document || !document->doc_) {
        delete document;
        return E_OUTOFMEMORY;
    }
    ComPtr<DomDocument> holder(document);
    return holder->QueryInterface(iid, object);
}

// Returns the implementation behind an object that answers IXMLDOMDocument, or null for null
// input, for an object that does not answer it, or for one implemented by another class.
DomDocument* DomDocument::From(IUnknown* object) {
    ComPtr<IXMLDOMDocument> document;
    if (!object || Failed(com::QueryInterfaceTo(object, document)))
        return nullptr;
    return dynamic_cast<DomDocument*>(document.Get());
}

DomDocument::DomDocument() : doc_(NewEmptyTree()) {}

// doc_ is cleared first because Retire keeps any retired tree equal to doc_; cleared, the current
// tree is freed with the rest once nothing is alive.
DomDocument::~DomDocument() {
    xmlDocPtr tree = std::exchange(doc_, nullptr);
    Retire(tree);
}

// tree joins the retired list, but nothing is freed while liveNodes_ is nonzero, so older trees
// can wait here across several loads until the last object goes. Floating nodes that have gained a
// parent were appended into a tree and are freed with that tree instead.
void DomDocument::Retire(xmlDocPtr tree) {
    if (tree)
        retired_.push_back(tree);
    if (liveNodes_.load(std::memory_order_relaxed) != 0)
        return;
    // No node object exists: unattached nodes and replaced trees can go.
    // Detached roots first (freeing them reads their tree's dictionary).
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr node : floating_) {
        if (!node->parent)
            roots.push_back(node);
    }
    floating_.clear();
    for (xmlNodePtr node : roots)
        xmlFreeNode(node);
    for (xmlDocPtr old : retired_) {
        // A retired tree that is current again is never freed here.
        if (old != doc_)
            xmlFreeDoc(old);
    }
    retired_.clear();
}

// Takes the exclusive lock itself, so callers must not hold mutex_. A null tree is replaced by an
// empty one, so doc_ stays non-null, and any earlier parse error is cleared.
void DomDocument::ReplaceTree(xmlDocPtr tree) {
    std::unique_lock lock(mutex_);
    xmlDocPtr old = doc_;
    doc_ = tree ? tree : NewEmptyTree();
    parseError_ = {};
    Retire(old);
}

// Caller holds mutex_. The document node maps to this same object instead of a DomNode; every
// other node gets a fresh DomNode on each call, so two calls for one node yield two objects.
ComPtr<IXMLDOMNode> DomDocument::Wrap(xmlNodePtr node) {
    if (!node)
        return nullptr;
    if (node == reinterpret_cast<xmlNodePtr>(doc_))
        return ComPtr<IXMLDOMNode>(this);
    return ComPtr<IXMLDOMNode>(new DomNode(this, node));
}

// For callers that do not already hold the lock, such as the node list.
ComPtr<IXMLDOMNode> DomDocument::WrapShared(xmlNodePtr node) {
    std::shared_lock lock(mutex_);
    return Wrap(node);
}

// --- node operations -------------------------------------------------------

HResult DomDocument::NodeType(xmlNodePtr node, DomNodeType* type) {
    if (!type)
        return E_POINTER;
    // Reads only the node's type, so no lock is taken. Kinds without a DOM counterpart here, such
    // as element and attribute declarations, give E_INVALIDARG with type left unset.
    switch (node->type) {
        case XML_ELEMENT_NODE:
            *type = DomNodeType::kElement;
            break;
        case XML_ATTRIBUTE_NODE:
            *type = DomNodeType::kAttribute;
            break;
        case XML_TEXT_NODE:
            *type = DomNodeType::kText;
            break;
        case XML_CDATA_SECTION_NODE:
            *type = DomNodeType::kCData;
            break;
        case XML_ENTITY_REF_NODE:
            *type = DomNodeType::kEntityReference;
            break;
        case XML_ENTITY_NODE:
            *type = DomNodeType::kEntity;
            break;
        case XML_PI_NODE:
            *type = DomNodeType::kProcessingInstruction;
            break;
        case XML_COMMENT_NODE:
            *type = DomNodeType::kComment;
            break;
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            *type = DomNodeType::kDocument;
            break;
        case XML_DOCUMENT_TYPE_NODE:
        case XML_DTD_NODE:
            *type = DomNodeType::kDocumentType;
            break;
        case XML_DOCUMENT_FRAG_NODE:
            *type = DomNodeType::kDocumentFragment;
            break;
        case XML_NOTATION_NODE:
            *type = DomNodeType::kNotation;
            break;
        default:
            return E_INVALIDARG;
    }
    return S_OK;
}

HResult DomDocument::NodeName(xmlNodePtr node, std::u16string* name) {
    if (!name)
        return E_POINTER;
    name->clear();
    std::shared_lock lock(mutex_);
    // Elements and attributes report their qualified name, e.g. prefix x and local name item give
    // x:item; other kinds without a fixed name report node->name, such as a processing
    // instruction's target or a reference's entity name.
    switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
            if (node->ns && node->ns->prefix) {
                AppendUtf16(*name, View(node->ns->prefix));
                name->push_back(u':');
            }
            AppendUtf16(*name, View(node->name));
            break;
        case XML_TEXT_NODE:
            *name = u"#text";
            break;
        case XML_CDATA_SECTION_NODE:
            *name = u"#cdata-section";
            break;
        case XML_COMMENT_NODE:
            *name = u"#comment";
            break;
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            *name = u"#document";
            break;
        case XML_DOCUMENT_FRAG_NODE:
            *name = u"#document-fragment";
            break;
        default:
            AppendUtf16(*name, View(node->name));
            break;
    }
    return S_OK;
}

HResult DomDocument::NodeText(xmlNodePtr node, std::u16string* text) {
    if (!text)
        return E_POINTER;
    std::shared_lock lock(mutex_);
    *text = TakeXmlString(xmlNodeGetContent(node));
    return S_OK;
}

HResult DomDocument::NodeXml(xmlNodePtr node, std::u16string* xml) {
    if (!xml)
        return E_POINTER;
    xml->clear();
    std::shared_lock lock(mutex_);
    if (!node)
        node = reinterpret_cast<xmlNodePtr>(doc_);
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return E_OUTOFMEMORY;
    // The buffer is emptied per call, so each dump appends only its own node's markup.
    auto dump = [&](xmlNodePtr n) {
        xmlBufferEmpty(buffer);
        xmlNodeDump(buffer, n->doc, n, 0, 0);
        AppendUtf16(*xml, View(xmlBufferContent(buffer), xmlBufferLength(buffer)));
    };
    // For the document, each top-level child except the document type declaration is serialized on
    // its own and joined by newlines, e.g. a comment before the root gives <!--c--> and <root/> on
    // two lines; no XML declaration is written.
    if (node->type == XML_DOCUMENT_NODE) {
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type == XML_DTD_NODE)
                continue;
            if (!xml->empty())
                xml->push_back(u'\n');
            dump(child);
        }
    } else {
        dump(node);
    }
    xmlBufferFree(buffer);
    return S_OK;
}

HResult DomDocument::NodeParent(xmlNodePtr node, ComPtr<IXMLDOMNode>& parent) {
    std::shared_lock lock(mutex_);
    // The document node never has a parent; the root element's parent is the document, which Wrap
    // turns into this object. S_FALSE when nothing is above, as for an unattached clone.
    parent = Wrap(node->type == XML_DOCUMENT_NODE ? nullptr : node->parent);
    return parent ? S_OK : S_FALSE;
}

// Caller holds mutex_, shared or exclusive. The expression runs with node as context node and the
// prefixes from SelectionNamespaces registered, so //x:item resolves x through them.
HResult DomDocument::Evaluate(xmlNodePtr node, std::u16string_view query,
                              std::vector<xmlNodePtr>& out) {
    out.clear();
    const std::string expression = ToUtf8(query);
    xmlXPathContextPtr context = xmlXPathNewContext(node->doc);
    if (!context)
        return E_OUTOFMEMORY;
    context->node = node;
    context->error = IgnoreXPathError;
    for (const auto& [prefix, uri] : namespaces_) {
        xmlXPathRegisterNs(context, Chars(prefix), Chars(uri));
    }
    xmlXPathObjectPtr result = xmlXPathEvalExpression(Chars(expression), context);
    HResult hr = S_OK;
    // A null result means the expression failed; the message names the problem and the offset
    // libxml2 left in lastError.int1, and is also set as the error info.
    if (!result) {
        std::u16string message = u"Invalid XPath expression '" + std::u16string(query) + u"': ";
        message.append(XPathProblem(context->lastError.code));
        message.append(u" at offset ");
        message.append(ToUtf16(std::to_string(context->lastError.int1)));
        message.push_back(u'.');
        com::SetErrorInfo(com::XML_E_XPATH, std::move(message));
        hr = com::XML_E_XPATH;
    } else if (result->type != XPATH_NODESET) {
        com::SetErrorInfo(E_INVALIDARG, u"The XPath expression '" + std::u16string(query) +
                                            u"' does not select nodes.");
        hr = E_INVALIDARG;
    } else if (result->nodesetval) {
        const xmlNodeSetPtr set = result->nodesetval;
        out.reserve(static_cast<std::size_t>(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
            // Only nodes of the tree are offered: not namespace nodes (copies
            // owned by the result), nor declarations and entity content.
            if (IsTreeNode(set->nodeTab[i]))
                out.push_back(set->nodeTab[i]);
        }
    }
    if (result)
        xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return hr;
}

// A null node queries from the document. The shared lock is held until the list exists, as
// DomNodeList's constructor requires.
HResult DomDocument::SelectNodes(xmlNodePtr node, std::u16string_view query,
                                 ComPtr<IXMLDOMNodeList>& nodes) {
    nodes.Reset();
    std::shared_lock lock(mutex_);
    return SelectList(node ? node : reinterpret_cast<xmlNodePtr>(doc_), query, nodes);
}

// Caller holds mutex_. Errors from Evaluate pass through unchanged and leave nodes empty.
HResult DomDocument::SelectList(xmlNodePtr node, std::u16string_view query,
                                ComPtr<IXMLDOMNodeList>& nodes) {
    std::vector<xmlNodePtr> found;
    const HResult hr = Evaluate(node, query, found);
    if (Failed(hr))
        return hr;
    auto* list = new (std::nothrow) DomNodeList(this, std::move(found));
    if (!list)
        return E_OUTOFMEMORY;
    return ComPtr<DomNodeList>(list).As(nodes);
}

// Only the first selected node is wrapped; an empty selection gives S_FALSE with result empty.
// Unlike SelectNodes, node must be non-null here, since Evaluate reads node->doc.
HResult DomDocument::SelectSingleNode(xmlNodePtr node, std::u16string_view query,
                                      ComPtr<IXMLDOMNode>& result) {
    result.Reset();
    std::vector<xmlNodePtr> found;
    std::shared_lock lock(mutex_);
    const HResult hr = Evaluate(node, query, found);
    if (Failed(hr))
        return hr;
    if (found.empty())
        return S_FALSE;
    result = Wrap(found.front());
    return S_OK;
}

HResult DomDocument::CloneNode(xmlNodePtr node, bool deep, ComPtr<IXMLDOMNode>& clone) {
    clone.Reset();
    // Cloning the document builds a new DomDocument: the tree, the selection properties and
    // NewParser are copied under this document's shared lock, and the tree is installed afterwards
    // because ReplaceTree takes the copy's own lock. With deep false only the document node is
    // copied, without children.
    if (!node || node->type == XML_DOCUMENT_NODE) {
        ComPtr<IXMLDOMDocument2> copy;
        HResult hr = com::MakeObject<DomDocument>(copy);
        if (Failed(hr))
            return hr;
        auto* target = static_cast<DomDocument*>(copy.Get());
        xmlDocPtr tree;
        {
            std::shared_lock lock(mutex_);
            tree = xmlCopyDoc(node ? reinterpret_cast<xmlDocPtr>(node) : doc_, deep ? 1 : 0);
            target->namespaces_ = namespaces_;
            target->selectionNamespaces_ = selectionNamespaces_;
            target->selectionLanguage_ = selectionLanguage_;
            target->newParser_ = newParser_;
        }
        if (!tree)
            return E_OUTOFMEMORY;
        target->ReplaceTree(tree);
        return copy.As(clone);
    }
    std::unique_lock lock(mutex_);
    // Other nodes are copied within this document: extended 1 copies children too, 2 only
    // attributes and namespaces. The copy has no parent, so it stays in floating_ until appended
    // or freed by Retire; the exclusive lock guards floating_.
    xmlNodePtr copy = xmlDocCopyNode(node, node->doc, deep ? 1 : 2);
    if (!copy)
        return E_OUTOFMEMORY;
    floating_.push_back(copy);
    clone = Wrap(copy);
    return S_OK;
}

HResult DomDocument::AppendChild(xmlNodePtr parent, IXMLDOMNode* child,
                                 ComPtr<IXMLDOMNode>* appended) {
    if (appended)
        appended->Reset();
    if (!child)
        return E_INVALIDARG;
    auto* source = dynamic_cast<DomNode*>(child);
    if (!source)
        return E_INVALIDARG;  // documents and foreign objects
    xmlNodePtr node = source->Node();
    if (!IsChildKind(node->type))
        return E_INVALIDARG;  // attributes, documents, declarations
    // This document changes; another source document is only read.
    DomDocument* other = source->Owner();
    // One document takes just its exclusive lock, as also taking the shared lock on the same mutex
    // would deadlock. Two documents are locked together through std::lock, so threads appending
    // across the same pair in opposite directions cannot deadlock.
    std::unique_lock<std::shared_mutex> targetLock(mutex_, std::defer_lock);
    std::shared_lock<std::shared_mutex> sourceLock;
    if (other == this) {
        targetLock.lock();
    } else {
        sourceLock = std::shared_lock<std::shared_mutex>(other->mutex_, std::defer_lock);
        std::lock(sourceLock, targetLock);
    }
    // A null parent means the document node, read only after locking because doc_ may change.
    if (!parent)
        parent = reinterpret_cast<xmlNodePtr>(doc_);
    if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE &&
        parent->type != XML_DOCUMENT_FRAG_NODE) {
        return E_INVALIDARG;
    }
    // Nothing moves into, or out of, the document type declaration: below
    // an entity's declaration, content that refers to the entity would make
    // it contain itself. Checked under the locks, as moves change parents.
    if (!IsTreeNode(parent) || !IsTreeNode(node))
        return E_INVALIDARG;
    // The document node takes no text or CDATA children and at most one element, e.g. appending a
    // second element to a document that has a root gives E_INVALIDARG.
    if (parent->type == XML_DOCUMENT_NODE) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            return E_INVALIDARG;
        if (node->type == XML_ELEMENT_NODE &&
            xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent))) {
            return E_INVALIDARG;
        }
    }
    // A move within one tree relinks the node itself, so existing objects for it stay valid and
    // follow it; xmlReconciliateNs redeclares namespaces the element used from its old ancestors.
    // Refusing a parent inside node's subtree keeps the tree acyclic, e.g. appending <a> into its
    // own child <b>.
    if (other == this && node->doc == parent->doc) {
        // Move within the document.
        if (IsAncestorOrSelf(node, parent))
            return E_INVALIDARG;
        xmlUnlinkNode(node);
        LinkLastChild(parent, node);
        if (node->type == XML_ELEMENT_NODE)
            xmlReconciliateNs(parent->doc, node);
    } else {
        // From another document (or another tree of this one): a deep copy.
        node = xmlDocCopyNode(node, parent->doc, 1);
        if (!node)
            return E_OUTOFMEMORY;
        LinkLastChild(parent, node);
    }
    if (appended)
        *appended = Wrap(node);
    return S_OK;
}

HResult DomDocument::GetAttribute(xmlNodePtr node, std::u16string_view name,
                                  std::optional<std::u16string>* value) {
    if (!value)
        return E_POINTER;
    value->reset();
    if (node->type != XML_ELEMENT_NODE)
        return E_INVALIDARG;
    const std::string wanted = ToUtf8(name);
    const std::string_view qname = wanted;
    std::shared_lock lock(mutex_);
    // xmlns and xmlns:p are first looked up among declarations made on this element itself, not
    // inherited ones, e.g. xmlns:x on <a xmlns:x='urn:x'/> gives urn:x. If none matches, the
    // ordinary attributes are still searched.
    if (qname == "xmlns" || qname.substr(0, 6) == "xmlns:") {
        const std::string_view prefix = qname.size() > 6 ? qname.substr(6) : std::string_view();
        for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) {
            if (View(ns->prefix) == prefix) {
                *value = ToUtf16(View(ns->href));
                return S_OK;
            }
        }
    }
    // Attributes match by the qualified name their namespace's prefix gives them: x:id matches
    // local name id in a namespace with prefix x, and a name without colon matches only an
    // attribute without a prefix. An absent name gives S_FALSE with value empty.
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        const std::string_view local = View(a->name);
        bool match;
        if (a->ns && a->ns->prefix) {
            const std::string_view prefix = View(a->ns->prefix);
            match = qname.size() == prefix.size() + 1 + local.size() &&
                    qname.substr(0, prefix.size()) == prefix && qname[prefix.size()] == ':' &&
                    qname.substr(prefix.size() + 1) == local;
        } else {
            match = qname == local;
        }
        if (match) {
            *value = TakeXmlString(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)));
            return S_OK;
        }
    }
    return S_FALSE;
}

HResult DomDocument::SetAttribute(xmlNodePtr node, std::u16string_view name,
                                  std::u16string_view value) {
    if (node->type != XML_ELEMENT_NODE || name.empty())
        return E_INVALIDARG;
    const std::string qname = ToUtf8(name), text = ToUtf8(value);
    std::unique_lock lock(mutex_);
    // A prefix other than xmlns must be declared in scope, found by xmlSearchNs up the ancestors,
    // and the attribute is set in that namespace; an unknown prefix gives E_INVALIDARG. Names
    // without colon, and xmlns:p, are set as plain attributes under the whole name, replacing any
    // existing one.
    const std::size_t colon = qname.find(':');
    if (colon != std::string::npos && qname.compare(0, colon, "xmlns") != 0) {
        const std::string prefix = qname.substr(0, colon), local = qname.substr(colon + 1);
        xmlNsPtr ns = xmlSearchNs(node->doc, node, Chars(prefix));
        if (!ns)
            return E_INVALIDARG;
        return xmlSetNsProp(node, ns, Chars(local), Chars(text)) ? S_OK : E_OUTOFMEMORY;
    }
    return xmlSetProp(node, Chars(qname), Chars(text)) ? S_OK : E_OUTOFMEMORY;
}

// --- the document node -------------------------------------------------------

HResult DomDocument::getNodeType(DomNodeType* type) {
    if (!type)
        return E_POINTER;
    *type = DomNodeType::kDocument;
    return S_OK;
}

HResult DomDocument::getNodeName(std::u16string* name) {
    if (!name)
        return E_POINTER;
    *name = u"#document";
    return S_OK;
}

HResult DomDocument::getText(std::u16string* text) {
    if (!text)
        return E_POINTER;
    text->clear();
    std::shared_lock lock(mutex_);
    // Only the root element's text: comments and processing instructions beside it are left out,
    // and a document without root gives an empty string.
    if (xmlNodePtr root = xmlDocGetRootElement(doc_))
        *text = TakeXmlString(xmlNodeGetContent(root));
    return S_OK;
}

HResult DomDocument::getXml(std::u16string* xml) {
    return NodeXml(nullptr, xml);
}

// The document has no owner document and no parent; both calls answer S_FALSE with the output
// empty.
HResult DomDocument::getOwnerDocument(ComPtr<IXMLDOMDocument>& document) {
    document.Reset();
    return S_FALSE;
}

HResult DomDocument::getParentNode(ComPtr<IXMLDOMNode>& parent) {
    parent.Reset();
    return S_FALSE;
}

HResult DomDocument::selectNodes(std::u16string_view query, ComPtr<IXMLDOMNodeList>& nodes) {
    return SelectNodes(nullptr, query, nodes);
}

// Same steps as SelectSingleNode, with the document node as context.
HResult DomDocument::selectSingleNode(std::u16string_view query, ComPtr<IXMLDOMNode>& node) {
    node.Reset();
    std::vector<xmlNodePtr> found;
    std::shared_lock lock(mutex_);
    const HResult hr = Evaluate(reinterpret_cast<xmlNodePtr>(doc_), query, found);
    if (Failed(hr))
        return hr;
    if (found.empty())
        return S_FALSE;
    node = Wrap(found.front());
    return S_OK;
}

HResult DomDocument::cloneNode(bool deep, ComPtr<IXMLDOMNode>& clone) {
    return CloneNode(nullptr, deep, clone);
}

HResult DomDocument::appendChild(IXMLDOMNode* child, ComPtr<IXMLDOMNode>* appended) {
    return AppendChild(nullptr, child, appended);
}

HResult DomDocument::loadXML(std::u16string_view text, bool* successful) {
    if (successful)
        *successful = false;
    EnsureLibXml();
    // A leading byte order mark is dropped before conversion.
    if (!text.empty() && text.front() == 0xFEFF)
        text.remove_prefix(1);
    LoadState state;
    std::string utf8;
    xmlDocPtr tree = nullptr;
    bool wellFormed = false;
    // Conversion stops at the first unpaired surrogate; converted is then its index, and the load
    // fails with an encoding error at that position without parsing.
    const std::size_t converted = AppendUtf8Strict(utf8, text);
    if (converted < text.size()) {
        state.failed = true;
        state.message = UnpairedSurrogateText(text, converted);
        PositionInText(text, converted, &state.line, &state.column);
        state.code = com::XML_E_ENCODING;
    } else {
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (!ctxt)
            return E_OUTOFMEMORY;
        // The original tree-building handlers are saved in state and replaced by the wrappers
        // above, which call them first; serror routes libxml2's structured errors to
        // CaptureLoadError.
        state.top = ctxt;
        state.input = utf8.size();
        state.startElement = ctxt->sax->startElementNs;
        state.reference = ctxt->sax->reference;
        ctxt->sax->startElementNs = LoadStartElement;
        ctxt->sax->reference = LoadReference;
        ctxt->sax->serror = CaptureLoadError;
        // Whatever t_load held before is restored right after parsing, so the thread's earlier
        // state is left as it was.
        LoadState* outer = std::exchange(t_load, &state);
        // Entities are kept as references (no XML_PARSE_NOENT), no DTD is
        // loaded and libxml2's default limits hold (no XML_PARSE_HUGE): depth
        // 256. What the references expand to is counted against the budget.
        tree = xmlCtxtReadMemory(ctxt, utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                 XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
        t_load = outer;
        // Read before the context is freed, since the flag lives in the context.
        wellFormed = ctxt->wellFormed != 0;
        xmlFreeParserCtxt(ctxt);
    }

    // A load succeeds only with a tree, a well-formed parse and no recorded failure; otherwise any
    // partial tree is freed and, when no handler recorded a reason, a general parse error is
    // reported with line and column 0.
    const bool ok = tree && wellFormed && !state.failed;
    if (!ok) {
        if (tree)
            xmlFreeDoc(tree);
        tree = nullptr;
        if (!state.failed) {
            state.message = u"The document is not well-formed.";
            state.code = com::XML_E_PARSE;
        }
    }
    // Only the swap takes the exclusive lock; parsing runs without it. A failed load still
    // replaces the document, with an empty tree, and returns S_FALSE with the reason in
    // parseError_.
    std::unique_lock lock(mutex_);
    xmlDocPtr old = doc_;
    doc_ = ok ? tree : NewEmptyTree();
    Retire(old);
    if (ok) {
        parseError_ = {};
    } else {
        parseError_ = {state.code, state.message, state.line, state.column};
    }
    if (successful)
        *successful = ok;
    return ok ? S_OK : S_FALSE;
}

HResult DomDocument::getParseError(DomParseError* error) {
    if (!error)
        return E_POINTER;
    std::shared_lock lock(mutex_);
    *error = parseError_;
    return S_OK;
}

HResult DomDocument::getDocumentElement(ComPtr<IXMLDOMElement>& element) {
    element.Reset();
    ComPtr<IXMLDOMNode> node;
    {
        std::shared_lock lock(mutex_);
        // The root is wrapped under the lock and converted to IXMLDOMElement after it; S_FALSE
        // when the document has no root.
        node = Wrap(xmlDocGetRootElement(doc_));
    }
    if (!node)
        return S_FALSE;
    return node.As(element);
}

HResult DomDocument::createElement(std::u16string_view tagName, ComPtr<IXMLDOMElement>& element) {
    element.Reset();
    if (tagName.empty())
        return E_INVALIDARG;
    const std::string name = ToUtf8(tagName);
    ComPtr<IXMLDOMNode> node;
    {
        std::unique_lock lock(mutex_);
        // The name is stored whole, with no namespace: x:y gives an element named x:y. The element
        // has no parent, so it stays in floating_ until appended.
        xmlNodePtr created = xmlNewDocNode(doc_, nullptr, Chars(name), nullptr);
        if (!created)
            return E_OUTOFMEMORY;
        floating_.push_back(created);
        node = Wrap(created);
    }
    return node.As(element);
}

// Each property checks the value's kind: a string for SelectionLanguage and SelectionNamespaces, a
// bool for NewParser. SelectionLanguage accepts only XPath. A malformed SelectionNamespaces leaves
// the earlier declarations in force; a good one replaces them all and its text is kept for
// getProperty. Nothing here reads NewParser during a load. Unknown names give E_INVALIDARG.
HResult DomDocument::setProperty(std::u16string_view name, const DomPropertyValue& value) {
    const auto* text = std::get_if<std::u16string>(&value);
    const auto* flag = std::get_if<bool>(&value);
    std::unique_lock lock(mutex_);
    if (name == u"SelectionLanguage") {
        if (!text || *text != u"XPath")
            return E_INVALIDARG;
        selectionLanguage_ = *text;
        return S_OK;
    }
    if (name == u"SelectionNamespaces") {
        if (!text)
            return E_INVALIDARG;
        std::vector<std::pair<std::string, std::string>> parsed;
        if (!ParseSelectionNamespaces(*text, parsed)) {
            com::SetErrorInfo(E_INVALIDARG, u"Malformed namespace declarations: '" + *text + u"'");
            return E_INVALIDARG;
        }
        namespaces_ = std::move(parsed);
        selectionNamespaces_ = *text;
        return S_OK;
    }
    if (name == u"NewParser") {
        if (!flag)
            return E_INVALIDARG;
        newParser_ = *flag;
        return S_OK;
    }
    return E_INVALIDARG;
}

HResult DomDocument::getProperty(std::u16string_view name, DomPropertyValue* value) {
    if (!value)
        return E_POINTER;
    std::shared_lock lock(mutex_);
    // Returns the values as last stored by setProperty; unknown names give E_INVALIDARG with value
    // untouched.
    if (name == u"SelectionLanguage") {
        *value = selectionLanguage_;
    } else if (name == u"SelectionNamespaces") {
        *value = selectionNamespaces_;
    } else if (name == u"NewParser") {
        *value = newParser_;
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

}  // namespace platform::xml
