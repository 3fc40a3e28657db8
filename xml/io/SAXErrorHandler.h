// SAXErrorHandler: the error handler of a load. It keeps the reader's last
// diagnostic, white space trimmed, with the line and column where it was
// reported; the load turns it into the core error its caller sees. Every
// report returns success, so the reader decides by itself whether to go on.
#pragma once

#include <cstdint>

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "platform/com/ComObject.h"
#include "platform/xml/SaxInterfaces.h"

class COREKIT_API SAXErrorHandler final
    : public platform::com::ComObject<platform::xml::ISAXErrorHandler> {
public:
    SAXErrorHandler() = default;

    platform::com::HResult error(platform::xml::ISAXLocator* locator, std::u16string_view message,
                                 platform::com::HResult code) override;
    platform::com::HResult fatalError(platform::xml::ISAXLocator* locator,
                                      std::u16string_view message,
                                      platform::com::HResult code) override;
    platform::com::HResult ignorableWarning(platform::xml::ISAXLocator* locator,
                                            std::u16string_view message,
                                            platform::com::HResult code) override;

    // The last report (empty, 0, 0 before any).
    const System::String& GetMessage() const noexcept { return message_; }
    std::int32_t GetLine() const noexcept { return line_; }
    std::int32_t GetColumn() const noexcept { return column_; }

private:
    void Record(platform::xml::ISAXLocator* locator, std::u16string_view message);

    System::String message_;
    std::int32_t line_ = 0;
    std::int32_t column_ = 0;
};
