// XmlAttributeTypeInfo (kind 2): a member bound to one XML attribute. It
// carries the attribute's name and namespace, the binder that converts the
// member from and to text, an optional default member, and whether the
// member inherits from the enclosing element and takes style values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "xml/model/AttributeTypeInfo.h"

struct AttributeOffer;
class XmlAttribute;
class XmlAttributeBinder;

class COREKIT_API XmlAttributeTypeInfo : public AttributeTypeInfo {
public:
    // `namespaceUri` and `prefix` are static texts or null. Without a URI
    // the description takes the attribute without a namespace or in the
    // element's own namespace.
    XmlAttributeTypeInfo(std::uint32_t offset, ObjectTypeInfo* owningType, const char16_t* name,
                         std::uint32_t id, XmlAttributeBinder* binder,
                         const char16_t* namespaceUri = nullptr, const char16_t* prefix = nullptr);
    ~XmlAttributeTypeInfo() override;

    // Offered an attribute of a start tag: claims it when Takes says so and
    // parses its value into the object's member. True when it claimed the
    // attribute; when the member refused the value (ValueText::refusedType)
    // the member is unchanged and offer.refusedType names the type.
    virtual bool TryBindValue(XmlObject* object, XmlObject* root, AttributeOffer& offer) const;
    // Whether the description takes an attribute of this namespace (the
    // element's when the attribute has none) and local name: the local names
    // match, and the namespaces do when the description has one; without
    // one, only an attribute of no namespace or the element's own
    // (`ownNamespace`) is taken.
    bool Takes(std::u16string_view namespaceUri, std::u16string_view localName,
               bool ownNamespace) const noexcept;
    // Appends character data to the member (reporting twice `text.size()`
    // bytes to the root when "Max Document Size" is on); returns true.
    virtual bool AppendText(XmlObject* owner, XmlObject* root, std::u16string_view text) const;

    // False only when the description certainly refuses an attribute of
    // this local name: for descriptions of this very class, whose
    // TryBindValue decides by the name first, once the class description is
    // complete. Derived descriptions are always asked.
    bool MightTake(std::u16string_view localName) const noexcept {
        return !decidedByName_ || System::SameText(localName, GetName());
    }
    // Set when the class description is complete (XmlObjectTypeInfo).
    void SetDecidedByName(bool decided) noexcept { decidedByName_ = decided; }

    std::u16string_view GetNamespaceUri() const noexcept {
        return {namespaceUri_, namespaceUriLength_};
    }
    const char16_t* GetPrefix() const noexcept { return prefix_; }
    const std::u16string& GetQualifiedName() const noexcept { return qualifiedName_; }
    XmlAttributeBinder* GetBinder() const noexcept { return binder_; }
    XmlAttribute* GetDefault() const noexcept { return default_.get(); }
    bool IsInherited() const noexcept { return inherited_; }
    bool IsStyled() const noexcept { return styled_; }

    // Set while the class is described.
    void SetNamespace(const char16_t* namespaceUri, const char16_t* prefix);
    void SetDefault(std::unique_ptr<XmlAttribute> member);
    void SetInherited(bool inherited) noexcept { inherited_ = inherited; }
    void SetStyled(bool styled) noexcept { styled_ = styled; }

private:
    const char16_t* namespaceUri_ = nullptr;
    std::size_t namespaceUriLength_ = 0;
    const char16_t* prefix_ = nullptr;
    std::u16string qualifiedName_;
    XmlAttributeBinder* binder_;
    std::unique_ptr<XmlAttribute> default_;
    bool inherited_ = false;
    bool styled_ = false;
    bool decidedByName_ = false;
};
