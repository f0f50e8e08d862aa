#include "Controller/LookupTableCandidateView.h"

#include "platform/ibus/IBusInputClient.h"

namespace tumarly {

void LookupTableCandidateView::layout(const CandidateLayout& request) {
  words_ = request.words;
  codes_ = request.codes;
  onSelect_ = request.onSelect;
  selected_ = 0;
  // The caller shows the new list with orderFront(): it goes to the daemon once, there.
  sent_ = false;
}

void LookupTableCandidateView::orderFront() {
  visible_ = true;
  if (!sent_) show();
}

void LookupTableCandidateView::markRows(std::size_t selected) {
  if (selected != selected_) sent_ = false;
  selected_ = selected;
  if (visible_ && !sent_) show();
}

void LookupTableCandidateView::orderOut() {
  if (visible_) client_.hideLookupTable();
  visible_ = false;
  sent_ = false;
  onSelect_ = nullptr;
}

void LookupTableCandidateView::select(std::size_t index) {
  if (!visible_ || index >= words_.size()) return;
  // The action may hide this view and drop itself: keep it alive for the call.
  if (auto action = onSelect_) action(index);
}

void LookupTableCandidateView::show() {
  client_.showLookupTable(codes_, words_, selected_);
  sent_ = true;
}

}  // namespace tumarly
