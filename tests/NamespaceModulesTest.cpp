// Namespaces loaded on demand from real module files: the order in which a
// URI finds its module, the loader's reasons when a module does not load,
// the one-line warning for a URI without a module, and the schema a module
// carries. The order is tested in child processes (namespace_probe), each
// of which starts with nothing loaded; the rest in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HiveEnvironment.h"
#include "RecordingListener.h"
#include "modules/system/ModulePath.h"
#include "modules/system/RegKey.h"
#include "platform/Utf8.h"
#include "services/ECoreException.h"
#include "services/Settings.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"
#include "xml/schema/SchemaStore.h"
#include "xml/schema/XSchema.h"
#include "xml/schema/XSchemaRootElementsEnumerator.h"

namespace {

namespace fs = std::filesystem;

const std::string kProbe = std::string(COREKIT_TEST_PROGRAM_DIR) + "/namespace_probe";
const std::string kRegwrite = std::string(COREKIT_TOOL_DIR) + "/regwrite";
const std::string kRecipeUri = "urn:example:recipe";
const std::string kSvgUri = "http://www.w3.org/2000/svg";
const std::string kPlotsUri = "urn:tamsil:plots";

std::string ProgramDirectory() {
    return platform::ToUtf8(GetModuleDirectory().View());
}

// The test modules, built next to the test program.
// The test modules lie beside the tests; the SVG module in the build's
// module folder.
std::string TestModule(const std::string& name) {
    if (name == "drawing")
        return COREKIT_DRAWING_MODULE;
    return ProgramDirectory() + "/lib" + name + ".so";
}

std::string U8(std::u16string_view text) {
    return platform::ToUtf8(text);
}

// A copy of the probe in a folder of its own (its program folder), with
// real hives and module folders around it.
class ProbeSetup {
public:
    ProbeSetup() {
        fs::create_directories(Folder("bin"));
        fs::copy_file(kProbe, Folder("bin") + "/namespace_probe");
        env = hives.env;
    }
    std::string Folder(const std::string& name) {
        const std::string path = hives.dir.File(name);
        fs::create_directories(path);
        return path;
    }
    // A copy of a test module, so that the trace of its load tells which
    // source named it.
    std::string CopyModule(const std::string& module, const std::string& folder,
                           const std::string& fileName) {
        const std::string path = Folder(folder) + "/" + fileName;
        fs::copy_file(TestModule(module), path, fs::copy_options::overwrite_existing);
        return path;
    }
    void WriteRegistration(const std::string& folder, const std::string& name,
                           const std::string& library, const std::string& uri) {
        std::ofstream(Folder(folder) + "/" + name)
            << "# corekit namespace module\nLibrary=" << library << "\nNamespace=" << uri << "\n";
    }
    void SetRegistry(RegKey::Handle root, const std::string& uri, const std::string& file) {
        RegKey key(root, (std::u16string(kSettingsRootPath) + u"Namespace Modules").c_str(), true);
        ASSERT_TRUE(
            key.SetString(platform::ToUtf16(uri).c_str(), System::String(platform::ToUtf16(file))));
    }
    ChildResult Run(const std::vector<std::string>& arguments) {
        return RunChild(Folder("bin") + "/namespace_probe", arguments, env);
    }

