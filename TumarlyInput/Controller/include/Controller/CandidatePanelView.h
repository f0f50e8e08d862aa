#pragma once

#include <memory>
#include <vector>

#include "Controller/CandidateView.h"

namespace tumarly {

class CandidatePanel;

// The candidate view of X11 desktops: our own candidate panel at the caret. Needs a GUI
// application.
class CandidatePanelView final : public CandidateView {
 public:
  CandidatePanelView();
  ~CandidatePanelView() override;

  void layout(const CandidateLayout& request) override;
  void orderFront() override;
  void markRows(std::size_t selected) override;
  void orderOut() override;
  bool isVisible() const override;
  bool horizontal() const override;
  std::size_t count() const override;
  double lineHeight(const CandidateTypeface& typeface) const override;

  const CandidatePanel& panel() const { return *panel_; }

 private:
  std::unique_ptr<CandidatePanel> panel_;
};

// The desktop's screens as the controller places candidates on them, in Qt's order.
std::vector<platform::Screen> desktopScreens();

}  // namespace tumarly
