#pragma once
// The shipped word lists, loaded once per test program: loading them takes most of the time
// of a test that types. Every test takes the one service back as it was loaded (nothing
// learned, no personal words) over an empty in-memory store.

#include <gtest/gtest.h>

#include <memory>

#include "Candidates/DesktopCandidates.h"
#include "Settings/DictionaryWord.h"
#include "platform/defaults/DefaultsStore.h"

namespace tumarly::testing {

// The store the shared service persists to; emptied for every test.
inline platform::DefaultsStore& shippedWordListsStore() {
  static platform::DefaultsStore store = platform::DefaultsStore::inMemory();
  return store;
}

// The shared service, as the last test left it; null when the lists did not load.
inline DesktopCandidates* sharedShippedWordLists() {
  static const std::unique_ptr<DesktopCandidates> service =
      DesktopCandidates::load(TUMARLY_SHIPPED_DICTIONARY_DIR, &shippedWordListsStore())
          .valueOr(nullptr);
  return service.get();
}

// The shared service for a new test: what the last one learned and its personal words are
// forgotten, and the store is empty again (and stays the same object, which the service
// keeps a pointer to).
inline DesktopCandidates* freshShippedWordLists() {
  DesktopCandidates* service = sharedShippedWordLists();
  EXPECT_NE(service, nullptr) << "the shipped word lists load";
  if (service == nullptr) return nullptr;
  service->clearLearning();
  for (const DictionaryWord& word : service->words("", true, kPersonalWordsMax).first)
    EXPECT_TRUE(service->removeWord(word.code)) << "the last test's personal word " << word.code;
  EXPECT_TRUE(service->words("", true, kPersonalWordsMax).first.empty());
  shippedWordListsStore() = platform::DefaultsStore::inMemory();
  return service;
}

}  // namespace tumarly::testing
