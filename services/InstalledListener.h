// InstalledListener: the base of the ready message listeners
// (StandardErrorListener, SyslogListener), which a program installs with
// one call and may take out again:
//
//   SmartPtr<StandardErrorListener> console = StandardErrorListener::Install();
//   ...
//   console->Remove();
//
// A listener wants the kinds of its mask (errors and warnings unless the
// program asks for more). The application's list keeps an installed
// listener alive; the SmartPtr that Install returns may be dropped. Like
// every change of the listener list, install and remove while no other
// thread publishes.
#pragma once

#include <cstdint>
#include <string_view>

#include "modules/system/Application.h"
#include "modules/system/Export.h"
#include "modules/system/MessageListener.h"
#include "xml/model/SmartPtr.h"

// Message kinds as bits: bit n stands for kind n.
using MessageKindMask = std::uint32_t;
inline constexpr MessageKindMask kWantInformation = 1u << System::kMessageInformation;
inline constexpr MessageKindMask kWantErrors = 1u << System::kMessageError;
inline constexpr MessageKindMask kWantWarnings = 1u << System::kMessageWarning;
inline constexpr MessageKindMask kWantTraces = 1u << System::kMessageTrace;
inline constexpr MessageKindMask kWantErrorsAndWarnings = kWantErrors | kWantWarnings;
inline constexpr MessageKindMask kWantAllKinds =
    kWantInformation | kWantErrors | kWantWarnings | kWantTraces;

class COREKIT_API InstalledListener : public System::MessageListener {
public:
    bool WantsKind(std::int32_t kind) override;
    MessageKindMask Kinds() const noexcept { return kinds_; }

    // Takes the listener out of the application's list; false when it was
    // not in it.
    bool Remove();

    // "info", "error", "warning", "trace"; "message" for any other kind.
    static const char* KindName(std::int32_t kind) noexcept;

protected:
    explicit InstalledListener(MessageKindMask kinds) noexcept : kinds_(kinds) {}

    // The text without the line breaks at its end: the outputs end each
    // message themselves.
    static std::u16string_view TrimmedText(const System::String& text) noexcept;

    // Appends `listener` to the application's list and returns it.
    template <class Listener>
    static SmartPtr<Listener> Add(Listener* listener) {
        SmartPtr<Listener> kept(listener);
        System::AddMessageListener(listener);
        return kept;
    }

private:
    MessageKindMask kinds_;
};
