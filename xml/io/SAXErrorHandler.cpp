/*
 * Routes error, fatalError and ignorableWarning alike into Record and returns S_OK from each,
 * ignoring the code argument. Each report overwrites the one before, so only the latest, of
 * whatever severity, can be read back.
 */
#include "xml/io/SAXErrorHandler.h"

using platform::com::HResult;
using platform::com::S_OK;

void SAXErrorHandler::Record(platform::xml::ISAXLocator* locator, std::u16string_view message) {
    while (!message.empty() && System::String::IsWhiteSpace(message.front()))
        message.remove_prefix(1);
    while (!message.empty() && System::String::IsWhiteSpace(message.back()))
        message.remove_suffix(1);
    message_ = System::String(std::u16string(message));
    // Position is reset before asking the locator, so a report without one reads 0, 0 instead of
    // the previous report's place.
    line_ = 0;
    column_ = 0;
    if (locator) {
        locator->getLineNumber(&line_);
        locator->getColumnNumber(&column_);
    }
}

HResult SAXErrorHandler::error(platform::xml::ISAXLocator* locator, std::u16string_view message,
                               HResult) {
    Record(locator, message);
    return S_OK;
}

HResult SAXErrorHandler::fatalError(platform::xml::ISAXLocator* locator,
                                    std::u16string_view message, HResult) {
    Record(locator, message);
    return S_OK;
}

HResult SAXErrorHandler::ignorableWarning(platform::xml::ISAXLocator* locator,
                                          std::u16string_view message, HResult) {
    Record(locator, message);
    return S_OK;
}
