/*
 * Checks ResourceBundle. find picks the first listed folder that holds a
 * UstinCore_UstinCore.bundle folder, and searchFolders gives where to look. read returns a named
 * .tsv resource as scalars, or throws a message naming it.
 */
#include "ustin/ResourceBundle.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "tumarly_testing/TempFolder.h"
#include "ustin/Types.h"

namespace ustin {
namespace {

namespace fs = std::filesystem;
using tumarly::testing::TempFolder;

std::string MessageOf(const std::function<void()>& action) {
  return testing::MessageOf(action, "no error");
}

TEST(ResourceBundle, TheFirstFolderHoldingABundleWins) {
  TempFolder temp;
  const fs::path first = temp.folder("first");
  const fs::path second = temp.folder("second");
  // Both folders hold a bundle, so list order alone decides.
  temp.folder("first/UstinCore_UstinCore.bundle");
  temp.folder("second/UstinCore_UstinCore.bundle");
  EXPECT_EQ(ResourceBundle::find({first, second}).folder(), first / "UstinCore_UstinCore.bundle");

  // A regular file with the bundle's name is skipped, as is a folder that does not exist.
  temp.write("plain/UstinCore_UstinCore.bundle", "a file is no bundle");
  EXPECT_EQ(ResourceBundle::find({temp.path() / "absent", temp.path() / "plain", second}).folder(),
            second / "UstinCore_UstinCore.bundle");
}

TEST(ResourceBundle, NoBundleIsAnErrorNotAStop) {
  TempFolder temp;
  EXPECT_EQ(MessageOf([&] {
              ResourceBundle::find({temp.path(), temp.path() / "absent"});
            }),
            "Unable to find the resource bundle UstinCore_UstinCore.bundle");
  EXPECT_EQ(MessageOf([] { ResourceBundle::find({}); }),
            "Unable to find the resource bundle UstinCore_UstinCore.bundle");
}

TEST(ResourceBundle, SearchesBesideTheProgramThenTheLibrary) {
  // The executable's folder, read from /proc/self/exe, so this test needs Linux.
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
  const std::vector<fs::path> folders = ResourceBundle::searchFolders();
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], (program / ".." / "share" / "tumarly").lexically_normal());
  EXPECT_TRUE(fs::exists(folders[1] / "libUstinCore.so")) << folders[1];
  EXPECT_EQ(folders[2], program);
}

TEST(ResourceBundle, ReadsWholeTextsAndNamesWhatFails) {
  TempFolder temp;
  // These three bytes encode U+FEFF, which read keeps.
  temp.write("phonetic.tsv",
             "\xEF\xBB\xBF"
             "a\t\xD0\xB0\r\n");
  temp.write("broken.tsv", "a\t\xD0");
  temp.folder("folder.tsv");
  const ResourceBundle bundle(temp.path());

  // The name is given without .tsv; the file read is phonetic.tsv.
  EXPECT_EQ(bundle.read("phonetic"), U"\uFEFFa\tа\r\n") << "the text as it is; lines() cleans it";
  EXPECT_EQ(MessageOf([&] { bundle.read("review-words"); }),
            "Missing bundled resource: review-words");
  EXPECT_EQ(MessageOf([&] { bundle.read("broken"); }), "Cannot read bundled resource: broken")
      << "invalid UTF-8";
  EXPECT_EQ(MessageOf([&] { bundle.read("folder"); }), "Cannot read bundled resource: folder")
      << "a folder in the file's place";
}

}  // namespace
}  // namespace ustin
