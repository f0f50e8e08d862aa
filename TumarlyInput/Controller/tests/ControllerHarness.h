/*
 * Builds a TumarlyInputController from an Environment that points at this fixture's scheduler,
 * defaults store, dictionary and shared language data, with a factory that makes a RecordingView
 * and keeps a pointer to it. Tests drive the controller through type and typeAndWait, which turn a
 * compact key string into US-layout key events, hand each to handle with the in-memory client and
 * report one letter per key. Preferences change through the same store the controller is given,
 * and makeController replaces the controller with a new one over a fresh environment. The
 * read-back helpers convert the client's UTF-16 text and the candidates to UTF-8 for comparison.
 */
#pragma once
// A controller on the shipped word lists, a private in-memory defaults store, a manual clock,
// an in-memory client and a candidate view that records what it was asked to show.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Candidates/DesktopCandidates.h"
#include "CandidatesTesting/ShippedWordLists.h"
#include "Controller/CandidateView.h"
#include "Controller/TumarlyInputController.h"
#include "Settings/Preferences.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/input/ManualScheduler.h"
#include "platform/input/MemoryInputClient.h"
#include "tumarly.h"
#include "tumarly_text/Utf.h"
#include "ustin/LanguageData.h"
#include "ustin/LanguageDataHolder.h"

namespace tumarly::testing {

namespace key = platform::key_code;
namespace flag = platform::modifier_flag;

// Client names as the client tables list them: the editor learns, the terminal neither learns nor
// composes the Chromium way, and the Chromium one does compose that way.
inline constexpr const char* kEditor = "gtk3-im:gedit";
inline constexpr const char* kTerminal = "gtk3-im:gnome-terminal-server";
inline constexpr const char* kChromium = "gtk3-im:chromium";

// A view that keeps what the controller asked of it.
class RecordingView final : public CandidateView {
 public:
  // Keeps the last request and counts layouts; the view is horizontal only when oneRow is set and
  // at most five words are shown, and each layout resets the highlighted row to 0.
  void layout(const CandidateLayout& request) override {
    last = request;
    ++layouts;
    horizontal_ = oneRow && request.words.size() <= 5;
    marked = 0;
  }
  void orderFront() override { visible = true; }
  void markRows(std::size_t selected) override { marked = selected; }
  // Hiding also drops the stored onSelect callback, so a hidden view keeps no callback from its
  // last layout.
  void orderOut() override {
    visible = false;
    horizontal_ = false;
    last.onSelect = nullptr;
  }
  bool isVisible() const override { return visible; }
  bool horizontal() const override { return horizontal_; }
  std::size_t count() const override { return last.words.size(); }
  bool followsCaret() const override { return placesAtCaret; }
  // Records the typeface asked about and answers with fontLineHeight.
  double lineHeight(const CandidateTypeface& typeface) const override {
    lineHeightAsked = typeface.id;
    return fontLineHeight;
  }

  // Test settings: lay candidates out in one row; place at the caret (X11) or not (Wayland);
  // the height of a line in the word font (0: the view cannot say).
  bool oneRow = false;
  bool placesAtCaret = true;
  double fontLineHeight = 0;
  // Mutable because the const lineHeight writes it; empty until a height is asked for.
  mutable std::optional<std::uint32_t> lineHeightAsked;

  // The most recent layout request; count reports its number of words.
  CandidateLayout last;
  std::size_t layouts = 0;
  // The row last highlighted by markRows, reset to 0 by every layout.
  std::size_t marked = 0;
  bool visible = false;

