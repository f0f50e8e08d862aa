#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ustin/DocumentID.h"
#include "ustin/GuardedEditor.h"
#include "ustin/LanguageData.h"
#include "ustin/LexiconEntry.h"
#include "ustin/Types.h"

namespace ustin {

// A word offered for the focused draft; it is only good for the draft state it was made in.
struct Candidate {
  LexiconEntry entry;
  std::uint64_t generation = 0;
  Script script = Script::arabic;
  DocumentID document;

  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// Keeps one unfinished word per client document, draws it with the module's engine and
// writes finished text only through the guarded editor. Drafts survive focus changes.
class CompositionSession {
 public:
  static constexpr std::size_t kMaxDrafts = 8;
  static constexpr std::size_t kMaxDraftUnits = 128;
  static constexpr int kMaxCandidates = 5;

  struct ParkedDraft {
    DocumentID id;
    std::u32string preview;

    friend bool operator==(const ParkedDraft&, const ParkedDraft&) = default;
  };

  // Both must outlive the session.
  CompositionSession(const LanguageData& data, GuardedEditor& editor);

  void focus(std::optional<DocumentID> id);
  void configure(Script script, InputMode mode);
  Script script() const { return script_; }
  InputMode mode() const { return mode_; }

  bool suggestionsEnabled = false;
  // Every unit goes straight into the document.
  bool literalOnly = false;

  void typeUnit(std::u32string_view unit);
  void boundary(std::u32string_view text);
  void backspace(bool trackRepeat);
  void commitDraft();

  std::vector<Candidate> candidates() const;
  bool select(const Candidate& candidate);

  std::vector<ParkedDraft> parkedDrafts() const;
  void restoreDraft(const DocumentID& parked, const DocumentID& target);
  void clearDrafts();

  std::u32string rendered() const;
  bool active() const { return focusedDraft() != nullptr; }

 private:
  struct Draft {
    std::vector<std::u32string> units;
    std::u32string rendered;
    Script script;
    InputMode mode;
  };

  bool literal() const { return literalOnly || mode_ == InputMode::literal; }
  const Draft* focusedDraft() const;
  std::u32string render(const std::vector<std::u32string>& units, Script script,
                        InputMode mode) const;
  void store(const DocumentID& id, std::optional<Draft> draft);
  // Writes the focused draft into its document; true also when there is none.
  bool writeDraft();

  const LanguageData& data_;
  GuardedEditor& editor_;
  std::unordered_map<DocumentID, Draft> drafts_;
  std::vector<DocumentID> draftOrder_;
  std::uint64_t generation_ = 0;
  std::optional<DocumentID> document_;
  Script script_ = Script::arabic;
  InputMode mode_ = InputMode::phonetic;
};

}  // namespace ustin