    HiveEnvironment hives;
    std::map<std::string, std::string> env;
};

// The module file a probe run loaded, from its trace; empty when none.
std::string LoadedFile(const ChildResult& run) {
    const std::string mark = "3 Loaded namespace module ";
    const auto at = run.out.find(mark);
    if (at == std::string::npos)
        return "";
    const auto end = run.out.find('\n', at);
    return run.out.substr(at + mark.size(), end - at - mark.size());
}

TEST(NamespaceModules, EachSourceInItsOrder) {
    // Every source names a copy of the recipe module of its own; the one
    // loaded tells which source won.
    const struct {
        const char* name;
        bool registered, user, machine, file;
        const char* winner;
    } cases[] = {
        {"registered", true, false, false, false, "registered"},
        {"user hive", false, true, false, false, "user"},
        {"machine hive", false, false, true, false, "machine"},
        {"registration file", false, false, false, true, "file"},
        {"registered beats registry and file", true, true, true, true, "registered"},
        {"registry beats file", false, false, true, true, "machine"},
        {"user hive beats machine hive", false, true, true, true, "user"},
    };
    for (const auto& c : cases) {
        ProbeSetup setup;
        std::vector<std::string> arguments;
        if (c.registered)
            arguments = {"--register", kRecipeUri,
                         setup.CopyModule("recipe", "registered", "a.so")};
        if (c.user)
            setup.SetRegistry(RegKey::CurrentUser(), kRecipeUri,
                              setup.CopyModule("recipe", "user", "a.so"));
        if (c.machine)
            setup.SetRegistry(RegKey::LocalMachine(), kRecipeUri,
                              setup.CopyModule("recipe", "machine", "a.so"));
        if (c.file) {
            setup.CopyModule("recipe", "file", "librecipe.so");
            setup.WriteRegistration("file", "recipe.module", "librecipe.so", kRecipeUri);
            setup.env["COREKIT_MODULE_PATH"] = setup.Folder("file");
        }
        arguments.push_back(kRecipeUri);
        const ChildResult run = setup.Run(arguments);
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.err;
        EXPECT_NE(run.out.find(kRecipeUri + " -> recipe\n"), std::string::npos) << c.name << "\n"
                                                                                << run.out;
        EXPECT_EQ(fs::path(LoadedFile(run)).parent_path().filename().string(), c.winner)
            << c.name << "\n"
            << run.out;
    }
}

TEST(NamespaceModules, TheModuleFoldersInTheirOrder) {
    // The program's folder, then COREKIT_MODULE_PATH in its order, then the
    // install's folder (the build's, not written here).
    ProbeSetup setup;
    for (const char* folder : {"bin", "path1", "path2"}) {
        setup.CopyModule("recipe", folder, "librecipe.so");
        setup.WriteRegistration(folder, "recipe.module", "librecipe.so", kRecipeUri);
    }
    setup.env["COREKIT_MODULE_PATH"] = setup.Folder("path1") + ":" + setup.Folder("path2");
    EXPECT_EQ(fs::path(LoadedFile(setup.Run({kRecipeUri}))).parent_path().filename(), "bin");
    fs::remove(setup.Folder("bin") + "/recipe.module");
    EXPECT_EQ(fs::path(LoadedFile(setup.Run({kRecipeUri}))).parent_path().filename(), "path1");
    fs::remove(setup.Folder("path1") + "/recipe.module");
    EXPECT_EQ(fs::path(LoadedFile(setup.Run({kRecipeUri}))).parent_path().filename(), "path2");
}

TEST(NamespaceModules, AFixedNamespaceUsesItsFileInTheProgramsFolderFirst) {
    ProbeSetup setup;
    // Present in the program's folder: it wins over a registration.
    setup.CopyModule("plots", "bin", "libplots.so");
    setup.CopyModule("plots", "elsewhere", "libplots.so");
    const std::string elsewhere = setup.Folder("elsewhere") + "/libplots.so";
    const ChildResult plots = setup.Run({"--register", kPlotsUri, elsewhere, kPlotsUri});
    EXPECT_EQ(LoadedFile(plots), setup.Folder("bin") + "/libplots.so") << plots.out;
    EXPECT_NE(plots.out.find(kPlotsUri + " -> none\n"), std::string::npos) << plots.out;

    // Absent there, the lookup goes on: an installed program finds the SVG
    // module through the registration file in a module folder.
    setup.CopyModule("drawing", "modules", "libdrawing.so");
    setup.WriteRegistration("modules", "drawing.module", "libdrawing.so", kSvgUri);
    setup.env["COREKIT_MODULE_PATH"] = setup.Folder("modules");
    const ChildResult svg = setup.Run({kSvgUri, "--schema"});
    EXPECT_EQ(svg.status, 0) << svg.err;
    EXPECT_EQ(LoadedFile(svg), setup.Folder("modules") + "/libdrawing.so") << svg.out;
    EXPECT_NE(svg.out.find(kSvgUri + " -> svg\n"), std::string::npos) << svg.out;
    // Its schema came with it.
    EXPECT_NE(svg.out.find("schema " + kSvgUri + " svg\n"), std::string::npos) << svg.out;
}

// A module loaded after the schema was first used joins it: the tables and
// the merged document answer for its namespace from then on, while what was
// handed out before (an enumeration begun) goes on with the schema it began
// with.
TEST(NamespaceModules, AModuleLoadedLaterJoinsTheSchemaInUse) {
    ProbeSetup setup;
    setup.CopyModule("drawing", "bin", "libdrawing.so");
    setup.CopyModule("recipe", "modules", "librecipe.so");
    setup.WriteRegistration("modules", "recipe.module", "librecipe.so", kRecipeUri);
    setup.env["COREKIT_MODULE_PATH"] = setup.Folder("modules");
    const ChildResult run = setup.Run({kSvgUri, "--tables", kRecipeUri, "--hold", kRecipeUri,
                                       "--tables", kRecipeUri, "--schema"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "3 Loaded namespace module " + setup.Folder("bin") + "/libdrawing.so\n" +
                           kSvgUri + " -> svg\ntables " + kRecipeUri +
                           ": no\n3 Loaded namespace module " + setup.Folder("modules") +
                           "/librecipe.so\n" + kRecipeUri + " -> recipe\ntables " + kRecipeUri +
                           ": yes\nschema " + kSvgUri + " svg\nschema " + kRecipeUri +
                           " recipe\nheld " + kSvgUri + " svg\n");
}

// An installer registers its module with regwrite in the machine hive.
TEST(NamespaceModules, AModuleRegisteredWithRegwriteLoads) {
    ProbeSetup setup;
    const std::string module = setup.CopyModule("recipe", "pkg", "librecipe.so");
    const std::string settings =
        setup.hives.dir.Write("recipe.settings", "# recipe module\nNamespace Modules\\" +
                                                     kRecipeUri + " = " + module + "\n");
    const ChildResult written = RunChild(kRegwrite, {settings}, setup.env);
    ASSERT_EQ(written.status, 0) << written.err;
    const ChildResult run = setup.Run({"--known", kRecipeUri});
    EXPECT_EQ(LoadedFile(run), module) << run.out;
    EXPECT_NE(run.out.find("known " + kRecipeUri + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(kRecipeUri + " -> recipe\n"), std::string::npos) << run.out;
}

TEST(NamespaceModules, KnownUrisListEverySourceWithoutLoading) {
    ProbeSetup setup;
    setup.CopyModule("plots", "bin", "libplots.so");
    setup.SetRegistry(RegKey::CurrentUser(), "urn:x:registry", "/nowhere/a.so");
    setup.WriteRegistration("bin", "b.module", "/nowhere/b.so", "urn:x:file");
    const ChildResult run = setup.Run({"--register", "urn:x:program", "/nowhere/c.so", "--known"});
    // Last, what the library's own module folder registers: the build
    // tree's, which holds the SVG module's registration file.
    EXPECT_EQ(run.out, "known " + kPlotsUri +
                           "\n"
                           "known urn:x:program\nknown urn:x:registry\nknown urn:x:file\n"
                           "known http://www.w3.org/2000/svg\n");
}

// Eight threads meet a namespace whose module nobody has loaded yet, and ask
// the schema store for its tables while it loads: one load, one answer.
TEST(NamespaceModulesConcurrent, EightThreadsLoadANewModuleOnce) {
    ProbeSetup setup;
    setup.CopyModule("recipe", "modules", "librecipe.so");
    setup.WriteRegistration("modules", "recipe.module", "librecipe.so", kRecipeUri);
    setup.CopyModule("drawing", "modules", "libdrawing.so");
    setup.WriteRegistration("modules", "drawing.module", "libdrawing.so", kSvgUri);
    setup.env["COREKIT_MODULE_PATH"] = setup.Folder("modules");
    const ChildResult run =
        setup.Run({"--threads", "8", kRecipeUri, kSvgUri, "urn:x:nobody", kRecipeUri});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("threads agree\n"), std::string::npos) << run.out;
    std::size_t loads = 0;
    for (std::size_t at = run.out.find("Loaded namespace module"); at != std::string::npos;
         at = run.out.find("Loaded namespace module", at + 1))
        ++loads;
    EXPECT_EQ(loads, 2u) << run.out;
}

// The three ways a module fails to load each give the loader's reason.
TEST(NamespaceModules, AModuleThatDoesNotLoadRaisesWithTheLoadersReason) {
    TempDir dir;
    const std::string text = dir.Write("libtext.so",
                                       "not a library, but long enough to be read "
                                       "as the start of an ELF file header");
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir.File("libmissing.so"), "cannot open shared object file: No such file or directory"},
        {text, "invalid ELF header"},
        {TestModule("unresolved"), "undefined symbol: CorekitTestSymbolNobodyDefines"},
    };
    for (const auto& c : cases) {
        const std::u16string expected =
            platform::ToUtf16("Can't load module " + c.path + ": " + c.reason);
        try {
            LoadNamespaceModule(System::String(platform::ToUtf16(c.path)));
            ADD_FAILURE() << c.path << " loaded";
        } catch (const ECoreException& e) {
            EXPECT_EQ(e.GetMessageText(), expected);
        }
        // Named for a namespace, the lookup raises the same.
        const std::string uri = "urn:example:fails:" + fs::path(c.path).filename().string();
        RegisterNamespaceModule(System::String(platform::ToUtf16(uri)),
                                System::String(platform::ToUtf16(c.path)));
        for (int attempt = 0; attempt < 2; ++attempt) {  // tried again each time
            try {
                LookupNamespace(System::String(platform::ToUtf16(uri)));
                ADD_FAILURE() << c.path << " loaded";
            } catch (const ECoreException& e) {
                EXPECT_EQ(e.GetMessageText(), expected);
            }
        }
    }
}

