/*
 * Keeps one unfinished word per document in a map, with an order list capped at eight where the
 * least recently stored draft is evicted first. Every change to the drafts or the focus bumps a
 * generation counter that candidates carry, so a candidate made under an earlier state no longer
 * compares equal and select refuses it. Text reaches a document only through
 * GuardedEditor::insert, and a draft is dropped only after that insert succeeds. In literal mode,
 * any leftover draft is written first and then units and boundaries go straight out.
 */
#include "ustin/CompositionSession.h"

#include <algorithm>
#include <utility>

namespace ustin {
namespace {

std::u32string Joined(const std::vector<std::u32string>& units) {
  std::u32string text;
  for (const std::u32string& unit : units) text += unit;
  return text;
}

}  // namespace

CompositionSession::CompositionSession(const LanguageData& data, GuardedEditor& editor)
    : data_(data), editor_(editor) {}

const CompositionSession::Draft* CompositionSession::focusedDraft() const {
  if (!document_) return nullptr;
  const auto found = drafts_.find(*document_);
  return found == drafts_.end() ? nullptr : &found->second;
}

std::u32string CompositionSession::render(const std::vector<std::u32string>& units, Script script,
                                          InputMode mode) const {
  return data_.engine.renderUnits(units, script, mode == InputMode::direct);
}

// Moves the ID to the newest end of the order list on a store and removes it on a clear. Once a
// ninth ID is pushed, the front draft is evicted, which may belong to another document: with eight
// drafts stored, a new document's draft drops the oldest one.
void CompositionSession::store(const DocumentID& id, std::optional<Draft> draft) {
  std::erase(draftOrder_, id);
  if (draft) {
    drafts_.insert_or_assign(id, std::move(*draft));
    draftOrder_.push_back(id);
  } else {
    drafts_.erase(id);
  }
  if (draftOrder_.size() > kMaxDrafts) {
    drafts_.erase(draftOrder_.front());
    draftOrder_.erase(draftOrder_.begin());
  }
  ++generation_;
}

bool CompositionSession::writeDraft() {
  const Draft* draft = focusedDraft();
  if (draft == nullptr) return true;
  // When the editor refuses because another document is behind the port, the draft stays so
  // nothing typed is lost.
  if (!editor_.insert(draft->rendered, *document_)) return false;
  store(*document_, std::nullopt);
  return true;
}

void CompositionSession::focus(std::optional<DocumentID> id) {
  // Refocusing the same document keeps the generation, so its candidates stay valid.
  if (id == document_) return;
  document_ = id;
  ++generation_;
}

void CompositionSession::configure(Script script, InputMode mode) {
  script_ = script;
  mode_ = mode;
}

void CompositionSession::typeUnit(std::u32string_view unit) {
  if (!document_ || unit.empty()) return;
  // A draft left from before the session turned literal belongs before the new text.
  if (literal()) {
    if (writeDraft()) editor_.insert(unit, *document_);
    return;
  }
  const Draft* old = focusedDraft();
  // A full draft, or one begun under another script or mode, is written out first; if that write
  // is refused the new unit is dropped so it never joins the old draft.
  if (old != nullptr &&
      (old->units.size() >= kMaxDraftUnits || old->script != script_ || old->mode != mode_)) {
    if (!writeDraft()) return;
    old = nullptr;
  }
  Draft draft = old != nullptr ? *old : Draft{{}, {}, script_, mode_};
  draft.units.emplace_back(unit);
  // Re-renders from all units each time, because outside direct mode the engine joins the units
  // before cutting them into codes.
  draft.rendered = render(draft.units, draft.script, draft.mode);
  store(*document_, std::move(draft));
}

void CompositionSession::commitDraft() {
  if (document_) writeDraft();
}

void CompositionSession::boundary(std::u32string_view text) {
  if (!document_) return;
  if (literal()) {
    if (writeDraft()) editor_.insert(text, *document_);
    return;
  }
  const Draft* draft = focusedDraft();
  // Punctuation follows the draft's own script, so a draft begun before a script change ends with
  // matching marks; with no draft the session script applies.
  const Script script = draft != nullptr ? draft->script : script_;
  std::u32string piece = draft != nullptr ? draft->rendered : std::u32string();
  piece += localizePunctuation(text, script);
  // Draft and boundary go out as one insert; on refusal the draft is kept.
  if (editor_.insert(piece, *document_) && draft != nullptr) store(*document_, std::nullopt);
}

void CompositionSession::backspace(bool trackRepeat) {
  if (!document_) return;
  const Draft* current = focusedDraft();
  // With no draft, or in literal mode, the key deletes from the document itself.
  if (current == nullptr || literal()) {
    editor_.deleteBackward(*document_, trackRepeat);
    return;
  }
  // Otherwise only the last typed unit goes; removing the only unit clears the draft without
  // touching the document.
  Draft draft = *current;
  draft.units.pop_back();
  if (draft.units.empty()) {
    store(*document_, std::nullopt);
    return;
  }
  draft.rendered = render(draft.units, draft.script, draft.mode);
  store(*document_, std::move(draft));
}

std::vector<Candidate> CompositionSession::candidates() const {
  const Draft* draft = focusedDraft();
  if (draft == nullptr || !suggestionsEnabled || literal()) return {};
  std::vector<Candidate> offered;
  // The joined typed units, not the rendered text, are the code prefix looked up, with at most
  // five results.
  for (LexiconEntry& entry : data_.lexicon.suggest(Joined(draft->units), kMaxCandidates)) {
    offered.push_back(Candidate{std::move(entry), generation_, draft->script, *document_});
  }
  return offered;
}

bool CompositionSession::select(const Candidate& candidate) {
  // Refused unless the candidate names the focused document and that document is behind the
  // editor's port.
  if (!document_ || candidate.document != *document_ || editor_.documentID() != document_) {
    return false;
  }
  const std::vector<Candidate> current = candidates();
  // Accepted only while it still equals a current candidate, generation included; any store, focus
  // change or clear since it was made makes it stale.
  if (std::find(current.begin(), current.end(), candidate) == current.end()) return false;
  // Inserts the entry in the draft's script in place of the draft's rendering, which is discarded.
  if (!editor_.insert(candidate.entry.text(candidate.script), *document_)) return false;
  store(*document_, std::nullopt);
  return true;
}

std::vector<CompositionSession::ParkedDraft> CompositionSession::parkedDrafts() const {
  // Offered only while the focused document has no draft; listed newest first, leaving out the
  // focused document.
  if (!document_ || active() || literal()) return {};
  std::vector<ParkedDraft> parked;
  for (auto id = draftOrder_.rbegin(); id != draftOrder_.rend(); ++id) {
    if (*id != *document_) parked.push_back(ParkedDraft{*id, drafts_.at(*id).rendered});
  }
  return parked;
}

void CompositionSession::restoreDraft(const DocumentID& parked, const DocumentID& target) {
  // The target must be focused, behind the port and without a draft of its own.
  if (document_ != target || editor_.documentID() != target || active() || literal() ||
      parked == target) {
    return;
  }
  const auto found = drafts_.find(parked);
  if (found == drafts_.end()) return;
  // Moved out before store erases the map entry; storing under the target puts it at the newest
  // end of the order.
  Draft draft = std::move(found->second);
  store(parked, std::nullopt);
  store(target, std::move(draft));
}

void CompositionSession::clearDrafts() {
  // Also drops the focus, so no draft is active until focus is called again.
  drafts_.clear();
  draftOrder_.clear();
  document_.reset();
  ++generation_;
}

std::u32string CompositionSession::rendered() const {
  const Draft* draft = focusedDraft();
  return draft != nullptr ? draft->rendered : std::u32string();
}

}  // namespace ustin
