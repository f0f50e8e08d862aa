/*
 * Splits recognised text into words at spaces, tabs and line ends and compares words with their
 * leading and trailing punctuation stripped. AppendTranscript uses this to drop the words a joined
 * part repeats from the transcript's end, then copies the new text from its first kept word to the
 * end of its last word, so inner separators are kept and outer ones trimmed. HasRepeatedWordRun
 * uses the same words to spot looping output.
 */
#include "Transcript.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Limits.h"
#include "Wipe.h"

namespace {

constexpr std::string_view kSeparators = "\t\n\r ";
constexpr std::string_view kPunctuation = "!\"'(),-.:;?";
constexpr int kRepeatedRun = 5;
constexpr std::size_t kMaxOverlapWords = 8;
constexpr std::size_t kMinOverlapWords = 2;

// Maximal runs of bytes other than the separators, as views into the text.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = text.find_first_not_of(kSeparators);
  while (at != std::string_view::npos) {
    // For the last word find_first_of gives npos, and min turns that into the text's end.
    const std::size_t end = std::min(text.find_first_of(kSeparators, at), text.size());
    words.push_back(text.substr(at, end - at));
    at = text.find_first_not_of(kSeparators, end);
  }
  return words;
}

std::string_view Stripped(std::string_view word) {
  const std::size_t first = word.find_first_not_of(kPunctuation);
  // A word made only of punctuation strips to empty, and SameWord never matches an empty word, so
  // two bare dashes are not counted as overlap.
  if (first == std::string_view::npos) return {};
  return word.substr(first, word.find_last_not_of(kPunctuation) - first + 1);
}

bool SameWord(std::string_view a, std::string_view b) {
  const std::string_view left = Stripped(a);
  return !left.empty() && left == Stripped(b);
}

// The number of the new text's leading words that repeat the transcript's last words.
std::size_t OverlapWords(const std::vector<std::string_view>& tail,
                         const std::vector<std::string_view>& words) {
  const std::size_t m = std::min(tail.size(), words.size());
  if (m < kMinOverlapWords) return 0;
  // The longest overlap is tried first, at most 8 words: if the transcript ends "a b c" and the
  // new text starts "b c d", k = 3 fails and k = 2 matches, so two words are dropped.
  for (std::size_t k = std::min(m, kMaxOverlapWords); k >= kMinOverlapWords; --k) {
    const std::size_t from = tail.size() - k;
    bool match = true;
    for (std::size_t w = 0; w < k && match; ++w) match = SameWord(tail[from + w], words[w]);
    if (match) return k;
  }
  return 0;
}

}  // namespace

namespace dictation {

bool AppendTranscript(std::string& transcript, std::string_view text, bool joined) {
  const std::vector<std::string_view> words = Words(text);
  if (words.empty()) return false;

  std::size_t k = 0;
  if (joined && !transcript.empty()) k = OverlapWords(Words(transcript), words);

  if (k < words.size()) {
    const std::size_t from = static_cast<std::size_t>(words[k].data() - text.data());
    const std::size_t to =
        static_cast<std::size_t>(words.back().data() - text.data()) + words.back().size();
    const std::size_t space = transcript.empty() ? 0 : 1;
    Reserve(transcript, transcript.size() + space + (to - from));
    if (space != 0) transcript.push_back(' ');
    transcript.append(text.substr(from, to - from));
  }
  // The text is appended before the size check, so on false the transcript already holds the text
  // that made it too long.
  return transcript.size() <= kMaxTranscriptBytes;
}

}  // namespace dictation

bool HasRepeatedWordRun(std::string_view text) {
  int count = 0;
  std::string_view previous;
  for (const std::string_view word : Words(text)) {
    const std::string_view stripped = Stripped(word);
    if (stripped.empty()) {
      count = 0;
      previous = {};
      continue;
    }
    count = (count > 0 && stripped == previous) ? count + 1 : 1;
    previous = stripped;
    if (count >= kRepeatedRun) return true;
  }
  return false;
}
