#pragma once
// The record in which one graphic, or a whole selection, reports its paint
// attributes to the attributes inspector and the eyedropper. The caller
// clears it (a value-initialised record), then each graphic in selection
// order merges its attribute groups in. A group is written by the first
// graphic that reports it; every later one only compares, and any
// difference sets `mixedAttributes`.
//
// The record borrows the shadow and the gradient from the graphics for the
// length of one query and owns nothing.

#include "platform/color/Color.h"

#include <cstdint>
#include <optional>
#include <string>

class PVShadow;
class PVGradientFill;

// Which attribute groups have been reported, one bit each from the low bit.
struct _isSetStruct {
  static constexpr std::uint32_t kFillAttributes = 1u << 0;
  static constexpr std::uint32_t kCommonStrokeAttributes = 1u << 1;
  static constexpr std::uint32_t kOpenStrokeOnlyAttributes = 1u << 2;
  static constexpr std::uint32_t kShadowAttributes = 1u << 3;
  static constexpr std::uint32_t kSoftEdgesAttributes = 1u << 4;
  static constexpr std::uint32_t kBlendModeAttributes = 1u << 5;
  static constexpr std::uint32_t kAlphaAttributes = 1u << 6;

  std::uint32_t word = 0;

  bool test(std::uint32_t bit) const { return (word & bit) != 0; }
  void set(std::uint32_t bit) { word |= bit; }

  bool fillAttributes() const { return test(kFillAttributes); }
  bool commonStrokeAttributes() const { return test(kCommonStrokeAttributes); }
  bool openStrokeOnlyAttributes() const { return test(kOpenStrokeOnlyAttributes); }
  bool shadowAttributes() const { return test(kShadowAttributes); }
  bool softEdgesAttributes() const { return test(kSoftEdgesAttributes); }
  bool blendModeAttributes() const { return test(kBlendModeAttributes); }
  bool alphaAttributes() const { return test(kAlphaAttributes); }
};

struct AttributeRecord {
  _isSetStruct isSet;
  bool mixedAttributes = false;
  std::optional<platform::Color> fillColor;  // when fillType is 1
  std::uint64_t fillType = 0;                 // 0 none, 1 colour, 2 gradient
  const PVGradientFill* gradientFill = nullptr;  // when fillType is 2
  bool isStroked = false;
  std::optional<platform::Color> strokeColor;
  double maxLineWidth = 0;
  std::uint64_t lineCapStyle = 0;   // 0 butt, 1 round, 2 square
  std::uint64_t lineJoinStyle = 0;  // 0 miter, 1 round, 2 bevel
  bool hasShadow = false;
  const PVShadow* shadow = nullptr;  // when hasShadow
  bool softEdges = false;
  std::optional<std::string> startArrowName;
  std::optional<std::string> endArrowName;
  std::optional<std::string> lineDashName;
  double alpha = 0;
  bool allowsFill = false;
  bool allowsStroke = false;
  bool allowsOpenStroke = false;
  bool allowsSoftEdges = false;
  bool allowsGradientFill = false;
  bool allowsShadow = false;
  bool allowsBlendMode = false;
  bool allowsAlpha = false;
  std::int32_t blendMode = 0;

  // --- Merging one graphic's groups ------------------------------------------
  // Type 1 compares the plain colours, type 2 the gradients' values.
  void mergeFill(std::uint64_t type, const std::optional<platform::Color>& color, const PVGradientFill* gradient);
  // Colour, width, dash and join are compared only when both are stroked.
  void mergeCommonStroke(bool stroked, const std::optional<platform::Color>& color, double width,
                         const std::optional<std::string>& dashName, std::uint64_t join);
  void mergeOpenStroke(std::uint64_t cap, const std::optional<std::string>& startName,
                       const std::optional<std::string>& endName);
  // The shadows' values are compared only when both have one.
  void mergeShadow(bool hasShadow, const PVShadow* shadow);
  void mergeSoftEdges(bool softEdges);
  void mergeBlendMode(std::int32_t mode);
  // A value that is not a number always counts as different.
  void mergeAlpha(double alpha);
};
