/*
 * Implements the C speech API over one shared session and module-level state, answering each
 * finish with the next scripted outcome and recording what the caller sent. Each call to
 * dybys_begin opens an utterance and notes the watchdog seconds left. Calls to dybys_push must
 * come after a begin, since they add sample counts and peaks to the last utterance. Each call to
 * dybys_finish pops an outcome, sets the presence and recogniser flags the two query functions
 * return, and hands out a heap record that dybys_result_free releases; live counts records not yet
 * freed.
 */
#include "ScriptedSpeech.h"

#include <unistd.h>

#include <string.h>

#include <cstdarg>
#include <cstdio>

#include <algorithm>
#include <cmath>
#include <deque>

// Gives the opaque handle a complete type so that a static session object can exist.
struct Dybys {
  int unused = 0;
};

namespace scripted {
namespace {

struct Result {
  DybysResult record{};
  std::string text;
};

// Every create returns this same object, so only one run at a time is meaningful.
Dybys session;
std::deque<Outcome> script;
std::vector<Utterance> utterances;
DybysPresence presence = DYBYS_PRESENCE_NOT_ASSESSED;
bool invoked = false;
int live = 0;

}  // namespace

// Also clears the recorded utterances and journal so each case starts empty; live is not reset, so
// leaks carry across cases.
void Script(std::vector<Outcome> outcomes) {
  script.assign(outcomes.begin(), outcomes.end());
  utterances.clear();
  tumarly::testing::clearJournal();
}

const std::vector<Utterance>& Utterances() { return utterances; }
std::vector<JournalEntry> Journal() { return tumarly::testing::journalEntries(); }
int LiveResults() { return live; }
Dybys* Session() { return &session; }

}  // namespace scripted

using namespace scripted;

extern "C" {

// The configs are ignored and creation always succeeds.
DybysStatus dybys_create_gated(const DybysConfig*, const DybysGateConfig*, Dybys** out) {
  *out = &session;
  return DYBYS_OK;
}

void dybys_destroy(Dybys*) {}

DybysStatus dybys_begin(Dybys*) {
  // alarm(0) cancels the pending alarm and returns its seconds, and the next line rearms it; with
  // 45 s pending, the utterance records 45 and the alarm keeps 45 s. With none pending, both calls
  // leave it off.
  const unsigned left = alarm(0);
  alarm(left);
  utterances.push_back({0, 0.0f, left});
  presence = DYBYS_PRESENCE_NOT_ASSESSED;
  invoked = false;
  return DYBYS_OK;
}

DybysStatus dybys_push(Dybys*, const float* samples, uint64_t count, int32_t rate,
                       int32_t channels) {
  // Any other format is rejected before an utterance is touched.
  if (rate != 16'000 || channels != 1) return DYBYS_INVALID_ARGUMENT;
  Utterance& utterance = utterances.back();
  utterance.samples += count;
  for (uint64_t k = 0; k < count; ++k) {
    utterance.peak = std::max(utterance.peak, std::fabs(samples[k]));
  }
  return DYBYS_OK;
}

DybysStatus dybys_finish(Dybys*, DybysResult** out) {
  Outcome outcome;
  // With the script used up, finish fails with an empty text and the default presence and
  // recogniser flags.
  outcome.status = DYBYS_INTERNAL_FAILURE;
  // Moved, not copied: the text's one copy is the record's, which is wiped when it is freed.
  if (!script.empty()) outcome = std::move(script.front());
  if (!script.empty()) script.pop_front();
  presence = outcome.presence;
  invoked = outcome.invoked;
  // Zero leaves the pending alarm alone; otherwise it replaces it with the scripted seconds.
  if (outcome.alarmLeft != 0) alarm(outcome.alarmLeft);
  auto* result = new Result;
  result->text = std::move(outcome.text);
  result->record.version = 1;
  result->record.status = outcome.status;
  result->record.raw_text = result->text.c_str();
  result->record.text = result->text.c_str();
  // Lets the free function get back to the owning Result from the bare record.
  result->record.storage = result;
  ++live;
  *out = &result->record;
  return outcome.status;
}

void dybys_result_free(DybysResult* record) {
  // A null record does not change the live count.
  if (record == nullptr) return;
  --live;
  auto* result = static_cast<Result*>(record->storage);
  // As the library does: the text is zeroed before its memory is released.
  explicit_bzero(result->text.data(), result->text.capacity());
  delete result;
}

DybysPresence dybys_speech_presence(const Dybys*) { return presence; }
bool dybys_asr_invoked(const Dybys*) { return invoked; }

}  // extern "C"
