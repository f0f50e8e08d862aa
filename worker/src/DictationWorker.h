// One run of the dictation worker: a recording in, a transcript out, the outcome as a status.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Part.h"
#include "Recognition.h"

namespace dictation {

// Recognises the planned parts in order through one gated session and joins their texts into
// `transcript`. 0 when every part was recognised or skipped for lack of speech; otherwise the
// status that stopped the run.
int TranscribeParts(Dybys* session, std::span<const float> samples, const std::vector<Part>& parts,
                    std::string& transcript);

// The whole run after the argument check: reads standard input, recognises it with the pack in
// `modelFolder` and writes the transcript to `output`. Answers the exit status.
int RunWorker(std::string_view modelFolder, int output);

}  // namespace dictation
