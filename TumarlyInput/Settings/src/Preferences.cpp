/*
 * Moves settings between the platform defaults store and a Preferences value. load reads a
 * snapshot key by key and keeps member defaults for missing or mistyped values. It marks the
 * keyboard and candidate fonts as unreadable when their stored form does not decode, so save
 * leaves them in place. save writes every key and reports the first failure through SaveOutcome.
 * saveChanges batches only the fields that differ from a previous value into one apply call.
 * Keyboard JSON decoding is cached in one shared object behind a mutex.
 */
#include "Settings/Preferences.h"

#include <mutex>

#include "platform/bundle/BundleIdentifiers.h"
#include "platform/journal/Journal.h"

namespace tumarly {
namespace {

using platform::DefaultsSnapshot;
using platform::DefaultsValue;

// The keyboard JSON is decoded on every load, which runs on every key: the last bytes and
// their reading are kept, so an unchanged value is only compared.
class KeyboardDecoding {
 public:
  // Equal bytes return the cached result; a failed decode caches nullopt as well, so the same
  // unreadable bytes are not decoded again.
  std::optional<DesktopKeyboardPreferences> decode(const platform::DefaultsData& bytes) {
    // The lock lets concurrent loads share the single cache.
    const std::lock_guard lock(mutex_);
    if (!valid_ || bytes != bytes_) {
      result_ = DesktopKeyboardPreferences::decode(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      bytes_ = bytes;
      valid_ = true;
    }
    return result_;
  }

 private:
  std::mutex mutex_;
  bool valid_ = false;
  platform::DefaultsData bytes_;
  std::optional<DesktopKeyboardPreferences> result_;
};

KeyboardDecoding& LastKeyboard() {
  // A function-local static, so one cache is created on first use and shared by every load.
  static KeyboardDecoding decoding;
  return decoding;
}

// Nothing unless every value is an integer.
std::optional<std::map<std::string, std::int64_t>> IntegerMap(const DefaultsValue& value) {
  const platform::DefaultsDictionary* dictionary = value.dictionary();
  // A value that is not a dictionary gives nullopt; an empty dictionary gives an empty map.
  if (dictionary == nullptr) return std::nullopt;
  std::map<std::string, std::int64_t> out;
  for (const auto& [key, item] : *dictionary) {
    const std::int64_t* number = item.integer();
    // One non-integer entry rejects the whole map.
    if (number == nullptr) return std::nullopt;
    out.emplace(key, *number);
  }
  return out;
}

// The statuses of a save's writes: the first failure counts, and the journal hears of it once.
class SaveOutcome {
 public:
  void add(const char* key, platform::DefaultsStatus status) {
    // ok statuses are ignored, and once a real failure is recorded nothing later changes the
    // outcome.
    if (status == platform::DefaultsStatus::ok || failedKey_ != nullptr) return;
    // inMemory is reported but not logged, and a later failure still replaces it: inMemory
    // followed by a failure on key X logs X and returns X's status.
    if (status == platform::DefaultsStatus::inMemory) {
      status_ = status;
      return;
    }
    failedKey_ = key;
    status_ = status;
  }

  platform::DefaultsStatus finish() const {
    if (failedKey_ != nullptr) {
      // The journal is built once, on the first save that fails.
      static const platform::Journal journal(platform::kBundleIdentifier, "Settings");
      journal.error(std::string("The setting \"") + failedKey_ +
                    "\" was not saved: " + platform::describe(status_) + ".");
    }
    // Returns ok when every write succeeded, inMemory when that was the worst case, otherwise the
    // first failure's status.
    return status_;
  }

