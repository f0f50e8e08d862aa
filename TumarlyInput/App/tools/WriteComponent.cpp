// Writes TumarlyInput's IBus component for a bundle tree at <prefix>, for the build and for
// cmake --install: WriteComponent <template> <output> <prefix> <connection name> <version>.
// The command lines are quoted by the same function the program names itself with when it
// registers the component by hand.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "platform/ibus/InputMethodComponent.h"

namespace {

std::string xmlText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '&')
      escaped += "&amp;";
    else if (c == '<')
      escaped += "&lt;";
    else if (c == '>')
      escaped += "&gt;";
    else
      escaped += c;
  }
  return escaped;
}

void replaceAll(std::string& text, const std::string& name, const std::string& value) {
  const std::string token = "@" + name + "@";
  for (auto at = text.find(token); at != std::string::npos;
       at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: WriteComponent <template> <output> <prefix> <connection name> <version>\n";
    return 2;
  }
  const std::filesystem::path output = argv[2];
  const std::filesystem::path prefix = argv[3];
  std::ifstream in(argv[1]);
  std::stringstream read;
  read << in.rdbuf();
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::string text = read.str();
  const std::pair<const char*, std::string> values[] = {
      {"TUMARLY_CONNECTION_NAME", argv[4]},
      {"PROJECT_VERSION", argv[5]},
      {"TUMARLY_PROGRAM", platform::commandWord((prefix / "bin/TumarlyInput").string())},
      {"TUMARLY_ICON", (prefix / "share/tumarly/Images/TumarlyCandidateIcon.png").string()},
  };
  for (const auto& [name, value] : values) replaceAll(text, name, xmlText(value));

  std::error_code error;
  std::filesystem::create_directories(output.parent_path(), error);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << output.string() << ": cannot be written\n";
    return 1;
  }
  return 0;
}
