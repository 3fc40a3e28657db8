// XmlObject: the base class of every element object.
//
// An element class derives from it, declares its attributes, child slots
// and text member as data members and describes them in its type
// information (see XmlClass.h). Objects form a tree: a child knows its
// parent through a plain link, a parent holds its children through its
// child members. SetParent attaches an object and, through its child
// members, its whole subtree.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "services/SourcePosition.h"
#include "xml/model/Object.h"
#include "xml/model/RefObject16.h"
#include "xml/model/XmlAttributeName.h"
#include "xml/model/XmlChildList.h"
#include "xml/model/XmlValueType.h"

namespace platform::com {
class IUnknown;
}
namespace platform::xml {
class ISAXContentHandler;
class ISAXErrorHandler;
}  // namespace platform::xml
class StyleResolver;
class XSchemaValidator;
class XmlAttribute;
class XmlAttributeBinder;
class XmlDocumentNodes;
class XmlElementTypeInfo;
class XmlObjectTypeInfo;

// A document's map from namespace prefix to namespace URI.
using NamespacePrefixMap = std::map<std::u16string, std::u16string, std::less<>>;

class COREKIT_API XmlObject : public Object, public RefObject16 {
public:
    XmlObject() = default;
    XmlObject(const XmlObject&) = delete;
    XmlObject& operator=(const XmlObject&) = delete;
    ~XmlObject() override;

    const ObjectTypeInfo& GetTypeInfo() const override;

    // Loading and saving documents. Loading fills this object as the root;
    // the load options' bit 0 keeps elements nested in unknown ones, the
    // save options' bit 0 indents.
    virtual void LoadFromFile(const char16_t* pathOrUrl, const char16_t* encoding,
                              std::int32_t options);
    virtual void LoadFromString(const char16_t* text, const char16_t* encoding,
                                std::int32_t options);
    virtual void LoadFromStream(platform::com::IUnknown* stream, const char16_t* encoding,
                                std::int32_t options);
    virtual void SaveToString(System::String& text, std::int32_t options);
    virtual void SaveToFile(const char16_t* path, const char16_t* encoding, std::int32_t options);
    virtual void SaveToStream(platform::com::IUnknown* stream, const char16_t* encoding,
                              std::int32_t options);
    virtual void LoadInnerXml(const char16_t* text);
    virtual void GetXml(System::String& text);

    // Sets the parent link and attaches every member to this object: XML
    // attributes and attribute groups first (a failure becomes "Failed to
    // initialize XML object attribute '%s'."), then child members, which
    // attach their children in turn. Ends with OnParentSet.
    virtual void SetParent(XmlObject* parent);
    virtual void OnParentSet() {}
    // Sizes reported while a document is loaded into this object as root.
    virtual void AddDocumentSize(std::uint32_t /*bytes*/) {}
    virtual void SetSourcePosition(const SourcePosition& /*position*/) {}
    // One shared record with an empty name, unless a class keeps its own.
    virtual const SourcePosition& GetSourcePosition() const;
    // False makes the writer skip the object and its subtree.
    virtual bool IsWritable() const { return true; }
    // A document class returns its prefix map; none here.
    virtual NamespacePrefixMap* GetNamespacePrefixes() { return nullptr; }
    // A document class returns what its document holds outside the
    // document element (XmlDocumentNodes.h), filled while loading and
    // written around the root; none here.
    virtual XmlDocumentNodes* GetDocumentNodes() { return nullptr; }
    // The parent's document; a document class returns itself.
    virtual XmlObject* GetDocument();
    // The document's resolver; a document class supplies its own.
    virtual StyleResolver* GetStyleResolver();
    // Copies the explicit attribute values of `source`, member by member in
    // list order, and of its attribute groups. Children and text stay.
    virtual void CopyAttributes(const XmlObject& source);
    // The content handler of a load into this object as root, holding one
    // reference for the caller. A class may return its own handler.
    virtual platform::xml::ISAXContentHandler* CreateContentHandler(
        const System::String& documentName, platform::xml::ISAXErrorHandler* errorHandler,
        XSchemaValidator* validator, bool transparentUnknown);
    // The class's own element description.
    virtual const XmlElementTypeInfo* GetElementTypeInfo() const;

