#pragma once
// A file chooser answered by the test: the next open or save panel returns the path set here
// (nothing for a cancelled panel) at once.

#include <filesystem>
#include <optional>

#include "PendingFileChooser.h"

namespace tumarly::testing {

class FakeFileChooser final : public FileChooser {
 public:
  void answerOpen(std::optional<std::filesystem::path> path) { open_ = std::move(path); }
  void answerSave(std::optional<std::filesystem::path> path) { save_ = std::move(path); }
  const QString& proposedName() const { return proposedName_; }

  void chooseFileToOpen(QWidget*, const std::vector<Type>&, Answer answer) override {
    answer(open_);
  }
  void chooseFileToSave(QWidget*, const Type&, const QString& proposedName,
                        Answer answer) override {
    proposedName_ = proposedName;
    answer(save_);
  }

 private:
  std::optional<std::filesystem::path> open_;
  std::optional<std::filesystem::path> save_;
  QString proposedName_;
};

}  // namespace tumarly::testing
