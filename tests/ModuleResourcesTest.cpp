// Resources embedded with corekit_add_resources, looked up in real modules.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "SchemaFixture.h"
#include "platform/ModuleResources.h"
#include "xml/io/NamespaceRegistry.h"

namespace {

// Reads the file as binary so its bytes compare exactly with the embedded copy; a file that fails
// to open gives an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns the resource's bytes into a string so gtest can compare it with FileBytes and print both.
std::string AsText(std::span<const unsigned char> bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ModuleResources, FindsEachFileByTypeAndIdWithItsExactBytes) {
    const platform::ModuleHandle module = schematest::SchemaModule("fixture");
    ASSERT_TRUE(platform::HasResources(module));
    const std::string fixtures = std::string(COREKIT_SOURCE_DIR) + "/tests/fixtures/schema/";
    const auto main = platform::FindResource(module, "XML", 103);
    const auto merged = platform::FindResource(module, "XML", 105);
    ASSERT_TRUE(main && merged);
    EXPECT_EQ(AsText(*main), FileBytes(fixtures + "main.xml"));
    EXPECT_EQ(AsText(*merged), FileBytes(fixtures + "merged.xml"));
    // Id 104 lies between the two ids that are found yet names nothing, so lookups go by exact id.
    EXPECT_FALSE(platform::FindResource(module, "XML", 104));
    EXPECT_FALSE(platform::FindResource(module, "xml", 103)) << "types compare exactly";
    // A type that is only a prefix of XML does not match either.
    EXPECT_FALSE(platform::FindResource(module, "XM", 103));
    // A null module finds nothing rather than failing.
    EXPECT_FALSE(platform::FindResource(nullptr, "XML", 103));
}

TEST(ModuleResources, ModulesWithoutResourcesHaveNone) {
    // A namespace module, and this test program: neither declared any.
    std::string error;
    const platform::ModuleHandle plots = platform::LoadModule(
        (GetModuleDirectory() + System::String(u"/libplots.so")).View(), &error);
    ASSERT_NE(plots, nullptr) << error;
    EXPECT_FALSE(platform::HasResources(plots));
    EXPECT_FALSE(platform::FindResource(plots, "XML", 103));
    EXPECT_FALSE(platform::HasResources(platform::ProgramModule()));
    // The test program carries no resources, so no library module is reported.
    EXPECT_EQ(GetLibraryModule(), nullptr);
    EXPECT_FALSE(platform::HasResources(nullptr));
}

}  // namespace