TEST(NamespaceModules, AUriWithoutAModuleIsOneWarningThatSaysWhereItLooked) {
    ScopedListener listener(new RecordingListener);
    EXPECT_EQ(LookupNamespace(System::String(u"urn:example:nobody")), nullptr);
    ASSERT_EQ(listener->messages.size(), 1u);
    const std::string line = U8(listener->messages[0].text);
    EXPECT_EQ(listener->messages[0].kind, 2);
    EXPECT_EQ(line.rfind("Unknown namespace URI: 'urn:example:nobody'; no module is registered "
                         "for it (looked in: the program's registrations, the registry key "
                         "SOFTWARE\\Tamsil\\Namespace Modules, *.module files in " +
                             ProgramDirectory(),
                         0),
              0u)
        << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.back(), ')') << line;

    // A fixed namespace whose file is missing names that file first.
    listener->messages.clear();
    EXPECT_EQ(LookupNamespace(System::String(u"urn:schemas-microsoft-com:vml")), nullptr);
    ASSERT_EQ(listener->messages.size(), 1u);
    EXPECT_NE(U8(listener->messages[0].text)
                  .find("(looked in: " + ProgramDirectory() + "/libshapes.so, the program's"),
              std::string::npos)
        << U8(listener->messages[0].text);
}

