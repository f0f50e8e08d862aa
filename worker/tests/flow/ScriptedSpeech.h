// A stand-in for the speech library in the worker's flow tests: each finish answers the next
// scripted outcome, and every utterance is recorded as the worker sent it.
#pragma once

#include <string>
#include <vector>

#include "dybys.h"
#include "tumarly_testing/JournalCapture.h"

namespace scripted {

struct Outcome {
  DybysStatus status = DYBYS_OK;
  std::string text;
  DybysPresence presence = DYBYS_PRESENCE_PRESENT;
  bool invoked = true;
  // Seconds left on the alarm after this finish, as if the recognition had taken the rest.
  unsigned alarmLeft = 0;
};

struct Utterance {
  std::size_t samples = 0;
  float peak = 0.0f;
  unsigned alarmAtBegin = 0;  // seconds left on the watchdog when the utterance began
};

// The fields of each journal entry written, in the order given ("MESSAGE=...", ...).
using JournalEntry = tumarly::testing::JournalEntry;

// Replaces the script and forgets what was recorded.
void Script(std::vector<Outcome> outcomes);
const std::vector<Utterance>& Utterances();
std::vector<JournalEntry> Journal();
// Results made and not yet freed.
int LiveResults();
Dybys* Session();

}  // namespace scripted
