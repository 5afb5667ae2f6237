#pragma once
// The group a font family is listed under in the font menus: the script its
// faces are made for, decided from the writing systems the font database
// lists for the family and whether the face maps the letter "a". CJK comes
// before Latin because those faces list Latin too, and their own script is
// what the face is for.

#include <string_view>

namespace platform {

struct FontRecord;

// Writing systems that decide a class, as bits.
enum FontWritingSystem : unsigned {
  LatinWritingSystem = 1u << 0,
  SymbolWritingSystem = 1u << 1,
  JapaneseWritingSystem = 1u << 2,
  SimplifiedChineseWritingSystem = 1u << 3,
  TraditionalChineseWritingSystem = 1u << 4,
  KoreanWritingSystem = 1u << 5,
  CyrillicWritingSystem = 1u << 6,
};

// 0 Latin letters, 1 Latin without "a" (pi fonts), 2 symbols, 3 Japanese,
// 4 Chinese, 5 Korean, 6 Cyrillic, 7 anything else.
enum FontEncodingClass : int {
  kLatinLetterFonts = 0,
  kLatinPiFonts = 1,
  kSymbolFonts = 2,
  kJapaneseFonts = 3,
  kChineseFonts = 4,
  kKoreanFonts = 5,
  kCyrillicFonts = 6,
  kOtherFonts = 7,
};
inline constexpr int kMaxFontEncodingClass = kOtherFonts;

// The first match wins, in the order of the classes above with CJK first.
FontEncodingClass fontEncodingClass(unsigned writingSystems, bool mapsLowercaseA);

// The writing systems the font database lists for the face's family.
unsigned writingSystemsOfFont(const FontRecord& face);
// Both inputs read from the installed face.
FontEncodingClass encodingClassOfFont(const FontRecord& face);

}  // namespace platform
