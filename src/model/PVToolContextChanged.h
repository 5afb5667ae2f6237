#pragma once
// The notifications of a tool context. Each has the tool context as object.
// PVToolContextChanged carries the code of the changed attribute under
// PVToolContextChangeType; observers read only that key. The font, text
// and add-select notifications carry no user info, except the trait one and
// the font one before a change of one attribute.

#include "platform/runtime/NotificationCenter.h"

#include <cstdint>

inline constexpr char PVToolContextChanged[] = "PVToolContextChanged";
// A std::int64_t, one of PVToolContextChangeCode.
inline constexpr char PVToolContextChangeType[] = "ToolContextChangeType";

// User info: PVFontChangedBeforeOneAttribute (true) when the font changed
// only as the first half of a size, family, face or trait change, whose own
// notification follows: text then changes that one attribute of each
// character rather than taking the whole font.
inline constexpr char PVFontChanged[] = "PVFontChanged";
inline constexpr char PVFontChangedBeforeOneAttribute[] = "FontChangedBeforeOneAttribute";
inline constexpr char PVFontFamilyChanged[] = "PVFontFamilyChanged";
inline constexpr char PVFontFaceChanged[] = "PVFontFaceChanged";
inline constexpr char PVFontSizeChanged[] = "PVFontSizeChanged";
// User info: PVFontTraitKey (1 italic, 2 bold) and PVFontTraitAddRemoveFlag
// (true when the trait was added).
inline constexpr char PVFontTraitChanged[] = "PVFontTraitChanged";
inline constexpr char PVFontTraitKey[] = "FontTrait";
inline constexpr char PVFontTraitAddRemoveFlag[] = "AddRemoveFlag";
inline constexpr char PVTextAlignmentChanged[] = "PVTextAlignmentChanged";
inline constexpr char PVLeadingChanged[] = "PVLeadingChanged";
inline constexpr char PVAddSelectModeChanged[] = "PVAddSelectModeChanged";

// The codes are stored nowhere but shared by every observer: keep the numbers.
enum PVToolContextChangeCode : std::int64_t {
  PVToolContextChangeFilled = 0,
  PVToolContextChangeStroked = 1,
  PVToolContextChangeFillColor = 2,
  PVToolContextChangeStrokeColor = 3,
  PVToolContextChangeLineWidth = 4,
  PVToolContextChangeMaxBrushWidth = 5,
  PVToolContextChangeMinBrushWidth = 6,
  PVToolContextChangeHasShadow = 7,
  PVToolContextChangeShadow = 8,
  PVToolContextChangeFillType = 9,
  PVToolContextChangeGradientFill = 10,
  PVToolContextChangeLineCap = 14,
  PVToolContextChangeLineJoin = 15,
  PVToolContextChangeSoftEdges = 17,
  PVToolContextChangeCurrentBrush = 18,
  PVToolContextChangeRoundRect = 19,
  PVToolContextChangeCornerRadius = 20,
  PVToolContextChangeSmoothingPercent = 21,
  PVToolContextChangeSmoothingOn = 22,
  PVToolContextChangeScaleLineWidth = 23,
  PVToolContextChangeClosed = 24,
  PVToolContextChangeConstrainAspect = 25,
  PVToolContextChangeFromCenter = 26,
  PVToolContextChangeUniformScale = 27,
  PVToolContextChangeInsideOrOutside = 28,
  PVToolContextChangePickFiltering = 29,
  PVToolContextChangeFilterColor = 30,
  PVToolContextChangeLineDash = 31,
  PVToolContextChangeStartArrowhead = 32,
  PVToolContextChangeEndArrowhead = 33,
  PVToolContextChangeOrientation = 34,
  PVToolContextChangeBlendMode = 35,
  PVToolContextChangeOpacity = 36,
};

// The change code of a PVToolContextChanged notification; -1 when it has
// none (the eyedropper posts one without user info after loading several
// attributes: observers then reload everything).
std::int64_t toolContextChangeType(const platform::Notification& notification);
