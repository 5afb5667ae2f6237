#pragma once
// A font's ToUnicode map: character codes of one or two bytes to the
// UTF-16 text they stand for, read from the map's "bfchar" and "bfrange"
// sections. Only what translation needs is read; the code-space range is
// recorded and not used.
//
// A hostile map stops at the bounds below, keeping what it read before;
// overBounds() then says so. Ranges that overlap translate a code by the
// first of them that holds it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class PVPDFCMapTranslator {
public:
  static constexpr std::size_t kMaxTokens = 1000000;
  static constexpr std::size_t kMaxRanges = 100000;
  static constexpr std::size_t kMaxDestinationEntries = 65536;
  // The hexadecimal text one translation may collect before it stops.
  static constexpr std::size_t kMaxTranslatedHexDigits = std::size_t{1} << 20;

  // The map's text as the stream holds it.
  PVPDFCMapTranslator(std::string_view cMapText, bool twoByteCharCode);

  // The text of the codes in `bytes`: each code by its single-code entry,
  // else by the range holding it, else as its own hexadecimal value. A
  // last byte without partner under two-byte codes is left out.
  std::u16string stringFromBytes(const std::uint8_t* bytes, std::size_t length);

  bool twoByteCharCode() const { return twoByteCharCode_; }
  std::uint64_t minCharCode() const { return minCharCode_; }
  std::uint64_t maxCharCode() const { return maxCharCode_; }
  // The map or a translation met one of the bounds.
  bool overBounds() const { return overBounds_; }

  // A token's value: its characters in pairs from the right, each pair a
  // byte; 0 for more than 8 characters; a single leftover character at the
  // left is left out.
  static std::uint64_t hexValueOfToken(std::string_view token);

private:
  struct RangeEntry {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t start = 0;
    int digitCount = 0;  // -1: `list` holds the destinations
    std::vector<std::string> list;
  };

  void readTokens(const std::vector<std::string_view>& tokens);
  void indexRanges();
  void indexCharacters();
  void appendTranslation(std::string& hex, std::uint32_t code) const;

  std::uint64_t minCharCode_ = 0;
  std::uint64_t maxCharCode_ = 0;
  bool twoByteCharCode_;
  bool overBounds_ = false;
  std::unordered_map<std::string, std::string> characterTranslations_;
  // The "bfchar" entries by the code whose text is their source.
  std::unordered_map<std::uint32_t, std::string> characterForCode_;
  std::vector<RangeEntry> characterRangeTranslations_;
  // For each code of up to two bytes, the first range that holds it, or -1.
  std::vector<std::int32_t> rangeForCode_;
};
