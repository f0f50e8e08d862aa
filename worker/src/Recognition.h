// One utterance through the gated speech session, and the tests a result must pass before its
// text is used.
#pragma once

#include <cstdint>
#include <memory>

#include "dybys.h"
#include "tumarly_support/CHandle.h"

using ResultHolder = c_handle::CHandle<DybysResult, dybys_result_free>;

using SessionHolder = c_handle::CHandle<Dybys, dybys_destroy>;

// Begins an utterance, pushes the samples and finishes it. The new result replaces (and frees)
// the one `holder` held; when begin or push fails, the holder keeps its earlier result.
int Decode(Dybys* session, const float* samples, std::uint64_t count, ResultHolder& holder);

// The result exists, its canonical text is there, the gate found speech and the recogniser ran.
bool HasUsableSpeech(Dybys* session, const ResultHolder& holder);
