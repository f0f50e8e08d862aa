/*
 * Helpers shared by the panel tests: paths under the shared directory, plus the bundled fonts and
 * logo.
 */
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "Appearance/CandidateTypeface.h"
#include "tumarly_testing/PrivateDesktop.h"

namespace tumarly::testing {

inline QString shareFile(const QString& name) {
  return QStringLiteral(TUMARLY_SHARE_DIR "/") + name;
}

// The bundle's fonts, registered once for the test program.
inline const RegisteredTypefaces& bundleTypefaces() {
  // A function-local static, so the fonts are registered on the first call only.
  static const RegisteredTypefaces typefaces = registerCandidateFonts(shareFile("Fonts"));
  return typefaces;
}

inline QImage bundleLogo() { return QImage(shareFile("Images/TumarlyCandidateIcon.png")); }

}  // namespace tumarly::testing
