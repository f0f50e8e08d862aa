// Writes the lexicon image of the four shipped lists at build time, so that even the first
// start reads the image: WriteLexiconImage REVIEW SOURCE FREQUENCY XINJIANG OUTPUT.
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "tumarly.h"

namespace {

std::optional<std::string> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: " << argv[0] << " REVIEW SOURCE FREQUENCY XINJIANG OUTPUT\n";
    return 2;
  }
  std::string lists[4];
  for (int i = 0; i < 4; ++i) {
    std::optional<std::string> text = ReadFile(argv[i + 1]);
    if (!text) {
      std::cerr << argv[0] << ": cannot read " << argv[i + 1] << '\n';
      return 1;
    }
    lists[i] = std::move(*text);
  }
  if (tumarly_lexicon_write_image(lists[0].c_str(), lists[1].c_str(), lists[2].c_str(),
                                  lists[3].c_str(), argv[5]) != 1) {
    std::cerr << argv[0] << ": the lists were refused or " << argv[5] << " cannot be written\n";
    return 1;
  }
  return 0;
}
