#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace tumarly {

// A word list's file mapped read-only for as long as this lives. The lists are megabytes that
// are read once, for their digests: mapped, their pages come from the page cache instead of
// being copied into fresh heap, whose first touch costs more than the read itself.
class MappedList {
 public:
  // Nothing, with the reason in `error`, when the file cannot be opened or mapped.
  static std::optional<MappedList> open(const std::filesystem::path& path, std::error_code& error);

  MappedList(MappedList&& other) noexcept;
  MappedList& operator=(MappedList&& other) noexcept;
  MappedList(const MappedList&) = delete;
  MappedList& operator=(const MappedList&) = delete;
  ~MappedList();

  std::string_view bytes() const { return {data_, size_}; }

 private:
  MappedList(const char* data, std::size_t size) : data_(data), size_(size) {}

  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tumarly
