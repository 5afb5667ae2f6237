#pragma once
// The keys of a brush's stored dictionary (brush files, the brush slots of a
// document, the brush copy inside every brush stroke) and the keys the two
// kinds of brush stroke share. Writers and readers name them only through
// these constants, so the two sides cannot drift apart.

// --- The brush dictionary ------------------------------------------------------
inline constexpr char kBrushTypeKey[] = "b001";          // integer: smooth, object, multi-hair, shaded
inline constexpr char kBrushNameKey[] = "b002";          // string: the name (a file's own name when written)
inline constexpr char kPositionJitterKey[] = "b003";     // real: how far motifs stray from the path
inline constexpr char kWidthJitterKey[] = "b004";        // real: how much the width varies
inline constexpr char kAngleJitterKey[] = "b005";        // real: how much motifs turn at random
inline constexpr char kNumHairsKey[] = "b006";           // integer: hairs of a multi-hair brush
inline constexpr char kNumShadesKey[] = "b007";          // integer: shades of a shaded brush
inline constexpr char kHairWidthKey[] = "b008";          // real: the width of one hair
inline constexpr char kMotifSpacingKey[] = "b009";       // real: spacing relative to the motif's diagonal
inline constexpr char kAlignToPathKey[] = "b010";        // boolean (or number): motifs turn with the path
inline constexpr char kGraphicsListKey[] = "b011";       // dictionary: the motif's display list
inline constexpr char kStrokeImageKey[] = "b012";        // data: archived image of a sample stroke
inline constexpr char kThumbnailKey[] = "b013";          // data: archived thumbnail image
inline constexpr char kColorsInListTypeKey[] = "b014";   // integer: the colour goes to fills (1) or strokes (0)
inline constexpr char kMaxBrushWidthKey[] = "b015";      // real: the widest the stroke gets
inline constexpr char kMinBrushWidthKey[] = "b016";      // real: the narrowest the stroke gets
inline constexpr char kBrushColorKey[] = "b017";         // data: archived colour (black in files)
inline constexpr char kSmoothnessPercentKey[] = "b018";  // real: curve-fit smoothness; 1 when absent
inline constexpr char kSupportingFileKey[] = "b019";     // string: in memory only, the brush file read from

// --- Both kinds of brush stroke ----------------------------------------------------
inline constexpr char kStrokeCentreLineKey[] = "k054";      // data: archived centre line the stroke follows
inline constexpr char kStrokePressureSplineKey[] = "k115";  // data: archived pressure curve; empty for none
inline constexpr char kStrokeBrushKey[] = "k116";           // dictionary: the stroke's own brush copy
