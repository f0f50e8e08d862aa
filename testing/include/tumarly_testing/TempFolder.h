#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tumarly::testing {

// A fresh folder of the test's own under the system's temporary folder, named after the
// running test (or `label` outside one) and unique to this process; removed with everything
// in it when it goes, read-only folders too. TUMARLY_TEST_KEEP keeps it for a look afterwards.
class TempFolder {
 public:
  explicit TempFolder(std::string_view label = {});
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }
  // A folder inside, made with its parents.
  std::filesystem::path folder(const std::filesystem::path& relative) const;
  // Writes a file inside (its folders made), replacing what it held.
  void write(const std::filesystem::path& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tumarly::testing