    XmlObject* GetParent() const noexcept { return parent_; }

    // --- Children and values by name ----------------------------------
    // Walking a tree and reading or changing values through the classes'
    // type information alone, for programs that do not know the element
    // classes (those of a namespace module). docs/object-model.md, "Values
    // by name", says where each value comes from.

    // The element children in document order: objects of element classes
    // and captured elements (XmlAnyElement). ChildNodes adds the text runs,
    // comments and processing instructions kept among them. A captured
    // element's own content is in its captured document, not listed here.
    COREKIT_API XmlChildList Children() const;
    COREKIT_API XmlChildList ChildNodes() const;
    COREKIT_API XmlNodeKind NodeKind() const;
    // The element's local name and namespace URI; a captured element's are
    // those of the element it captured. Text runs, comments and processing
    // instructions answer "text()", "comment()" and
    // "processing-instruction()".
    COREKIT_API std::u16string_view LocalName() const;
    COREKIT_API std::u16string_view NamespaceUri() const;
    // The class as the framework's messages name it: its element
    // description's "prefix:localName" ("svg:rect", "any:" for XmlAnyElement).
    COREKIT_API const std::u16string& ClassName() const;

    // The text of the value the object reads under `name`: the member's own
    // value, else (where its class resolves them) a style value, the
    // enclosing element's value or the default, as the member's GetValue
    // reads it; for a name without member, the attribute the class's
    // fallback kept as written. No value: nullopt; an empty value: "".
    // A prefix is resolved by the document's prefix map, then by the
    // prefixes of the element's class and of what it keeps ("xml" is
    // always the XML namespace); a prefix nothing binds names nothing.
    COREKIT_API std::optional<std::u16string> Value(const XmlAttributeName& name) const;
    // The text a save writes for `name`: a set member's value, else an
    // attribute kept as written (one the member refused while loading
    // included); nullopt when nothing is written.
    COREKIT_API std::optional<std::u16string> ExplicitValue(const XmlAttributeName& name) const;
    // Parses `text` into the member through the member's own conversion and
    // sets it. A text the member refuses raises the core error "Value '%s'
    // of attribute '%s' is not a valid %s." and leaves the member as it was.
    // A name without member goes to the class's attribute fallbacks (an
    // XmlOtherAttributes keeps it, replacing a kept value of the same name);
    // with none that takes it, or on a captured element, a core error.
    COREKIT_API void SetValue(const XmlAttributeName& name, std::u16string_view text);
    // Unsets the member (Reset) and drops a kept attribute of that name, so
    // that a save writes nothing for it; false when nothing was removed.
    COREKIT_API bool RemoveValue(const XmlAttributeName& name);
    // The kind of value the object holds or would hold under `name`.
    COREKIT_API XmlValueType ValueType(const XmlAttributeName& name) const;
    // The member for `name` (in the object or one of its attribute groups):
    // its GetTypeInfo names its class, its GetAttributeInfo describes it
    // (namespace, inheritance, styles, default). None without member.
    COREKIT_API const XmlAttribute* ValueMember(const XmlAttributeName& name) const;
    // Value read as a number, an integer or a boolean (the typed members'
    // text forms, XML white space around allowed); nullopt without value. A
    // value of another form raises "Value '%s' of attribute '%s' is not a
    // valid %s.".
    COREKIT_API std::optional<double> GetNumber(const XmlAttributeName& name) const;
    COREKIT_API std::optional<std::int64_t> GetInteger(const XmlAttributeName& name) const;
    COREKIT_API std::optional<bool> GetBool(const XmlAttributeName& name) const;
    // The names of the values a save writes, in its order: set members,
    // those of the attribute groups, then the kept attributes.
    COREKIT_API std::vector<XmlValueName> ValueNames() const;
    // Every XML attribute the class describes, set or not, in the same
    // order (the names SetValue takes without a fallback).
    COREKIT_API std::vector<XmlValueName> MemberNames() const;

