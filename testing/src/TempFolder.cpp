/*
 * Makes a unique temporary folder for a test with mkdtemp, named from an explicit label or from
 * the running gtest test. On destruction it deletes the folder and its contents unless
 * TUMARLY_TEST_KEEP is set. When creation fails, the constructor records a non-fatal gtest failure
 * and leaves the path empty, which callers check. folder and write create any missing parent
 * folders below the root.
 */
#include "tumarly_testing/TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace tumarly::testing {
namespace {

namespace fs = std::filesystem;

// "tumarly-<suite>-<test>" with what a file name should not hold made "-".
std::string folderName(std::string_view label) {
  std::string name = "tumarly-";
  if (!label.empty()) {
    name += label;
  } else if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    // For example, suite Foo and test Bar/1 give "tumarly-Foo-Bar-1" once the replacement below
    // has run.
    name += std::string(test->test_suite_name()) + "-" + test->name();
  } else if (const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite()) {
    name += suite->name();
  } else {
    name += "test";
  }
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '-';
  // Long parameterised names stay within a file name's limit.
  if (name.size() > 120) name.resize(120);
  // mkdtemp replaces the six X's with a unique suffix. They are added after the cut, so the length
  // limit never removes them.
  return name + "-XXXXXX";
}

}  // namespace

TempFolder::TempFolder(std::string_view label) {
  std::string pattern = (fs::temp_directory_path() / folderName(label)).string();
  // mkdtemp edits pattern in place, so on success pattern holds the created path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "no temporary folder for " << pattern;
    return;
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty() || std::getenv("TUMARLY_TEST_KEEP") != nullptr) return;
  // A test may leave folders it made read-only.
  std::error_code ignored;
  // Owner permissions are added back to the root and to each folder before remove_all, because the
  // entries of a read-only folder cannot be deleted. Symlinked folders are skipped, so targets
  // outside the tree are not changed.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

fs::path TempFolder::folder(const fs::path& relative) const {
  fs::create_directories(path_ / relative);
  return path_ / relative;
}

void TempFolder::write(const fs::path& relative, std::string_view bytes) const {
  fs::create_directories((path_ / relative).parent_path());
  // trunc replaces any previous content of the file.
  std::ofstream(path_ / relative, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace tumarly::testing
