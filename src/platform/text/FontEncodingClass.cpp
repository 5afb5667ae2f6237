/*
 * Sorts a face into a font-menu group in two steps: the database's writing systems for its family
 * become a bit mask, then a fixed chain of tests turns the mask, and whether the face has an "a",
 * into one class.
 */
#include "platform/text/FontEncodingClass.h"

#include "platform/text/FontCatalog.h"

#include <QFontDatabase>
#include <QList>
#include <QString>

namespace platform {

FontEncodingClass fontEncodingClass(unsigned writingSystems, bool mapsLowercaseA)
{
  if (writingSystems & JapaneseWritingSystem)
    return kJapaneseFonts;
  if (writingSystems & (SimplifiedChineseWritingSystem | TraditionalChineseWritingSystem))
    return kChineseFonts;
  if (writingSystems & KoreanWritingSystem)
    return kKoreanFonts;
  // Latin outranks Symbol and Cyrillic, so a family listing Latin and Cyrillic gets class 0 or 1,
  // never 6. The letter "a" matters only in this branch.
  if (writingSystems & LatinWritingSystem)
    return mapsLowercaseA ? kLatinLetterFonts : kLatinPiFonts;
  if (writingSystems & SymbolWritingSystem)
    return kSymbolFonts;
  if (writingSystems & CyrillicWritingSystem)
    return kCyrillicFonts;
  return kOtherFonts;
}

unsigned writingSystemsOfFont(const FontRecord& face)
{
  unsigned systems = 0;
  // The database may know the family only under its foundry's name, so the plain `family` could
  // find nothing.
  const QString family = QString::fromStdString(face.familyInDatabase());
  for (QFontDatabase::WritingSystem system : QFontDatabase::writingSystems(family)) {
    switch (system) {
    case QFontDatabase::Latin: systems |= LatinWritingSystem; break;
    case QFontDatabase::Symbol: systems |= SymbolWritingSystem; break;
    case QFontDatabase::Japanese: systems |= JapaneseWritingSystem; break;
    case QFontDatabase::SimplifiedChinese: systems |= SimplifiedChineseWritingSystem; break;
    case QFontDatabase::TraditionalChinese: systems |= TraditionalChineseWritingSystem; break;
    case QFontDatabase::Korean: systems |= KoreanWritingSystem; break;
    case QFontDatabase::Cyrillic: systems |= CyrillicWritingSystem; break;
    default: break;
    }
  }
  return systems;
}

FontEncodingClass encodingClassOfFont(const FontRecord& face)
{
  // Glyph 0 is the missing-glyph slot, so any other index means the face maps "a".
  const bool mapsA = FontCatalog::shared().glyphForCharacter(face, U'a') != 0;
  return fontEncodingClass(writingSystemsOfFont(face), mapsA);
}

}  // namespace platform
