#pragma once
// Which attributes the eyedropper takes from a graphic: eleven one-bit
// choices in a 32-bit word, from the least significant bit, the rest spare.
// The eyedropper's option view edits the word in place in the tool context.

#include <cstdint>

struct PVEyedropperPick {
  static constexpr std::uint32_t kPickFillColor = 1u << 0;
  static constexpr std::uint32_t kPickStrokeColor = 1u << 1;
  static constexpr std::uint32_t kPickMaxLineWidth = 1u << 2;
  static constexpr std::uint32_t kPickLineDash = 1u << 3;
  static constexpr std::uint32_t kPickArrowheads = 1u << 4;
  static constexpr std::uint32_t kPickLineCap = 1u << 5;
  static constexpr std::uint32_t kPickLineJoin = 1u << 6;
  static constexpr std::uint32_t kPickShadow = 1u << 7;
  static constexpr std::uint32_t kPickSoftEdges = 1u << 8;
  static constexpr std::uint32_t kPickBlendMode = 1u << 9;
  static constexpr std::uint32_t kPickAlpha = 1u << 10;
  static constexpr std::uint32_t kAllPicks = (1u << 11) - 1;

  std::uint32_t word = kAllPicks;

  bool test(std::uint32_t bit) const { return (word & bit) != 0; }
  void put(std::uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

  bool pickFillColor() const { return test(kPickFillColor); }
  bool pickStrokeColor() const { return test(kPickStrokeColor); }
  bool pickMaxLineWidth() const { return test(kPickMaxLineWidth); }
  bool pickLineDash() const { return test(kPickLineDash); }
  bool pickArrowheads() const { return test(kPickArrowheads); }
  bool pickLineCap() const { return test(kPickLineCap); }
  bool pickLineJoin() const { return test(kPickLineJoin); }
  bool pickShadow() const { return test(kPickShadow); }
  bool pickSoftEdges() const { return test(kPickSoftEdges); }
  bool pickBlendMode() const { return test(kPickBlendMode); }
  bool pickAlpha() const { return test(kPickAlpha); }
};
