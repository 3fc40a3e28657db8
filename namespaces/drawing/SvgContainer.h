// SvgContainer: the base of the elements that hold other elements ("svg",
// "g"): the module's element classes among their children are made as
// such; the rest is kept as every SvgElement keeps it, in the same list.
#pragma once

#include "namespaces/drawing/SvgElement.h"

class SvgContainer : public SvgElement {
    COREKIT_XML_CLASS(SvgContainer, SvgElement)

protected:
    SvgContainer() = default;
};
