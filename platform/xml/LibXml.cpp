#include "platform/xml/LibXml.h"

#include <libxml/parserInternals.h>

#include <mutex>
#include <string>

namespace platform::xml {

namespace {

void Silent(void*, const char*, ...) {}

// Every external resource (DTD, external entity) is refused: documents
// never make the process read files or the network.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

// libxml2 refuses any one token (a name, an attribute value, a comment, a
// processing instruction, a CDATA section, a literal of a declaration) that
// would need more than XML_MAX_LOOKUP_LIMIT bytes of look-ahead, and says
// only "Huge input lookup".
bool IsHugeInput(const xmlError* error) {
    return error && error->code == XML_ERR_INTERNAL_ERROR && error->message &&
           std::string_view(error->message).find("Huge input lookup") != std::string_view::npos;
}

}  // namespace

void EnsureLibXml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
        xmlThrDefSetGenericErrorFunc(nullptr, Silent);
        xmlThrDefSetStructuredErrorFunc(nullptr, nullptr);
    });
    xmlSetGenericErrorFunc(nullptr, Silent);
}

std::u16string ErrorText(const xmlError* error) {
    if (IsHugeInput(error)) {
        return u"A name, attribute value, comment, processing instruction, CDATA section or "
               u"declaration is longer than " +
               ToUtf16(std::to_string(XML_MAX_LOOKUP_LIMIT)) + u" bytes, the reader's limit.";
    }
    std::string_view text = error && error->message ? std::string_view(error->message) : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    if (text.empty())
        return u"XML parse error";
    // A message is one line: some of libxml2's break before their details
    // ("... indicate encoding !\nBytes: 0xE9 ...").
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return ToUtf16(line);
}

com::HResult ResultOfError(const xmlError* error) {
    if (!error)
        return com::XML_E_PARSE;
    if (IsHugeInput(error))
        return com::XML_E_LIMIT;
    switch (error->code) {
        case XML_ERR_ENTITY_LOOP:
            return com::XML_E_LIMIT;
        case XML_ERR_UNSUPPORTED_ENCODING:
        case XML_ERR_INVALID_ENCODING:
        case XML_I18N_CONV_FAILED:
            return com::XML_E_ENCODING;
        default:
            break;
    }
    if (error->message &&
        std::string_view(error->message).find("Excessive depth") != std::string_view::npos) {
        return com::XML_E_LIMIT;
    }
    return com::XML_E_PARSE;
}

std::u16string ExpansionLimitText() {
    return u"Entity expansion limit exceeded: the entities expand to more than " +
           ToUtf16(std::to_string(kMaxEntityExpansion)) + u" characters.";
}

std::u16string UnpairedSurrogateText(std::u16string_view text, std::size_t index) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const char16_t unit = index < text.size() ? text[index] : 0;
    std::u16string message = u"The text is not valid UTF-16: unpaired surrogate U+";
    for (int shift = 12; shift >= 0; shift -= 4)
        message.push_back(kHex[(unit >> shift) & 0xF]);
    message.push_back(u'.');
    return message;
}

void PositionInText(std::u16string_view text, std::size_t index, int* line, int* column) {
    int l = 1, c = 1;
    for (std::size_t i = 0; i < index && i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'\n') {
            ++l;
            c = 1;
        } else if (unit < 0xDC00 || unit > 0xDFFF || i == 0 || text[i - 1] < 0xD800 ||
                   text[i - 1] > 0xDBFF) {
            ++c;  // the second half of a surrogate pair is no character of its own
        }
    }
    *line = l;
    *column = c;
}

}  // namespace platform::xml
