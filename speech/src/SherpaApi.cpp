#include "SherpaApi.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace dybys::sherpa {
namespace {

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// sherpa-onnx lives beside this library, in its run path folder. The folder is found from this
// library's own file rather than left to dlopen's search, which follows the run path of
// whichever object calls it (a sanitizer's interceptor, for one).
std::string BesideThisLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&BesideThisLibrary), &info) == 0 ||
      info.dli_fname == nullptr) {
    return kLibrary;
  }
  std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return kLibrary;
  return path.substr(0, slash + 1) + kLibrary;
}

Api Bound() {
  Api api{};
  QuietStderr quiet;
  void* library = dlopen(BesideThisLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return api;
  Api bound{};
  const bool all =
      Bind(library, "SherpaOnnxGetVersionStr", bound.GetVersionStr) &&
      Bind(library, "SherpaOnnxCreateOfflineRecognizer", bound.CreateOfflineRecognizer) &&
      Bind(library, "SherpaOnnxDestroyOfflineRecognizer", bound.DestroyOfflineRecognizer) &&
      Bind(library, "SherpaOnnxCreateOfflineStream", bound.CreateOfflineStream) &&
      Bind(library, "SherpaOnnxDestroyOfflineStream", bound.DestroyOfflineStream) &&
      Bind(library, "SherpaOnnxAcceptWaveformOffline", bound.AcceptWaveformOffline) &&
      Bind(library, "SherpaOnnxDecodeOfflineStream", bound.DecodeOfflineStream) &&
      Bind(library, "SherpaOnnxGetOfflineStreamResult", bound.GetOfflineStreamResult) &&
      Bind(library, "SherpaOnnxDestroyOfflineRecognizerResult",
           bound.DestroyOfflineRecognizerResult) &&
      Bind(library, "SherpaOnnxCreateVoiceActivityDetector", bound.CreateVoiceActivityDetector) &&
      Bind(library, "SherpaOnnxDestroyVoiceActivityDetector", bound.DestroyVoiceActivityDetector) &&
      Bind(library, "SherpaOnnxVoiceActivityDetectorAcceptWaveform",
           bound.VoiceActivityDetectorAcceptWaveform) &&
      Bind(library, "SherpaOnnxVoiceActivityDetectorDetected",
           bound.VoiceActivityDetectorDetected) &&
      Bind(library, "SherpaOnnxVoiceActivityDetectorReset", bound.VoiceActivityDetectorReset) &&
      Bind(library, "SherpaOnnxVoiceActivityDetectorFlush", bound.VoiceActivityDetectorFlush);
  // The library stays loaded for the life of the process: detectors and recognizers made
  // from it may outlive any one session.
  return all ? bound : api;
}

std::mutex quietLock;
int quietDepth = 0;
int savedStderr = -1;
bool stderrWasClosed = false;

}  // namespace

const Api& Load() {
  static const Api api = Bound();
  return api;
}

QuietStderr::QuietStderr() {
  std::lock_guard<std::mutex> hold(quietLock);
  if (quietDepth++ > 0) return;
  std::fflush(stderr);
  const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink < 0) return;
  if (sink == STDERR_FILENO) {
    // Standard error was closed: the sink fills its place until the last guard goes.
    stderrWasClosed = true;
    return;
  }
  savedStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (savedStderr >= 0) ::dup2(sink, STDERR_FILENO);
  ::close(sink);
}

QuietStderr::~QuietStderr() {
  std::lock_guard<std::mutex> hold(quietLock);
  if (--quietDepth > 0) return;
  std::fflush(stderr);
  if (stderrWasClosed) {
    ::close(STDERR_FILENO);
    stderrWasClosed = false;
    return;
  }
  if (savedStderr < 0) return;
  ::dup2(savedStderr, STDERR_FILENO);
  ::close(savedStderr);
  savedStderr = -1;
}

}  // namespace dybys::sherpa
