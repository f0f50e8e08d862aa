/*
 * Builds the font that draws candidate words, per script. The font files named in
 * kCandidateTypefaces are registered once per process from the bundle's Fonts folder. A stored id
 * is kept only when the script offers it. wordFont looks up the chosen row's registered family,
 * and falls back to the application font at the row's size when there is none.
 */
#include "Appearance/CandidateTypeface.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <limits>

#include "platform/bundle/Bundle.h"

namespace tumarly {
namespace {

using text_core::Script;

// Each list is the ids a script may choose, in the order they are offered.
constexpr std::array<std::uint32_t, 6> kArabicChoices = {0, 1, 2, 3, 4, 5};
constexpr std::array<std::uint32_t, 3> kOtherChoices = {0, 6, 7};

CandidateTypeface defaultTypeface(Script script) {
  CandidateTypeface typeface;
  typeface.id = script == Script::arabic ? kArabicDefaultTypeface : kSystemTypeface;
  return typeface;
}

// The running program's Fonts folder; empty (nothing registers) outside a bundle.
QString bundleFontsFolder() {
  const auto& bundle = platform::Bundle::main();
  if (!bundle) return {};
  const auto folder = bundle->resourcePath("Fonts");
  return folder ? QString::fromStdString(folder->string()) : QString();
}

const RegisteredTypefaces& processTypefaces() {
  // A function-local static registers the files once, on first use; later calls share the result
  // instead of adding the fonts again.
  static const RegisteredTypefaces typefaces = registerCandidateFonts(bundleFontsFolder());
  return typefaces;
}

QFont systemFont(int size) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(size);
  font.setWeight(QFont::Medium);
  return font;
}

}  // namespace

RegisteredTypefaces registerCandidateFonts(const QString& fontsFolder) {
  RegisteredTypefaces result;
  // With no folder nothing registers, so every face falls back to the system font.
  if (fontsFolder.isEmpty()) return result;
  const QDir folder(fontsFolder);
  for (const CandidateTypefaceRow& row : kCandidateTypefaces) {
    if (row.fontFile.empty()) continue;
    const QString path =
        folder.filePath(QString::fromUtf8(row.fontFile.data(), qsizetype(row.fontFile.size())));
    // A missing file, a file the font database refuses (negative id) or one with no family leaves
    // the row out, so ids and families always hold the same rows.
    if (!QFileInfo(path).isFile()) continue;
    const int fontId = QFontDatabase::addApplicationFont(path);
    if (fontId < 0) continue;
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    if (families.isEmpty()) continue;
    result.ids.insert(row.id);
    result.families.emplace(row.id, families.front());
  }
  return result;
}

CandidateTypeface::CandidateTypeface(Script script, std::optional<std::int64_t> saved) {
  *this = defaultTypeface(script);
  // Out-of-range values are refused before the cast: (1 << 32) + 6 would otherwise truncate to the
  // offered id 6.
  if (!saved || *saved < 0 || *saved > std::numeric_limits<std::uint32_t>::max()) return;
  const auto offered = choices(script);
  const auto id = static_cast<std::uint32_t>(*saved);
  // An id the script does not offer keeps the default, e.g. 6 for the Arabic script.
  if (std::find(offered.begin(), offered.end(), id) != offered.end()) this->id = id;
}

std::span<const std::uint32_t> CandidateTypeface::choices(Script script) {
  if (script == Script::arabic) return kArabicChoices;
  return kOtherChoices;
}

const CandidateTypefaceRow& CandidateTypeface::row() const {
  // Ids past the table read row 0 instead of indexing out of bounds.
  return id < kCandidateTypefaces.size() ? kCandidateTypefaces[id] : kCandidateTypefaces[0];
}

const std::set<std::uint32_t>& CandidateTypeface::registered() { return processTypefaces().ids; }

QFont CandidateTypeface::wordFont() const { return wordFont(processTypefaces()); }

QFont CandidateTypeface::wordFont(const RegisteredTypefaces& typefaces) const {
  const CandidateTypefaceRow& chosen = row();
  if (chosen.id == kSystemTypeface) return systemFont(chosen.size);
  const auto family = typefaces.families.find(chosen.id);
  if (family == typefaces.families.end()) return systemFont(chosen.size);
  QFont font(family->second);
  font.setPixelSize(chosen.size);
  return font;
}

}  // namespace tumarly