 private:
  bool horizontal_ = false;
};

inline std::u16string u16(std::string_view utf8) {
  // A text that does not convert yields the marker "<invalid>", so a bad conversion fails a
  // comparison instead of throwing.
  return text_core::Utf8ToUtf16(utf8).value_or(u"<invalid>");
}
inline std::string u8(std::u16string_view units) {
  return text_core::Utf16ToUtf8(units).value_or("<invalid>");
}

// One key as a keyboard with the US layout sends it.
inline platform::KeyEvent keyFor(char32_t typed, std::uint32_t flags = 0) {
  // Both strings list the keys in the same order, so a shifted character finds the index of its
  // unshifted key: 'Q' sits where 'q' does and gets q's key code plus the shift flag. A character
  // in neither string keeps the event's default key code; space is in neither and is handled on
  // its own.
  static const std::u32string normal = U"`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./";
  static const std::u32string shifted = U"~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
  platform::KeyEvent event;
  event.modifierFlags = flags;
  // The characters are always the typed scalar itself, not the unshifted one.
  event.characters = text_core::ScalarsToUtf16(std::u32string(1, typed));
  if (typed == U' ') {
    event.keyCode = key::space;
  } else if (const auto at = normal.find(typed); at != std::u32string::npos) {
    event.keyCode = static_cast<std::uint16_t>(tumarly_keyboard_mac_key(at));
  } else if (const auto up = shifted.find(typed); up != std::u32string::npos) {
    event.keyCode = static_cast<std::uint16_t>(tumarly_keyboard_mac_key(up));
    event.modifierFlags |= flag::shift;
  }
  return event;
}

inline platform::KeyEvent special(std::uint16_t code, std::u16string characters,
                                  std::uint32_t flags = 0) {
  // Code, characters and flags are taken as given; nothing is derived from the code.
  platform::KeyEvent event;
  event.keyCode = code;
  event.characters = std::move(characters);
  event.modifierFlags = flags;
  return event;
}

// A key sequence: plain characters type themselves; "<Name>" is a named key.
inline std::vector<platform::KeyEvent> keys(std::string_view sequence) {
  // Labels must match the text between the angle brackets exactly; arrow and function keys carry
  // the function flag, and the S- labels add shift.
  static const std::vector<std::pair<std::string_view, platform::KeyEvent>> named = {
      {"Return", special(key::returnKey, u"\r")},
      {"S-Return", special(key::returnKey, u"\r", flag::shift)},
      {"Enter", special(key::keypadEnter, u"\x03")},
      {"Tab", special(key::tab, u"\t")},
      {"Esc", special(key::escape, u"\x1b")},
      {"Del", special(key::deleteKey, u"\x7f")},
      {"Up", special(key::upArrow, u"\xF700", flag::function)},
      {"S-Up", special(key::upArrow, u"\xF700", flag::function | flag::shift)},
      {"Down", special(key::downArrow, u"\xF701", flag::function)},
      {"Left", special(key::leftArrow, u"\xF702", flag::function)},
      {"Right", special(key::rightArrow, u"\xF703", flag::function)},
      {"Cmd-c", special(8, u"c", flag::command)},
      {"Ctrl-a", special(0, u"\x01", flag::control)},
      {"F5", special(96, u"\xF708", flag::function)},
      {"KP2", special(84, u"2")},  // keypad 2
  };
  std::vector<platform::KeyEvent> events;
  // value() throws when the sequence is not valid UTF-8.
  const std::u32string scalars = text_core::Utf8ToScalars(sequence).value();
  for (std::size_t i = 0; i < scalars.size(); ++i) {
    if (scalars[i] == U'<') {
      const std::size_t end = scalars.find(U'>', i);
      // The name runs from after '<' up to the next '>', and i then jumps to that '>' so scanning
      // resumes after it.
      const std::string name = text_core::ScalarsToUtf8(scalars.substr(i + 1, end - i - 1));
      bool found = false;
      for (const auto& [label, event] : named) {
        if (label == name) {
          events.push_back(event);
          found = true;
        }
      }
      // An unknown name fails the test, but typing goes on without an event for it.
      EXPECT_TRUE(found) << "unknown key " << name;
      i = end;
      continue;
    }
    events.push_back(keyFor(scalars[i]));
  }
  return events;
}

class ControllerHarness : public ::testing::Test {
 protected:
  ControllerHarness() : client(kEditor) {
    client.setLineRect(platform::Rect{300, 400, 2, 20});
    makeController();
  }

