// The words of recognised text: joining part texts into one transcript and spotting the runs of
// one repeated word that a recogniser produces when it loops.
#pragma once

#include <string>
#include <string_view>

namespace dictation {

// Appends `text` to `transcript`, dropping the words that repeat the transcript's last words when
// the part was `joined` across a forced cut. False when `text` has no word (nothing is appended)
// or when the transcript now holds more than kMaxTranscriptBytes.
bool AppendTranscript(std::string& transcript, std::string_view text, bool joined);

}  // namespace dictation

// True when five equal words (punctuation at their ends aside) follow one another.
bool HasRepeatedWordRun(std::string_view text);
