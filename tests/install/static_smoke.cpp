// Links the installed libcorekit.a: formats a message with the library's
// formatter and prints it.
#include <cstdio>

#include "modules/system/StringFormatStream.h"
#include "platform/Utf8.h"

int main() {
    const System::String text =
        System::StringFormatStream::Format(u"static: {0} items", System::String(u"3"));
    std::printf("%s\n", platform::ToUtf8(text.View()).c_str());
    return 0;
}
