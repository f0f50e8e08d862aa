/*
 * Runs dictation's first half on the desktop: folders and permission come from DictationModels and
 * DictationAudio, a recording wraps DictationAudio, and each recognition runs DictationWorker on a
 * std::thread of its own. When a recording stops it keeps either the captured audio or the failure
 * it met. recognize moves that into a new thread, which posts the outcome to State's QObject
 * through a queued call, so `done` runs on the thread that owns that object, and never once the
 * job is cancelled. Finished threads are joined at the next recognize; the destructor cancels
 * every job and joins every thread.
 */
#include "DictationControl/DesktopDictationBackend.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Dictation/DictationAudio.h"
#include "Dictation/DictationJob.h"
#include "Dictation/DictationModels.h"
#include "Dictation/DictationWorker.h"

namespace tumarly {
namespace {

// Making DictationAudio starts capture; if that throws, startRecording returns nothing.
class Recording final : public DictationRecording {
 public:
  Recording() : audio_(std::make_unique<DictationAudio>()) {}
  float level() const override { return audio_ ? audio_->level() : 0.0f; }
  // Only the first call stops anything; afterwards `audio_` is null, so level reads 0.
  void stop() override {
    if (!audio_ || stopped_) return;
    stopped_ = true;
    try {
      captured_ = audio_->stop();
    } catch (const DictationFailure& failure) {
      failure_ = failure.error();
    }
    // The microphone is released with the recording.
    audio_.reset();
  }
  // What was captured, or the failure the stop found.
  std::optional<DictationError> failure() const { return failure_; }
  DictationAudio::Audio take() { return std::move(captured_); }

 private:
  std::unique_ptr<DictationAudio> audio_;
  DictationAudio::Audio captured_;
  std::optional<DictationError> failure_;
  bool stopped_ = false;
};

class Run final : public DictationRun {
 public:
  explicit Run(std::shared_ptr<DictationJob> job) : job_(std::move(job)) {}
  void cancel() override { job_->cancel(); }

 private:
  std::shared_ptr<DictationJob> job_;
};

}  // namespace

struct DesktopDictationBackend::State {
  // The main thread's receiver of outcomes; outlives every run's thread.
  QObject context;
  // `finished` is set by the thread only after it has posted its outcome, so joining such a thread
  // waits only for its last steps.
  struct Worker {
    std::thread thread;
    std::shared_ptr<DictationJob> job;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::mutex lock;
  std::vector<Worker> workers;

  // Joins the threads whose runs have ended (under the lock).
  void joinFinished() {
    for (auto it = workers.begin(); it != workers.end();) {
      if (it->finished->load()) {
        it->thread.join();
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
  }
};

DesktopDictationBackend::DesktopDictationBackend() : state_(std::make_shared<State>()) {}

// Cancels every job under the lock, then joins after releasing it. Outcomes still queued find
// their job cancelled and skip `done`.
DesktopDictationBackend::~DesktopDictationBackend() {
  std::vector<State::Worker> workers;
  {
    const std::lock_guard<std::mutex> held(state_->lock);
    for (const auto& worker : state_->workers) worker.job->cancel();
    workers.swap(state_->workers);
  }
  for (State::Worker& worker : workers) worker.thread.join();
}

std::optional<std::filesystem::path> DesktopDictationBackend::worker() const {
  return DictationModels::worker();
}

std::optional<std::filesystem::path> DesktopDictationBackend::modelDirectory(
    std::string_view preferredPath) const {
  return DictationModels::directory(preferredPath, DictationModels::resources());
}

std::optional<std::filesystem::path> DesktopDictationBackend::punctuationDirectory() const {
  return DictationModels::punctuationDirectory();
}

MicrophoneAccess DesktopDictationBackend::microphoneAccess() const {
  return DictationAudio::accessAllowed() ? MicrophoneAccess::authorized : MicrophoneAccess::denied;
}

void DesktopDictationBackend::requestMicrophoneAccess(std::function<void(bool)> answer) {
  // The desktop never asks: access is what its privacy switch says.
  answer(DictationAudio::accessAllowed());
}

std::unique_ptr<DictationRecording> DesktopDictationBackend::startRecording() {
  try {
    return std::make_unique<Recording>();
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<DictationRun> DesktopDictationBackend::recognize(
    std::unique_ptr<DictationRecording> recording, const Request& request,
    std::function<void(DictationOutcome)> done) {
  auto job = std::make_shared<DictationJob>();
  auto* ours = dynamic_cast<Recording*>(recording.get());
  // A recording not made here counts as no speech with empty audio; a recording whose stop threw
  // carries that failure, and the worker is not launched.
  std::optional<DictationError> failure = ours ? ours->failure() : DictationError::noSpeech;
  DictationAudio::Audio audio = ours ? ours->take() : DictationAudio::Audio();
  recording.reset();

  // Delivered on the main thread unless the run was cancelled meanwhile.
  auto deliver = [context = &state_->context, job, done = std::move(done)](DictationOutcome o) {
    QMetaObject::invokeMethod(
        context,
        [job, done, o = std::move(o)]() mutable {
          if (!job->cancelled()) done(std::move(o));
        },
        Qt::QueuedConnection);
  };
  const std::lock_guard<std::mutex> held(state_->lock);
  // Reaps earlier runs so that `workers` does not keep growing.
  state_->joinFinished();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([job, request, failure, finished, audio = std::move(audio),
                      deliver = std::move(deliver)]() mutable {
    // Stays a plain failure only if neither branch below sets it.
    DictationOutcome outcome{DictationOutcome::OtherFailure{}};
    if (failure) {
      outcome.value = *failure;
    } else {
      try {
        // The job goes to the worker so that a cancel can end the run.
        outcome.value = DictationWorker::recognize(
            std::move(audio), request.worker, request.models.string(), request.punctuation, *job);
      } catch (const DictationFailure& error) {
        outcome.value = error.error();
      } catch (const std::exception&) {
        outcome.value = DictationOutcome::OtherFailure{};
      }
    }
    deliver(std::move(outcome));
    finished->store(true);
  });
  state_->workers.push_back({std::move(thread), job, std::move(finished)});
  // The Run shares the job with the thread; cancelling it marks the job that the thread and the
  // delivery both check.
  return std::make_unique<Run>(job);
}

}  // namespace tumarly