// The recipe module's schema joins the process's schema when the module
// loads, and validates the module's documents.
TEST(NamespaceModules, AModulesSchemaValidatesItsDocuments) {
    const System::String uri(platform::ToUtf16(kRecipeUri));
    RegisterNamespaceModule(uri, System::String(u"librecipe.so"));
    XmlNamespace* recipe = LookupNamespace(uri);
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(std::u16string(recipe->GetPrefix()), u"recipe");
    EXPECT_NE(SchemaStore::Global().GetNamespaceCache(uri.View()), nullptr);
    bool listed = false;
    const auto roots = CreateXSchema()->GetRootElements();
    while (roots->MoveNext())
        listed |=
            roots->GetNamespace().View() == uri.View() && roots->GetName().View() == u"recipe";
    EXPECT_TRUE(listed);

    ScopedListener listener(new RecordingListener([](std::int32_t kind) { return kind == 2; }));
    SmartPtr<XmlObject> document(recipe->CreateObject(nullptr, u"recipe"));
    ASSERT_TRUE(document);
    document->LoadFromString(
        u"<recipe xmlns='urn:example:recipe' title='Bread' source='book'>\n"
        u"  <ingredient name='flour' amount='500 g' colour='white'/>\n"
        u"</recipe>",
        nullptr, 0);
    EXPECT_EQ(listener->messages,
              (std::vector<RecordingListener::Message>{
                  {2,
                   u"#text (1,63):Attribute 'source' is not yet implemented for element "
                   u"'recipe:recipe'."},
                  {2,
                   u"#text (2,57):Attribute 'colour' is not valid for element "
                   u"'recipe:ingredient'."}}));
}

}  // namespace
