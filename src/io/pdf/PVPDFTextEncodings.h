#pragma once
// The byte encodings of PDF text strings: Mac OS Roman, Windows Latin 1,
// ISO Latin 1 and PDF's StandardEncoding as tables of our own, and UTF-16.
// The numbers are the string encodings the read context's records keep.

#include <cstdint>
#include <span>
#include <string>

inline constexpr unsigned kISOLatin1StringEncoding = 5;
inline constexpr unsigned kUnicodeStringEncoding = 10;  // UTF-16
inline constexpr unsigned kWindowsLatin1StringEncoding = 12;
inline constexpr unsigned kMacOSRomanStringEncoding = 30;
// PDF's StandardEncoding has no number among the others: ours.
inline constexpr unsigned kPDFStandardStringEncoding = 0x8000'0001;

// UTF-16: big-endian unless a byte-order mark says otherwise (the mark is
// dropped); a last odd byte is left out.
std::u16string utf16FromBytes(std::span<const std::uint8_t> bytes);

// The bytes read in `encoding`, one character a byte for the tables; an
// unknown encoding reads as ISO Latin 1. Codes a table leaves undefined
// read as U+FFFD.
std::u16string decodePDFString(std::span<const std::uint8_t> bytes, unsigned encoding);
