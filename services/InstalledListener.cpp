/*
 * Implements the kind-mask test, removal from the application's list, kind names and the trimming
 * of line breaks at the end of a message; each helper stands alone, and the only state they use is
 * the mask.
 */
#include "services/InstalledListener.h"

// Kinds outside 0 to 31 are refused before any shift, since shifting 1u by 32 or more is
// undefined; kind 5, for instance, is wanted only when bit 5 of the mask is set.
bool InstalledListener::WantsKind(std::int32_t kind) {
    return kind >= 0 && kind < 32 && (kinds_ & (1u << kind)) != 0;
}

bool InstalledListener::Remove() {
    return System::RemoveMessageListener(this);
}

const char* InstalledListener::KindName(std::int32_t kind) noexcept {
    switch (kind) {
        case System::kMessageInformation:
            return "info";
        case System::kMessageError:
            return "error";
        case System::kMessageWarning:
            return "warning";
        case System::kMessageTrace:
            return "trace";
        default:
            return "message";
    }
}

std::u16string_view InstalledListener::TrimmedText(const System::String& text) noexcept {
    std::u16string_view view = text.View();
    // Strips any run of "\r" and "\n" at the end, so "a\r\n" gives "a"; the view points into
    // `text` and is valid only as long as `text` is.
    while (!view.empty() && (view.back() == u'\n' || view.back() == u'\r'))
        view.remove_suffix(1);
    return view;
}
