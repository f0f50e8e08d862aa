// The editors' rules apart from their widgets: tidying typed text, reading an import file,
// saving one key, and the public word suggestion's limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Settings/DesktopKeyboardPreferences.h"
#include "SettingsEditors/DictionaryImportFile.h"
#include "SettingsEditors/EditorText.h"
#include "SettingsEditors/KeyboardLayoutEdit.h"
#include "SettingsEditors/PublicWordSuggestion.h"
#include "ustin/LanguageData.h"

namespace tumarly {
namespace {

// Loads the language data from the test bundle once, on first call, and hands out its engine. The
// function-local static lives until the process exits, so the reference stays valid for every test
// that keeps it.
const ustin::MappingEngine& engine() {
  static const ustin::LanguageData data{std::filesystem::path(TUMARLY_TEST_USTIN_BUNDLE_DIR)};
  return data.engine;
}

// Only separators and line breaks are cut from the two ends. U+3000 and U+00A0 are space
// separators, U+2028 and U+2029 are the line and paragraph separators, and U+0085 is NEL. U+200B
// is a format character and is kept.
TEST(EditorText, TrimsWhiteSpaceAndLineBreaksOnly) {
  struct Case {
    std::string typed, expected, why;
  } cases[] = {
      {" salem\t", "salem", "space and TAB"},
      {"\u3000\u00A0salem\u2028\u2029\u0085\r\n", "salem", "Zs, Zl, Zp, NEL and CR LF"},
      {"sa lem", "sa lem", "inner space stays"},
      {"\u200Bsalem", "\u200Bsalem", "a zero-width space is Cf, not a separator"},
      {"   ", "", "spaces only"},
      {"", "", "empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(editor_text::trimmed(c.typed), c.expected) << c.why;
}

TEST(EditorText, LowerCasesWithTheRootFullMapping) {
  struct Case {
    std::string typed, expected, why;
  } cases[] = {
      {"SALEM", "salem", "ASCII"},
      {"İ", "i\u0307", "full mapping: capital I with dot keeps its dot as a mark"},
      {"I", "i", "no Turkish dotless i, whatever the user's locale"},
      {"ҚАЗАҚ", "қазақ", "Cyrillic"},
      {"\xFF", "\xFF", "invalid UTF-8 comes back as it was"},
  };
  for (const Case& c : cases) EXPECT_EQ(editor_text::lowerCased(c.typed), c.expected) << c.why;
  // composed joins e and a combining acute accent into the single precomposed code point U+00E9.
  EXPECT_EQ(editor_text::composed("e\u0301"), "\u00E9");
}

// Each process gets its own folder, named after its pid, so parallel test processes do not write
// into each other's files. The destructor deletes the folder and everything made in it.
class ImportFileTest : public ::testing::Test {
 protected:
  ImportFileTest()
      : folder_(std::filesystem::temp_directory_path() /
                ("tumarly-import-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~ImportFileTest() override { std::filesystem::remove_all(folder_); }

  // Writes exactly size bytes of 'a' in binary mode. The temporary stream is closed at the end of
  // the statement, so the file is complete before the path is returned. A second call with the
  // same name replaces the earlier file.
  std::filesystem::path file(const std::string& name, std::size_t size) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << std::string(size, 'a');
    return path;
  }
  std::filesystem::path folder_;
};

TEST_F(ImportFileTest, ReadsRegularFilesUpToTheLimit) {
  using Status = DictionaryImportFile::Status;
  // The boundary is 1 MiB, 1,048,576 bytes: that size is read, one byte more gives tooLarge, and a
  // refused file yields empty bytes rather than a prefix.
  struct Case {
    std::size_t size;
    Status status;
    const char* why;
  } cases[] = {
      {0, Status::read, "an empty file is empty contents"},
      {1'048'576, Status::read, "exactly 1 MiB is taken"},
      {1'048'577, Status::tooLarge, "one byte more is refused"},
      {3'000'000, Status::tooLarge, "a larger file is refused without reading it all"},
  };
  for (const Case& c : cases) {
    // Every case rewrites the same words.tsv, so each read sees only that case's size.
    const DictionaryImportFile read = DictionaryImportFile::read(file("words.tsv", c.size));
    EXPECT_EQ(read.status, c.status) << c.why;
    EXPECT_EQ(read.bytes.size(), c.status == Status::read ? c.size : 0) << c.why;
  }
}

// Opening a FIFO without a writer would wait forever, and the engine shares this thread.
TEST_F(ImportFileTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
  const std::filesystem::path fifo = folder_ / "fifo.tsv";
  // mkfifo makes a named pipe that no process writes to, and reading it must not block the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path socketPath = folder_ / "socket.tsv";
  // Binding a Unix socket leaves a socket file at socketPath. The listener stays open until the
  // end of the test, where it is closed.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // snprintf copies the path into the fixed sun_path buffer and cuts it off rather than
  // overflowing if the temporary folder's path is too long.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::filesystem::path link = folder_ / "link.tsv";
  // The link's target is a 5-byte regular file, so following the link gives something readable.
  std::filesystem::create_symlink(file("target.tsv", 5), link);

  struct Case {
    std::filesystem::path path;
    DictionaryImportFile::Status status;
    const char* why;
  } cases[] = {
      {fifo, DictionaryImportFile::Status::unreadable, "a FIFO with no writer"},
      {socketPath, DictionaryImportFile::Status::unreadable, "a socket"},
      {folder_, DictionaryImportFile::Status::unreadable, "a folder"},
      {"/dev/zero", DictionaryImportFile::Status::unreadable, "an endless device"},
      {folder_ / "missing.tsv", DictionaryImportFile::Status::unreadable, "no such file"},
      {link, DictionaryImportFile::Status::read, "a link to a regular file is that file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DictionaryImportFile::read(c.path).status, c.status) << c.why;
  }
  ::close(listener);
}

// The page's key editor over the user's keyboard choices.
class SavedKeyTest : public ::testing::Test {
 protected:
  // The slot of the Cyrillic script in the choices and custom maps, as these tests use it
  // alongside Script::cyrillic.
  static constexpr int kCyrillic = 1;
  // The normal layer is overwritten with '=' and the key's index, so every key differs from the
  // presets and a key that was reset would show. The Shift layer stays phonetic.
  static DesktopKeyboardLayout customLayout() {
    DesktopKeyboardLayout layout = DesktopKeyboardLayout::phonetic();
    for (std::size_t i = 0; i < layout.normal.size(); ++i)
      layout.normal[i] = "=" + std::to_string(i);
    return layout;
  }
};

TEST_F(SavedKeyTest, KeepsAStoredCustomLayoutWhileAPresetIsInForce) {
  DesktopKeyboardPreferences keyboard;
  keyboard.custom[kCyrillic] = customLayout();
  keyboard.choices[kCyrillic] = DesktopKeyboardLayout::Choice::regional;
  // A regional preset is in force, yet the stored custom layout is the base. The typed x and X are
  // stored in normalised form, with a leading '='.
  const auto saved =
      keyboard_layout_edit::savedKey(keyboard, Script::cyrillic, 13, "x", "X", &engine());
  ASSERT_TRUE(saved);
  DesktopKeyboardLayout expected = customLayout();
  expected.normal[13] = "=x";
  expected.shift[13] = "=X";
  EXPECT_EQ(saved->custom.at(kCyrillic), expected) << "the other 46 keys of the custom layout stay";
  EXPECT_EQ(saved->choice(Script::cyrillic), DesktopKeyboardLayout::Choice::custom);
}

// Without a usable custom layout, the edit starts from the layout the page would show. With no
// choice that is the phonetic layout, and with the regional choice it is the regional preset. A
// stored custom layout that is one normal key short also falls back to phonetic.
TEST_F(SavedKeyTest, StartsFromTheShownLayoutOtherwise) {
  struct Case {
    DesktopKeyboardPreferences keyboard;
    DesktopKeyboardLayout base;
    const char* why;
  };
  DesktopKeyboardPreferences regional;
  regional.choices[kCyrillic] = DesktopKeyboardLayout::Choice::regional;
  DesktopKeyboardPreferences incomplete;
  incomplete.custom[kCyrillic] = customLayout();
  incomplete.custom[kCyrillic].normal.pop_back();
  const Case cases[] = {
      {{}, DesktopKeyboardLayout::phonetic(), "no choice: the phonetic layout"},
      {regional, DesktopKeyboardLayout::regionalLayouts().at(kCyrillic), "the regional preset"},
      {incomplete, DesktopKeyboardLayout::phonetic(),
       "an incomplete custom layout is not in force and is replaced"},
  };
  for (const Case& c : cases) {
    const auto saved =
        keyboard_layout_edit::savedKey(c.keyboard, Script::cyrillic, 0, "@q", "=Q", &engine());
    ASSERT_TRUE(saved) << c.why;
    DesktopKeyboardLayout expected = c.base;
    expected.normal[0] = "@q";
    expected.shift[0] = "=Q";
    EXPECT_EQ(saved->custom.at(kCyrillic), expected) << c.why;
    EXPECT_EQ(saved->choice(Script::cyrillic), DesktopKeyboardLayout::Choice::custom) << c.why;
  }
}

// Each field is checked on its own. Empty text, a bare '@', format or control characters, a code
// with no engine to confirm it, and 24 units of text each make savedKey return no value.
TEST_F(SavedKeyTest, RefusesABadBindingOnEitherLayer) {
  struct Case {
    std::string normal, shift;
    const ustin::MappingEngine* engine;
    const char* why;
  } cases[] = {
      {"", "X", &engine(), "an empty normal field"},
      {"x", "", &engine(), "an empty Shift field"},
      {"@", "X", &engine(), "an empty code"},
      {"x", "\u200F", &engine(), "a right-to-left mark is a format character"},
      {"x", "a\x01", &engine(), "a control character"},
      {"@sh", "X", nullptr, "without an engine a code cannot be confirmed"},
      {std::string(24, 'a'), "X", &engine(), "24 units"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(
        keyboard_layout_edit::savedKey({}, Script::cyrillic, 13, c.normal, c.shift, c.engine))
        << c.why;
  }
  // Index 47 is refused. Together with the 46 other keys counted above, this puts the keyboard at
  // 47 keys, indices 0 to 46.
  EXPECT_FALSE(keyboard_layout_edit::savedKey({}, Script::cyrillic, 47, "x", "X", &engine()))
      << "a key beyond the keyboard";
}

// Lengths are counted in UTF-8 bytes, and ж takes two. So 200 of them, 400 bytes, pass in the
// word, while 201 fail there and in the spelling. The context takes 400 letters, 800 bytes, and
// fails at 401. TAB, line feed and U+001F are refused in any field.
TEST(PublicWordSuggestion, CountsBytesAndRefusesControlCharacters) {
  const std::string cyrillic200 = [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s += "ж";
    return s;
  }();
  struct Case {
    PublicWordSuggestion draft;
    bool valid;
    const char* why;
  } cases[] = {
      {{"   ", "", ""}, false, "a blank word"},
      {{" сөз ", "", ""}, true, "spaces around a word"},
      {{cyrillic200, "", ""}, true, "200 Cyrillic letters are 400 bytes"},
      {{cyrillic200 + "ж", "", ""}, false, "a 201st letter is 402 bytes"},
      {{"сөз", cyrillic200 + "ж", ""}, false, "the spelling's 400 bytes"},
      {{"сөз", "", cyrillic200 + cyrillic200}, true, "400 Cyrillic letters in the context"},
      {{"сөз", "", cyrillic200 + cyrillic200 + "ж"}, false, "the context's 800 bytes"},
      {{"сөз\t", "", ""}, false, "a TAB in the word"},
      {{"сөз", "a\nb", ""}, false, "a line break in the spelling"},
      {{"сөз", "", "\x1F"}, false, "a control byte in the context"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.draft.valid(), c.valid) << c.why;
}

}  // namespace
}  // namespace tumarly
