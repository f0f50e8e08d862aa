#pragma once
// What the program logged to the journal, for tests linked with JournalCapture.cpp in place of
// the system journal.

#include <string>
#include <vector>

namespace tumarly::testing {

// The fields of each journal entry written so far by this process, in the order given
// ("MESSAGE=...", ...).
using JournalEntry = std::vector<std::string>;
std::vector<JournalEntry> journalEntries();
// The MESSAGE field of every journal entry written so far by this process, in order.
std::vector<std::string> journalMessages();
void clearJournal();

// The messages that hold `text`.
std::vector<std::string> journalMessagesWith(const std::string& text);

}  // namespace tumarly::testing