    // Records a namespace declaration met while loading into the root's
    // prefix map. The map keeps the first URI of each prefix. A prefix bound
    // again further down to another URI is XML like any other (the reader
    // gives the elements and attributes of that scope their own URI): that
    // URI is recorded under the first free numbered prefix ("p1"), which a
    // save then declares and uses.
    void RecordNamespaceDeclaration(std::u16string_view prefix, std::u16string_view uri);

    // The type information of XmlObject itself.
    static XmlObjectTypeInfo& ClassTypeInfo();
    static const XmlElementTypeInfo& ClassElementTypeInfo();
    static void DescribeClass(XmlObjectTypeInfo& info);

    // The inheritable typed attributes keep shortcuts to the members that
    // supply their values (see TXmlAttribute.h). These three keep them
    // sound: a process-wide epoch advances when an attached inheritable
    // member changes its value or set state after a shortcut was made, and
    // each object records the epoch at which its members' shortcuts were
    // made.
    //
    // Whether the shortcuts of this object's members were made at the
    // current epoch.
    bool AreAttributeCachesCurrent() const noexcept;
    // Drops the shortcuts of this object's attribute members and records
    // the current epoch.
    void RenewAttributeCaches();
    // Called by an attached inheritable member whose value or set state
    // changes.
    static void NoteInheritableValueChange() noexcept;

private:
    void InitializeMembers();

    // The epoch at which the members' shortcuts were made, 48 bits in the
    // tail padding of the counted base; 0 (never current) after
    // construction.
    std::uint16_t cacheEpochHigh_ = 0;
    std::uint32_t cacheEpochLow_ = 0;
    XmlObject* parent_ = nullptr;
};

namespace AttributeEpoch {
// Bits 1 to 48: the epoch, from 1; bit 0: some object recorded the current
// epoch, so the next change must advance it. Every change of this word is
// one of: setting bit 0, or advancing the epoch with bit 0 cleared.
extern COREKIT_API std::atomic<std::uint64_t> g_word;
// Once the epoch reaches this value it stays there and no object records
// it again: shortcuts are then never current and reads resolve afresh.
inline constexpr std::uint64_t kLastEpoch = (std::uint64_t{1} << 48) - 1;
// Advances the epoch when bit 0 is set.
COREKIT_API void Advance() noexcept;
}  // namespace AttributeEpoch

inline bool XmlObject::AreAttributeCachesCurrent() const noexcept {
    const std::uint64_t stamp = (std::uint64_t{cacheEpochHigh_} << 32) | cacheEpochLow_;
    return stamp == (AttributeEpoch::g_word.load(std::memory_order_relaxed) >> 1);
}

inline void XmlObject::NoteInheritableValueChange() noexcept {
    if (AttributeEpoch::g_word.load(std::memory_order_relaxed) & 1)
        AttributeEpoch::Advance();
}

// The attribute member of `object` whose description has `name` (or `id`),
// searching the class first and then its attribute groups; none if absent.
COREKIT_API XmlAttribute* FindAttributeByName(XmlObject* object, std::u16string_view name);
COREKIT_API XmlAttribute* FindAttributeById(XmlObject* object, std::uint32_t id);
COREKIT_API const XmlAttribute* FindAttributeByName(const XmlObject* object,
                                                    std::u16string_view name);

// The element whose attributes and parent govern the member's style and
// inheritance lookups.
COREKIT_API XmlObject* GetContextElement(const XmlAttribute& member);

// The style lookup of `name` on `element` into `result`, an unattached
// member of the attribute's class: class rules first, then the inline
// style, which wins. When the element's "class" member is set or has a
// default, the rules of its class names are asked in order (the first that
// gives a text counts); without such a value (no member, or an unset one
// without default) the rule of the element name alone is asked once.
// True when a value was put into `result`; `binder` parses text into it.
COREKIT_API bool FindStyledValue(XmlAttribute& result, const XmlAttributeBinder& binder,
                                 XmlObject* element, std::u16string_view name);

// The first element description of a type information.
COREKIT_API const XmlElementTypeInfo& FirstElementTypeInfo(const XmlObjectTypeInfo& info);
