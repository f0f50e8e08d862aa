#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "SettingsWindow/FileChooser.h"

namespace tumarly::testing {

// Answers choosers from a queue, at once or when the test says so, and records every request.
class FakeFileChooser final : public FileChooser {
 public:
  enum class Kind { save, open, folder };
  struct Asked {
    Kind kind;
    Request request;
  };

  // The answers given in order; a chooser asked with no answer queued waits for answer().
  std::deque<std::optional<QString>> answers;
  std::vector<Asked> asked;

  void chooseFileToSave(QWidget*, const Request& request, Done done) override {
    ask(Kind::save, request, std::move(done));
  }
  void chooseFileToOpen(QWidget*, const Request& request, Done done) override {
    ask(Kind::open, request, std::move(done));
  }
  void chooseFolder(QWidget*, const Request& request, Done done) override {
    ask(Kind::folder, request, std::move(done));
  }

  // Answers the chooser that is waiting; false when none is.
  bool answer(std::optional<QString> path) {
    if (!waiting_) return false;
    Done done = std::move(waiting_);
    waiting_ = nullptr;
    done(std::move(path));
    return true;
  }
  bool waiting() const { return static_cast<bool>(waiting_); }

 private:
  void ask(Kind kind, const Request& request, Done done) {
    asked.push_back({kind, request});
    if (answers.empty()) {
      waiting_ = std::move(done);
      return;
    }
    std::optional<QString> path = answers.front();
    answers.pop_front();
    done(std::move(path));
  }

  Done waiting_;
};

}  // namespace tumarly::testing
