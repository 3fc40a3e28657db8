#include "namespaces/drawing/SvgNamespace.h"

XmlNamespace& SvgNamespace() {
    // SVG is written in the default namespace almost everywhere; so are the
    // module's elements.
    static XmlNamespace ns(kSvgPrefix, kSvgNamespaceUri, true);
    return ns;
}

namespace {
// Registered even if no class description happened to ask for it first.
[[maybe_unused]] XmlNamespace& g_svg_at_startup = SvgNamespace();
}  // namespace