  // What every controller of these tests works with; the view records what it is asked.
  TumarlyInputController::Environment environment() {
    TumarlyInputController::Environment environment;
    environment.scheduler = &scheduler;
    environment.defaults = &store;
    environment.dictionary = dictionary;
    environment.languageData = &language();
    environment.makeCandidateView = [this]() -> std::unique_ptr<CandidateView> {
      // With withView off, the controller gets no view at all.
      if (!withView) return nullptr;
      auto made = std::make_unique<RecordingView>();
      // The controller owns the view; view is only a pointer to the most recent one made.
      view = made.get();
      return made;
    };
    environment.frontmostApplication = [this] { return frontmost; };
    // One screen, given as two rectangles.
    environment.screens = [] {
      return std::vector<platform::Screen>{{{0, 0, 1920, 1080}, {0, 27, 1920, 1053}}};
    };
    environment.ownBundleIdentifier = "org.tumarly.inputmethod";
    // Keeps the events in order and drops their script.
    environment.countEvent = [this](TypingEvent event, Script) { counted.push_back(event); };
    return environment;
  }

  void makeController() { makeController(environment()); }
  void makeController(TumarlyInputController::Environment environment) {
    // The old controller is destroyed before the new one is built, so two never share the
    // scheduler and store at once.
    controller.reset();
    controller = std::make_unique<TumarlyInputController>(std::move(environment));
  }

  static const ustin::LanguageDataHolder& language() {
    // Static, so the language data is shared by every test in the program.
    static const ustin::LanguageDataHolder holder(
        [] { return ustin::LanguageData(std::filesystem::path(TUMARLY_USTIN_BUNDLE_DIR)); });
    return holder;
  }

  // Types the keys; the answers, in order ("c" consumed, "p" passed).
  std::string type(std::string_view sequence) {
    std::string answers;
    for (const platform::KeyEvent& event : keys(sequence)) {
      // 'c' when handle consumes the key, 'p' when it passes it.
      answers += controller->handle(&event, client) ? 'c' : 'p';
    }
    return answers;
  }

  // Types the keys and lets the candidate delay pass.
  std::string typeAndWait(std::string_view sequence) {
    const std::string answers = type(sequence);
    // Advances the manual clock by 40 ms so that work scheduled within that time runs.
    scheduler.advance(std::chrono::milliseconds(40));
    return answers;
  }

  void changePreferences(const std::function<void(Preferences&)>& change) {
    // Load, change and save through the store the controller is given, so the controller finds the
    // new preferences there.
    Preferences preferences = Preferences::load(store);
    change(preferences);
    preferences.save(store);
  }

  // The shipped lists have no Arabic-based spellings yet: personal words give that script
  // candidates.
  void addArabicWords() {
    // Each word's Cyrillic and Latin spellings come from rendering its code with the language's
    // engine; only the Arabic spelling is given.
    const std::pair<const char*, const char*> words[] = {
        {"qazaq", "قازاق"}, {"qazan", "قازان"}, {"qazy", "قازى"}};
    for (const auto& [code, arabic] : words) {
      DictionaryWord word;
      word.code = code;
      word.arabic = arabic;
      const std::u32string typed = text_core::Utf8ToScalars(code).value();
      const ustin::MappingEngine& engine = language().data()->engine;
      word.cyrillic = text_core::ScalarsToUtf8(engine.render(typed, Script::cyrillic));
      word.latin = text_core::ScalarsToUtf8(engine.render(typed, Script::latin));
      word.status = "user";
      word.source = "test";
      // An ASSERT inside this void helper only returns from the helper, so a failed save leaves
      // the calling test running.
      ASSERT_TRUE(dictionary->saveWord(word, false)) << code;
    }
  }

  std::vector<std::string> candidates() const {
    std::vector<std::string> words;
    for (const std::u16string& word : controller->candidates()) words.push_back(u8(word));
    return words;
  }

  std::string document() const { return u8(client.document()); }
  std::string marked() const { return u8(client.markedText()); }

  // Anything learned shows up as either of the two learning keys in the store.
  bool learnedAnything() const {
    return store.data(kCandidateHistoryKey).has_value() || store.data(kTypedWordsKey).has_value();
  }

  // The shipped lists as loaded, over an empty store.
  DesktopCandidates* dictionary = freshShippedWordLists();
  platform::DefaultsStore& store = shippedWordListsStore();
  platform::ManualScheduler scheduler;
  platform::MemoryInputClient client;
  // Empty until a test sets it; the environment reports it as the frontmost application.
  std::optional<std::string> frontmost;
  bool withView = true;
  RecordingView* view = nullptr;
  std::vector<TypingEvent> counted;
  std::unique_ptr<TumarlyInputController> controller;
};

}  // namespace tumarly::testing
