/*
 * Defines the description's constructor, which only stores its five arguments and moves the name
 * in.
 */
#include "xml/model/AttributeTypeInfo.h"

#include <utility>

AttributeTypeInfo::AttributeTypeInfo(std::uint32_t offset, std::uint32_t kind,
                                     ObjectTypeInfo* owningType, std::u16string name,
                                     std::uint32_t id)
    : offset_(offset), kind_(kind), owningType_(owningType), name_(std::move(name)), id_(id) {}
