#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tumarly::testing {

// A text field on a libibus input context of its own connection, as a toolkit's IBus module
// is: it keeps its text and caret, inserts what the engine commits, shows its preedit and
// lookup table, and sends its surrounding text whenever the engine asks or before a key.
class IBusTestClient {
 public:
  // Nothing (and a message in `error`) when the daemon cannot be reached.
  static std::unique_ptr<IBusTestClient> connect(const std::string& ibusAddress,
                                                 const std::string& clientName, std::string& error);
  ~IBusTestClient();
  IBusTestClient(const IBusTestClient&) = delete;
  IBusTestClient& operator=(const IBusTestClient&) = delete;

  // Makes `engine` the global engine and focuses this context; waits until the engine
  // process serves it (it may be started by the daemon first).
  bool selectEngine(const std::string& engine, std::chrono::milliseconds limit);
  // Only asks the daemon to switch its global engine (no focus change of our own).
  bool setGlobalEngine(const std::string& engine);
  void focusIn();
  void focusOut();
  void reset();
  void setContentType(std::uint32_t purpose, std::uint32_t hints = 0);
  void activateProperty(const std::string& name, std::uint32_t state);
  // Stands in for the desktop's IBus panel (the daemon runs without one), so that it can
  // report clicks on the lookup table's candidates.
  bool becomePanel();
  void clickCandidate(std::uint32_t index);

  // One key: press, then release; true when the engine consumed the press. A key the engine
  // did not consume, or sent back, is typed into the text by this client, as an application
  // would.
  bool key(std::uint32_t keyval, std::uint32_t keycode, std::uint32_t state = 0);
  // Only the press (for repeats and lone modifiers).
  bool press(std::uint32_t keyval, std::uint32_t keycode, std::uint32_t state = 0);
  bool release(std::uint32_t keyval, std::uint32_t keycode, std::uint32_t state = 0);
  // Types ASCII text with the keycodes of a US keyboard.
  void type(const std::string& ascii);
  // Runs the main loop for a while (deferred work of the engine arrives).
  void run(std::chrono::milliseconds duration);

  // The field's text (UTF-8) and caret (in bytes of it).
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Moves the caret as a click would, without telling the engine (it learns it when it asks).
  void setCaret(std::size_t byteOffset);
  const std::string& preedit() const { return preedit_; }
  bool preeditVisible() const { return preeditVisible_ && !preedit_.empty(); }
  const std::vector<std::string>& commits() const { return commits_; }
  const std::vector<std::string>& candidates() const { return candidates_; }
  std::size_t candidateCursor() const { return candidateCursor_; }
  bool lookupTableVisible() const { return tableVisible_; }
  // How many times the daemon sent the lookup table and the auxiliary text since the last
  // resetSignalCounts() (each one is a redraw of the desktop's panel).
  std::size_t tableUpdates() const { return tableUpdates_; }
  std::size_t auxiliaryUpdates() const { return auxiliaryUpdates_; }
  void resetSignalCounts() { tableUpdates_ = auxiliaryUpdates_ = 0; }
  const std::string& auxiliaryText() const { return auxiliary_; }
  bool auxiliaryVisible() const { return auxiliaryVisible_; }
  // The menu the engine registered: "key=title[*]" for every item, * when on.
  std::vector<std::string> properties() const { return properties_; }
  // Called with every commit; what it returns replaces the committed text in the field.
  void setRewriter(std::function<std::string(const std::string&)> rewriter) {
    rewriter_ = std::move(rewriter);
  }
  void clear();

  struct Impl;

 private:
  IBusTestClient();
  std::unique_ptr<Impl> impl_;
  std::string text_;
  std::size_t caret_ = 0;
  std::string preedit_;
  bool preeditVisible_ = false;
  std::vector<std::string> commits_;
  std::vector<std::string> candidates_;
  std::size_t candidateCursor_ = 0;
  bool tableVisible_ = false;
  std::size_t tableUpdates_ = 0;
  std::size_t auxiliaryUpdates_ = 0;
  std::string auxiliary_;
  bool auxiliaryVisible_ = false;
  std::vector<std::string> properties_;
  std::function<std::string(const std::string&)> rewriter_;

  friend struct Impl;
};

// The evdev keycode of an ASCII character on a US keyboard, and whether it needs Shift.
std::uint32_t usKeycode(char c, bool& shift);

}  // namespace tumarly::testing