 private:
  const char* failedKey_ = nullptr;
  platform::DefaultsStatus status_ = platform::DefaultsStatus::ok;
};

}  // namespace

Preferences Preferences::load(const platform::DefaultsStore& store) {
  return load(store.snapshot());
}

// p starts from the member defaults, and each step below overrides one field only when its stored
// value reads.
Preferences Preferences::load(const DefaultsSnapshot& stored) {
  Preferences p;
  // 1. Script.
  if (const DefaultsValue* value = stored.find(Keys::script))
    if (const std::int64_t* number = value->integer())
      p.script = text_core::ScriptFromRaw(*number).value_or(Script::cyrillic);
  // 2. Literal typing.
  p.literal = stored.boolean(Keys::literal);
  // 3. Any stored value that does not decode is kept aside (see save).
  if (const DefaultsValue* value = stored.find(Keys::keyboard)) {
    // Stays empty when the stored value is not data, which also marks the keyboard unreadable.
    std::optional<DesktopKeyboardPreferences> keyboard;
    if (const platform::DefaultsData* bytes = value->data())
      keyboard = LastKeyboard().decode(*bytes);
    if (keyboard)
      p.keyboard = std::move(*keyboard);
    else
      p.keyboardUnreadable_ = true;
  }
  // 4. Local learning.
  if (const DefaultsValue* value = stored.find(Keys::localLearning))
    if (const bool* flag = value->boolean()) p.localLearning = *flag;
  // 5. Learning scope.
  if (stored.string(Keys::learningScope) == "allScripts")
    p.learningScope = LearningScope::allScripts;
  // 6. Appearance.
  if (const std::optional<std::string> mode = stored.string(Keys::appearance))
    p.appearance = appearanceModeFromRaw(*mode).value_or(AppearanceMode::system);
  // 7. Candidate typefaces.
  if (const DefaultsValue* value = stored.find(Keys::candidateFonts)) {
    // A non-dictionary or any non-integer entry marks the fonts unreadable and leaves the default
    // map.
    if (std::optional<std::map<std::string, std::int64_t>> fonts = IntegerMap(*value))
      p.candidateFonts = std::move(*fonts);
    else
      p.candidateFontsUnreadable_ = true;
  }
  // 8. New-word threshold.
  if (stored.integer(Keys::newWordThreshold) == 5) p.newWordThreshold = NewWordThreshold::five;
  // 9. Dictation shortcut, as stored.
  const std::optional<std::string> shortcut = stored.string(Keys::dictationShortcut);
  // 10. Older versions switched dictation off with the shortcut "off".
  const DefaultsValue* enabled = stored.find(Keys::dictationEnabled);
  // An explicit Boolean wins. Otherwise dictation is on unless the shortcut equals
  // kDictationOffShortcut; "off" is then also missing from choices(), so step 11 resets the
  // shortcut to F8.
  if (enabled != nullptr && enabled->boolean() != nullptr)
    p.dictationEnabled = *enabled->boolean();
  else
    p.dictationEnabled = !(shortcut && *shortcut == kDictationOffShortcut);
  // 11. The shortcut itself, F8 when it does not read.
  if (shortcut)
    p.dictationShortcut =
        DictationShortcut::fromRawValue(*shortcut).value_or(DictationShortcut::f8());
  // 12. Speech models folder.
  p.dictationModels = stored.string(Keys::dictationModels).value_or("");
  // 13. Dictation punctuation.
  if (const DefaultsValue* value = stored.find(Keys::dictationPunctuation))
    if (const bool* flag = value->boolean()) p.dictationPunctuation = *flag;
  // 14. Dictation output script.
  if (const DefaultsValue* value = stored.find(Keys::dictationOutput))
    if (const std::int64_t* number = value->integer())
      p.dictationOutput = dictationOutputFromRaw(*number).value_or(DictationOutput::followInput);
  // Only stored values are read here, so keys absent from the snapshot keep their defaults.
  return p;
}

// Every key is written even after one fails; SaveOutcome keeps the first failure.
platform::DefaultsStatus Preferences::save(platform::DefaultsStore& store) const {
  SaveOutcome outcome;
  outcome.add(Keys::script, store.setInteger(Keys::script, text_core::RawValue(script)));
  outcome.add(Keys::literal, store.setBoolean(Keys::literal, literal));
  // Unreadable stored layouts stay until the user sets others; an encoding failure leaves
  // the key as it was.
  if (!(keyboardUnreadable_ && keyboard == DesktopKeyboardPreferences{}))
    if (const std::optional<std::string> json = keyboard.encode())
      outcome.add(Keys::keyboard, store.setData(Keys::keyboard, *json));
  outcome.add(Keys::localLearning, store.setBoolean(Keys::localLearning, localLearning));
  outcome.add(Keys::learningScope, store.setString(Keys::learningScope, rawValue(learningScope)));
  outcome.add(Keys::appearance, store.setString(Keys::appearance, rawValue(appearance)));
  // The same rule as the keyboard: unreadable stored fonts stay until the map is no longer empty.
  if (!(candidateFontsUnreadable_ && candidateFonts.empty())) {
    platform::DefaultsDictionary fonts;
    for (const auto& [key, id] : candidateFonts) fonts.emplace(key, DefaultsValue(id));
    outcome.add(Keys::candidateFonts,
                store.set(Keys::candidateFonts, DefaultsValue(std::move(fonts))));
  }
  outcome.add(
      Keys::newWordThreshold,
      store.setInteger(Keys::newWordThreshold, newWordThreshold == NewWordThreshold::five ? 5 : 3));
  outcome.add(Keys::dictationShortcut,
              store.setString(Keys::dictationShortcut, dictationShortcut.rawValue));
  outcome.add(Keys::dictationEnabled, store.setBoolean(Keys::dictationEnabled, dictationEnabled));
  outcome.add(Keys::dictationModels, store.setString(Keys::dictationModels, dictationModels));
  outcome.add(Keys::dictationPunctuation,
              store.setBoolean(Keys::dictationPunctuation, dictationPunctuation));
  outcome.add(Keys::dictationOutput,
              store.setInteger(Keys::dictationOutput, static_cast<int>(dictationOutput)));
  return outcome.finish();
}

platform::DefaultsStatus Preferences::saveChanges(const Preferences& previous,
                                                  platform::DefaultsStore& store) const {
  // Compares field by field with previous and ignores the unreadable flags; with no differences,
  // apply receives an empty list.
  std::vector<platform::DefaultsChange> changes;
  const auto put = [&changes](const char* key, DefaultsValue value) {
    changes.push_back({key, std::move(value)});
  };
  if (script != previous.script)
    put(Keys::script, DefaultsValue(std::int64_t(text_core::RawValue(script))));
  if (literal != previous.literal) put(Keys::literal, DefaultsValue(literal));
  // A keyboard that fails to encode is left out of the batch, so its key stays as stored.
  if (keyboard != previous.keyboard)
    if (const std::optional<std::string> json = keyboard.encode())
      put(Keys::keyboard, DefaultsValue::data(*json));
  if (localLearning != previous.localLearning)
    put(Keys::localLearning, DefaultsValue(localLearning));
  if (learningScope != previous.learningScope)
    put(Keys::learningScope, DefaultsValue(rawValue(learningScope)));
  if (appearance != previous.appearance) put(Keys::appearance, DefaultsValue(rawValue(appearance)));
  if (candidateFonts != previous.candidateFonts) {
    platform::DefaultsDictionary fonts;
    for (const auto& [key, id] : candidateFonts) fonts.emplace(key, DefaultsValue(id));
    put(Keys::candidateFonts, DefaultsValue(std::move(fonts)));
  }
  if (newWordThreshold != previous.newWordThreshold)
    put(Keys::newWordThreshold,
        DefaultsValue(std::int64_t(newWordThreshold == NewWordThreshold::five ? 5 : 3)));
  if (!(dictationShortcut == previous.dictationShortcut))
    put(Keys::dictationShortcut, DefaultsValue(dictationShortcut.rawValue));
  if (dictationEnabled != previous.dictationEnabled)
    put(Keys::dictationEnabled, DefaultsValue(dictationEnabled));
  if (dictationModels != previous.dictationModels)
    put(Keys::dictationModels, DefaultsValue(dictationModels));
  if (dictationPunctuation != previous.dictationPunctuation)
    put(Keys::dictationPunctuation, DefaultsValue(dictationPunctuation));
  if (dictationOutput != previous.dictationOutput)
    put(Keys::dictationOutput, DefaultsValue(std::int64_t(static_cast<int>(dictationOutput))));
  // All changed keys go to the store in one call, and its status is returned unchanged.
  return store.apply(changes);
}

CandidateTypeface Preferences::candidateTypeface(Script forScript) const {
  // The map key is the decimal raw value of the script, so raw 1 looks up "1"; a missing entry
  // gives a typeface with no id.
  const auto found = candidateFonts.find(std::to_string(text_core::RawValue(forScript)));
  return CandidateTypeface(forScript, found == candidateFonts.end()
                                          ? std::nullopt
                                          : std::optional<std::int64_t>(found->second));
}

bool Preferences::operator==(const Preferences& other) const {
  // The unreadable flags are not compared, so a loaded value equals a fresh one with the same
  // fields.
  return script == other.script && literal == other.literal && keyboard == other.keyboard &&
         localLearning == other.localLearning && learningScope == other.learningScope &&
         appearance == other.appearance && candidateFonts == other.candidateFonts &&
         newWordThreshold == other.newWordThreshold && dictationEnabled == other.dictationEnabled &&
         dictationShortcut == other.dictationShortcut && dictationModels == other.dictationModels &&
         dictationPunctuation == other.dictationPunctuation &&
         dictationOutput == other.dictationOutput;
}

}  // namespace tumarly
