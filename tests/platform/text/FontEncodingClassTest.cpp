/*
 * Checks, from a table, how a font's set of writing systems and whether it maps the letter "a"
 * together select its encoding group.
 */
#include "platform/text/FontEncodingClass.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(FontEncodingClassTest, ScriptAndLetterADecideTheGroup)
{
  struct Case {
    unsigned systems;
    bool mapsA;
    FontEncodingClass expected;
  };
  // Japanese wins over Latin and Simplified Chinese, and Latin over Cyrillic. For Latin the letter
  // decides between letter and pi fonts; Simplified Chinese gets its group even without it, and an
  // empty set gives the other group either way.
  const Case cases[] = {
      {LatinWritingSystem, true, kLatinLetterFonts},
      {LatinWritingSystem | CyrillicWritingSystem, true, kLatinLetterFonts},
      {LatinWritingSystem, false, kLatinPiFonts},
      {SymbolWritingSystem, false, kSymbolFonts},
      {SymbolWritingSystem | LatinWritingSystem, false, kLatinPiFonts},
      {LatinWritingSystem | JapaneseWritingSystem, true, kJapaneseFonts},
      {LatinWritingSystem | JapaneseWritingSystem | SimplifiedChineseWritingSystem, true, kJapaneseFonts},
      {SimplifiedChineseWritingSystem, false, kChineseFonts},
      {LatinWritingSystem | TraditionalChineseWritingSystem, true, kChineseFonts},
      {LatinWritingSystem | KoreanWritingSystem, true, kKoreanFonts},
      {CyrillicWritingSystem, true, kCyrillicFonts},
      {0, true, kOtherFonts},
      {0, false, kOtherFonts},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fontEncodingClass(c.systems, c.mapsA), c.expected) << "systems " << c.systems << " a " << c.mapsA;
}
