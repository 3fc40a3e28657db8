// Where a namespace URI finds its module: the program's entries, the
// registry hives and the registration files in the module folders, on real
// temporary hives and real files. Nothing is loaded here (see
// NamespaceModulesTest.cpp for the loads).
#include "xml/io/ModuleRegistrations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "HiveEnvironment.h"
#include "RecordingListener.h"
#include "modules/system/ModulePath.h"
#include "modules/system/RegKey.h"
#include "platform/ModuleLoader.h"
#include "platform/Utf8.h"
#include "services/Settings.h"

namespace {

using Source = ModuleRegistrations::Source;

// The URI most tests look up; each case sets its sources up to name it or not.
const std::string kUri = "urn:example:recipe";
// Full registry path: the settings root with the registrations' own key appended, used for both
// hives.
const System::String kRegistryKey =
    System::String(kSettingsRootPath) + System::String(ModuleRegistrations::kRegistryKey);

std::string U8(std::u16string_view text) {
    return platform::ToUtf8(text);
}

System::String Text(const std::string& text) {
    return System::String(platform::ToUtf16(text));
}

// A module folder below the temporary folder, made on first use.
std::string Folder(const HiveEnvironment& hives, const std::string& name) {
    // The folder lies inside this HiveEnvironment's temporary directory, so each environment gets
    // its own; create_directories does nothing when it already exists.
    const std::string path = hives.dir.File(name);
    std::filesystem::create_directories(path);
    return path;
}

void WriteRegistration(const std::string& folder, const std::string& name,
                       const std::string& text) {
    // Binary mode keeps "\r\n" line ends exactly as written, which the format test relies on.
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
}

void SetRegistry(RegKey::Handle root, const std::string& uri, const std::string& file) {
    RegKey key(root, kRegistryKey.CStr(), true);
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed write does not stop
    // the calling test by itself.
    ASSERT_TRUE(key.SetString(Text(uri).CStr(), Text(file)));
}

// Registrations whose program folder is "program" below the temporary
// folder.
ModuleRegistrations Make(const HiveEnvironment& hives, const std::vector<std::string>& folders) {
    std::vector<System::String> list;
    for (const std::string& folder : folders)
        list.push_back(Text(folder));
    // The program folder need not exist; libraries the program registers by relative name are
    // expected below it, as the P/ cases show.
    return ModuleRegistrations(Text(hives.dir.File("program")), std::move(list));
}

// "source path" of what Find gives, or "none".
std::string Found(ModuleRegistrations& registrations, const std::string& uri) {
    const auto entry = registrations.Find(platform::ToUtf16(uri));
    if (!entry)
        return "none";
    // Anything that is neither Program nor Registry is printed as file.
    const char* source = entry->source == Source::Program    ? "program"
                         : entry->source == Source::Registry ? "registry"
                                                             : "file";
    return std::string(source) + " " + U8(entry->path.View());
}

// Lets a freshly made object go straight in, as in Found(Make(hives, {}), uri).
std::string Found(ModuleRegistrations&& registrations, const std::string& uri) {
    return Found(registrations, uri);
}

// Each source alone and together: the program's entry beats the registry,
// the registry beats the files, the user hive beats the machine hive.
TEST(ModuleRegistrations, TheFirstSourceThatNamesAUriDecides) {
    const struct {
        const char* name;
        bool program, user, machine, file;
        const char* expected;
    } cases[] = {
        {"nothing", false, false, false, false, "none"},
        {"program", true, false, false, false, "program P/by-program.so"},
        {"machine", false, false, true, false, "registry /m/by-machine.so"},
        {"user", false, true, false, false, "registry /u/by-user.so"},
        {"file", false, false, false, true, "file D/mods/by-file.so"},
        {"all", true, true, true, true, "program P/by-program.so"},
        {"registry and file", false, true, true, true, "registry /u/by-user.so"},
        {"machine and file", false, false, true, true, "registry /m/by-machine.so"},
    };
    // A new HiveEnvironment per case, so keys and files from one case never reach the next.
    for (const auto& c : cases) {
        HiveEnvironment hives;
        const std::string modules = Folder(hives, "mods");
        if (c.user)
            SetRegistry(RegKey::CurrentUser(), kUri, "/u/by-user.so");
        if (c.machine)
            SetRegistry(RegKey::LocalMachine(), kUri, "/m/by-machine.so");
        if (c.file)
            WriteRegistration(modules, "recipe.module",
                              "Library=by-file.so\nNamespace=" + kUri + "\n");
        ModuleRegistrations registrations = Make(hives, {modules});
        // Register is called after Make, so the entry belongs to this object only.
        if (c.program)
            registrations.Register(Text(kUri), Text("by-program.so"));
        std::string expected = c.expected;
        // Placeholders: replacing the single character P with the program folder turns
        // P/by-program.so into <temp>/program/by-program.so, and D becomes the temporary folder
        // itself, so D/mods/by-file.so resolves the file's library next to its registration in
        // mods.
        if (const auto at = expected.find("P/"); at != std::string::npos)
            expected.replace(at, 1, hives.dir.File("program"));
        if (const auto at = expected.find("D/"); at != std::string::npos)
            expected.replace(at, 1, hives.dir.Path().string());
        EXPECT_EQ(Found(registrations, kUri), expected) << c.name;
    }
}

TEST(ModuleRegistrations, UrisCompareExactlyAndLaterRegistrationsReplace) {
    HiveEnvironment hives;
    SetRegistry(RegKey::LocalMachine(), "urn:Example:Case", "/m/case.so");
    ModuleRegistrations registrations = Make(hives, {});
    // The second registration replaces the first, and an absolute path is kept as it stands, with
    // no program folder in front.
    registrations.Register(Text(kUri), Text("/first.so"));
    registrations.Register(Text(kUri), Text("/second.so"));
    EXPECT_EQ(Found(registrations, kUri), "program /second.so");
    // The registry's names compare without case; URIs do not.
    EXPECT_EQ(Found(registrations, "urn:example:case"), "none");
    EXPECT_EQ(Found(registrations, "urn:Example:Case"), "registry /m/case.so");
    // A registry value that is not a string names no module.
    RegKey(RegKey::LocalMachine(), kRegistryKey.CStr(), true).SetDword(u"urn:example:number", 1);
    // A fresh object, because registrations has already read the registry and would not see the
    // value written above.
    EXPECT_EQ(Found(Make(hives, {}), "urn:example:number"), "none");
}

// The registry and the files are read once, at the first lookup that gets
// that far: what is written later is not seen by that object.
TEST(ModuleRegistrations, RegistryAndFilesAreReadOnce) {
    HiveEnvironment hives;
    const std::string modules = Folder(hives, "mods");
    ModuleRegistrations registrations = Make(hives, {modules});
    // This first lookup reads both the registry and the folder and finds nothing.
    EXPECT_EQ(Found(registrations, kUri), "none");
    SetRegistry(RegKey::CurrentUser(), kUri, "/u/late.so");
    WriteRegistration(modules, "late.module", "Library=/late.so\nNamespace=" + kUri + "\n");
    // Same object: the key and file written after the first lookup stay unseen.
    EXPECT_EQ(Found(registrations, kUri), "none");
    // A new object reads both, and the user hive's entry wins over the new file.
    EXPECT_EQ(Found(Make(hives, {modules}), kUri), "registry /u/late.so");
}

TEST(ModuleRegistrations, RegistrationFilesFollowTheirFormat) {
    HiveEnvironment hives;
    const std::string a = Folder(hives, "a");
    const std::string b = Folder(hives, "b");
    // Blank lines, comments, blanks around keys and values, CRLF line ends,
    // keys it does not know, several namespaces, an absolute library.
    WriteRegistration(a, "shapes.module",
                      "# corekit namespace module\r\n\r\n  Library = libshapes.so \r\n"
                      "Description=whatever it says\r\nNamespace=urn:x:one\r\n"
                      "Namespace = urn:x:two\r\n");
    // No final newline and the keys in the other order; the absolute Library is used unchanged.
    WriteRegistration(a, "absolute.module", "Namespace=urn:x:abs\nLibrary=/opt/x/libabs.so");
    // Files are read in name order, folders in their order: the first
    // that names a URI serves it.
    WriteRegistration(a, "z-later.module", "Library=libz.so\nNamespace=urn:x:one\n");
    WriteRegistration(b, "early.module",
                      "Library=libb.so\nNamespace=urn:x:two\nNamespace=urn:x:b\n");
    // Not registration files: another ending, a folder.
    WriteRegistration(a, "other.txt", "Library=libother.so\nNamespace=urn:x:other\n");
    // A folder named like a registration file is skipped along with other.txt; the empty listener
    // below shows neither draws a warning.
    std::filesystem::create_directories(a + "/dir.module");

    ScopedListener listener(new RecordingListener);
    ModuleRegistrations registrations = Make(hives, {a, b});
    const struct {
        const char* uri;
        std::string expected;
    } cases[] = {
        {"urn:x:one", "file " + a + "/libshapes.so"},
        {"urn:x:two", "file " + a + "/libshapes.so"},
        {"urn:x:abs", "file /opt/x/libabs.so"},
        {"urn:x:b", "file " + b + "/libb.so"},
        {"urn:x:other", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(registrations, c.uri), c.expected) << c.uri;
    EXPECT_TRUE(listener->messages.empty());
    // Uris lists each URI once, in reading order: absolute.module, then shapes.module, while
    // z-later.module only repeats urn:x:one, and then b's early.module adds urn:x:b.
    std::vector<std::string> uris;
    for (const System::String& uri : registrations.Uris())
        uris.push_back(U8(uri.View()));
    EXPECT_EQ(uris, (std::vector<std::string>{"urn:x:abs", "urn:x:one", "urn:x:two", "urn:x:b"}));
}

TEST(ModuleRegistrations, ABrokenRegistrationFileIsIgnoredWithOneWarning) {
    HiveEnvironment hives;
    const std::string folder = Folder(hives, "mods");
    const struct {
        const char* file;
        const char* text;
        const char* why;
    } cases[] = {
        {"a.module", "Namespace=urn:x:a\n", "it names no Library"},
        {"b.module", "Library=\nNamespace=urn:x:b\n", "it names no Library"},
        {"c.module", "Library=libc.so\n", "it names no Namespace"},
        {"d.module", "Library=libd.so\nLibrary=libe.so\nNamespace=urn:x:d\n",
         "it names Library twice"},
        {"e.module", "Library=libe.so\nNamespace urn:x:e\n", "line 2 is not Key=Value"},
    };
    for (const auto& c : cases)
        WriteRegistration(folder, c.file, c.text);
    // Too large to be a registration file.
    WriteRegistration(folder, "f.module",
                      "Library=libf.so\nNamespace=urn:x:f\n" +
                          std::string(ModuleRegistrations::kMaxFileSize, '#'));

    ScopedListener listener(new RecordingListener);
    ModuleRegistrations registrations = Make(hives, {folder});
    // c.module names no Namespace, so it has no URI to look up, though it still draws its warning.
    for (const char* uri : {"urn:x:a", "urn:x:b", "urn:x:d", "urn:x:e", "urn:x:f"})
        EXPECT_EQ(Found(registrations, uri), "none") << uri;
    std::vector<RecordingListener::Message> expected;
    // One kind 2 warning per broken file, in name order a to f, each with the full path and
    // reason; f.module is padded with kMaxFileSize bytes on top of its two lines, so it exceeds
    // the limit whatever that limit is.
    for (const auto& c : cases)
        expected.push_back({2, platform::ToUtf16("Module registration file '" + folder + "/" +
                                                 c.file + "' is ignored: " + c.why + ".")});
    expected.push_back({2, platform::ToUtf16("Module registration file '" + folder +
                                             "/f.module' is ignored: it cannot be read, or is "
                                             "larger than 64 KiB.")});
    EXPECT_EQ(listener->messages, expected);
}

TEST(ModuleRegistrations, TheProcessFoldersAreTheProgramsThenTheModulePathThenTheInstalls) {
    const std::string program(platform::ToUtf8(GetModuleDirectory().View()));
    const struct {
        const char* value;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, {program}},
        {"", {program}},
        {"/x/a:/x/b", {program, "/x/a", "/x/b"}},
        // Empty entries and repeats count once; a trailing slash is dropped.
        {"::/x/a/:/x/a::", {program, "/x/a"}},
    };
    for (const auto& c : cases) {
        // Overwrite 1 replaces whatever value the previous case left.
        if (c.value)
            setenv("COREKIT_MODULE_PATH", c.value, 1);
        else
            unsetenv("COREKIT_MODULE_PATH");
        std::vector<std::string> folders;
        for (const System::String& folder : ModuleRegistrations::ProcessFolders())
            folders.push_back(U8(folder.View()));
        // The install's folder comes last.
        ASSERT_EQ(folders.size(), c.expected.size() + 1) << (c.value ? c.value : "unset");
        // Only the last folder is the install's; the ones before it are compared with the expected
        // list.
        EXPECT_EQ(folders.back(), U8(platform::InstalledModuleFolder()));
        folders.pop_back();
        EXPECT_EQ(folders, c.expected) << (c.value ? c.value : "unset");
    }
    // Leaves the variable unset, the state of the nullptr case.
    unsetenv("COREKIT_MODULE_PATH");
}

TEST(ModuleRegistrations, PlacesNameEverySourceOnOneLine) {
    HiveEnvironment hives;
    // Places gives one line: the program's registrations, the registry key, then the module
    // folders joined by a comma and a blank.
    const std::u16string places = Make(hives, {"/x/a", "/x/b"}).Places();
    EXPECT_EQ(U8(places),
              "the program's registrations, the registry key SOFTWARE\\Tamsil\\Namespace Modules, "
              "*.module files in /x/a, /x/b");
}

}  // namespace
