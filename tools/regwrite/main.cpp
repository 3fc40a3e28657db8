// regwrite FILE: writes the settings of FILE below SOFTWARE\Tamsil\ in the
// machine hive. The arguments, joined with single blanks, are the path.
// Without any argument it says how it is called and fails.
#include <cstdio>
#include <string>

#include "modules/system/String.h"
#include "platform/Utf8.h"
#include "tools/regwrite/SettingsWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(
            "usage: regwrite FILE  (writes the settings of FILE, lines \"key path\\value name = "
            "data\", below SOFTWARE\\Tamsil\\ in the machine hive)\n",
            stderr);
        return 1;
    }
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            path += ' ';
        path += argv[i];
    }
    SettingsWriter writer(stderr);
    return writer.Run(System::String(platform::ToUtf16(path)));
}
