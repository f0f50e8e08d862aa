#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Controller/CandidateView.h"

namespace platform {
class IBusInputClient;
}

namespace tumarly {

// The candidates in IBus's lookup table, drawn by the desktop's IBus panel: on Wayland a
// program cannot put its own window at another program's caret. The typed code is the
// auxiliary text, the highlight the table's cursor; a click comes back as candidate-clicked.
class LookupTableCandidateView final : public CandidateView {
 public:
  explicit LookupTableCandidateView(platform::IBusInputClient& client) : client_(client) {}

  void layout(const CandidateLayout& request) override;
  void orderFront() override;
  void markRows(std::size_t selected) override;
  void orderOut() override;
  bool isVisible() const override { return visible_; }
  // The desktop's panel decides its own orientation; the arrows keep Up and Down.
  bool horizontal() const override { return false; }
  std::size_t count() const override { return words_.size(); }
  bool followsCaret() const override { return false; }

  // The desktop's panel reports a click on a row.
  void select(std::size_t index);

 private:
  void show();

  platform::IBusInputClient& client_;
  std::vector<std::u16string> words_;
  std::u16string codes_;
  std::size_t selected_ = 0;
  bool visible_ = false;
  // The daemon holds this list and mark: each signal costs every client and panel a redraw.
  bool sent_ = false;
  std::function<void(std::size_t)> onSelect_;
};

}  // namespace tumarly
