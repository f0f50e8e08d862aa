/*
 * Checks Bundle against throwaway trees under the temp folder: that Info.json keys are read, that
 * unreadable files are rejected, that the resource folder is found from executable paths, and that
 * resourcePath stays inside the folder. Two more tests check the built normal and preview trees,
 * and that a test program has no main bundle.
 */
#include "platform/bundle/Bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/bundle/BundleIdentifiers.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

class BundleTest : public ::testing::Test {
 protected:
  // The root is named after the test and the process id, so separate tests and parallel runs never
  // share a tree; it is cleared first in case an earlier crashed run left one behind.
  BundleTest()
      : root_(fs::temp_directory_path() /
              ("tumarly-bundle-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(share());
  }
  ~BundleTest() override { fs::remove_all(root_); }

  fs::path share() const { return root_ / "share" / "tumarly"; }
  void writeInfo(const std::string& json) const {
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // Bundle reads it; binary mode writes the text byte for byte.
    std::ofstream(share() / "Info.json", std::ios::binary) << json;
  }

  fs::path root_;
};

TEST_F(BundleTest, ReadsItsInformationKeys) {
  writeInfo(R"({"BundleIdentifier": "kz.example", "InputMethodConnectionName": "kz.example_C",
               "ShortVersion": "1.2.3", "BuildNumber": "45", "Other": 7})");
  const Bundle bundle(share());
  EXPECT_TRUE(bundle.hasInfo());
  EXPECT_EQ(bundle.identifier(), "kz.example");
  EXPECT_EQ(bundle.connectionName(), "kz.example_C");
  EXPECT_EQ(bundle.shortVersion(), "1.2.3");
  EXPECT_EQ(bundle.buildNumber(), "45");
  EXPECT_TRUE(bundle.hasInfoKey("Other"));
  EXPECT_EQ(bundle.infoString("Other"), std::nullopt) << "a number is not a string";
  EXPECT_EQ(bundle.infoString("Missing"), std::nullopt);
}

TEST_F(BundleTest, UnreadableInformationLeavesNoKeys) {
  // An empty file, truncated JSON, an array and a bare string all fail the object check, so
  // hasInfo stays false.
  for (const char* json : {"", "{", "[1]", "\"text\""}) {
    writeInfo(json);
    const Bundle bundle(share());
    EXPECT_FALSE(bundle.hasInfo()) << json;
    EXPECT_EQ(bundle.identifier(), std::nullopt) << json;
  }
  fs::remove(share() / "Info.json");
  EXPECT_FALSE(Bundle(share()).hasInfo()) << "no file";
}

TEST_F(BundleTest, FindsItsTreeFromTheExecutable) {
  writeInfo("{}");
  EXPECT_EQ(Bundle::resourceFolderFor(root_ / "bin" / "TumarlyInput"), share());
  EXPECT_EQ(Bundle::resourceFolderFor(root_ / "libexec" / "tumarly" / "TumarlyDictationWorker"),
            share());
  // The executable's folder here is .../x/y/z, so the candidate prefixes .../x/y and .../x hold no
  // share/tumarly/Info.json.
  EXPECT_EQ(Bundle::resourceFolderFor(root_ / "share" / "tumarly" / "x" / "y" / "z" / "p"),
            std::nullopt);
  fs::remove(share() / "Info.json");
  EXPECT_EQ(Bundle::resourceFolderFor(root_ / "bin" / "TumarlyInput"), std::nullopt)
      << "a tree without Info.json is not a bundle";
}

TEST_F(BundleTest, ResourcePathFindsOnlyExistingEntriesInsideTheFolder) {
  fs::create_directories(share() / "Dictionary");
  const Bundle bundle(share());
  EXPECT_EQ(bundle.resourcePath("Dictionary"), share() / "Dictionary");
  EXPECT_EQ(bundle.resourcePath("Fonts"), std::nullopt);
  EXPECT_EQ(bundle.resourcePath(".."), std::nullopt);
  EXPECT_EQ(bundle.resourcePath("../tumarly"), std::nullopt);
  EXPECT_EQ(bundle.resourcePath(""), std::nullopt);
}

TEST(BuiltBundle, NormalAndPreviewTreesCarryDistinctIdentifiers) {
  // Both paths come from macros defined at build time, naming the normal and the preview share
  // folders.
  const Bundle normal{fs::path(TUMARLY_TEST_SHARE_DIR)};
  const Bundle preview{fs::path(TUMARLY_TEST_PREVIEW_SHARE_DIR)};
  EXPECT_EQ(normal.identifier(), kBundleIdentifier);
  EXPECT_EQ(preview.identifier(), kPreviewBundleIdentifier);
  EXPECT_NE(normal.identifier(), preview.identifier());
  EXPECT_TRUE(normal.connectionName().has_value());
  EXPECT_TRUE(normal.shortVersion().has_value());
  EXPECT_TRUE(normal.buildNumber().has_value());
  EXPECT_EQ(normal.shortVersion(), preview.shortVersion());
}

// The test binary stands in no tree with share/tumarly/Info.json next to it, so main() finds
// nothing.
TEST(MainBundle, TestProgramsStandOutsideABundle) { EXPECT_FALSE(Bundle::main().has_value()); }

}  // namespace
}  // namespace platform
