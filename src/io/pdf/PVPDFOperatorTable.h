#pragma once
// The handlers of the PDF content operators that become graphics, one
// table per process, and the sixteen blend-mode names whose positions are
// the blend-mode numbers graphics use. Each handler pops its operands and
// calls the PVVectorReadContext the scan was started with; an operand of
// the wrong type makes it do nothing.

#include "platform/pdf/PDFContentScanner.h"

#include <array>
#include <cstdint>
#include <string_view>

class PVPDFOperatorTable {
public:
  static constexpr std::array<std::string_view, 16> kBlendModeNames{
      "Normal",     "Multiply",  "Screen",     "Overlay", "Darken", "Lighten",    "ColorDodge", "ColorBurn",
      "SoftLight",  "HardLight", "Difference", "Exclusion", "Hue",  "Saturation", "Color",      "Luminosity"};

  // Made on first use, never changed afterwards. Main thread only.
  static const platform::PDFOperatorTable& sharedOperatorTable();

  // The position of a blend-mode name; an unknown name is Normal (0).
  static std::int32_t blendModeForName(std::string_view name);
  // "BM" may be a name or an array of names: the first known one, else 0.
  static std::int32_t blendModeFromObject(const platform::PDFObject& object);

  // The dash name of a "d" array: its count "%ld " and each length "%f ",
  // in the C locale. Nothing for an array that holds anything but finite
  // numbers, a negative length or only zeros: such a dash stays solid.
  static std::optional<std::string> dashNameForArray(const platform::PDFObject& array);
};
