#pragma once
// The definition a brush tool paints with: every parameter of a brush in
// one dictionary of short keys (BrushKeys.h). The dictionary is also the
// brush's stored form: in a brush file (".pbr", one binary property list),
// in the brush slots of a document and inside every brush stroke, which
// keeps its own copy.
//
// In memory the motif (kGraphicsListKey) is a display list, the colour
// (kBrushColorKey) a colour in the calibrated RGB space, and the stroke image
// and thumbnail (kStrokeImageKey, kThumbnailKey) images; all other entries
// are property-list values.
// Numeric getters answer 0 for a missing entry or one of another kind.
//
// kSupportingFileKey, the brush file a library read the brush from, only means
// something inside the running program: it is never written, and reading
// drops whatever a file or document brings under it, so a file cannot make
// a library delete some other file. The libraries set it after reading.
#include "graphics/brushes/BrushKeys.h"

#include "platform/values/AffineTransform.h"
#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/values/Geometry.h"
#include "platform/images/Image.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/ProblemReport.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class PVDisplayList;

// Posted on the default notification centre, with the brush as object,
// after a painting parameter changed.
inline constexpr const char* PVBrushCharacteristicsChanged = "PVBrushCharacteristicsChanged";

class PVBrush {
public:
  enum BrushType : std::int64_t { kSmooth = 1, kObject = 2, kMultiHair = 3, kShaded = 4 };

  using Value = std::variant<platform::PlistValue, std::shared_ptr<PVDisplayList>, platform::Image, platform::Color>;
  using BrushInfo = std::map<std::string, Value, std::less<>>;

  static constexpr double kBrushGeneration = 2.0;
  static constexpr double kFileGeneration = 2.1;
  // Hair and shade counts beyond this are refused when read: tools size
  // their work by them.
  static constexpr std::int64_t kMaxStoredCount = 1000;

  // Holds only the two generation entries.
  PVBrush();
  explicit PVBrush(BrushInfo info) : brushInfo_(std::move(info)) {}

  const BrushInfo& brushInfo() const { return brushInfo_; }

  // --- Brush files and property lists --------------------------------------
  // Replaces the dictionary with a brush file's. A failure, with the
  // reason, for a file that cannot be read or is not a sound brush; the
  // brush is then unchanged. Entries that were repaired go to `repairs`.
  // Its images and motif are charged to `budget` as for a property list.
  platform::Result<void> loadBrushFromFile(const std::string& path, platform::ProblemReport* repairs = nullptr,
                                           platform::ReadBudget* budget = nullptr);
  // Writes the brush file, cleaned, named after the file and in black; the
  // brush in memory is cleaned and renamed as well. A failure, writing
  // nothing, for an object brush without a motif or when the file cannot be
  // written.
  platform::Result<void> writeBrushToFile(const std::string& path);
  // The dictionary without images, colour and supporting file, the motif as the
  // display list's dictionary: the form documents and brush strokes store.
  platform::PlistDictionary propertyListRepresentation() const;
  // Replaces the dictionary with a stored one (see loadBrushFromFile). The
  // brush's images and its motif's pictures are charged to `budget`, the
  // budget of the document the brush is read with; a brush read on its own
  // (none given) has a budget of its own.
  platform::Result<void> loadBrushFromPropertyList(const platform::PlistDictionary& dict,
                                                   platform::ProblemReport* repairs = nullptr,
                                                   platform::ReadBudget* budget = nullptr);

  static platform::Result<std::shared_ptr<PVBrush>> brushFromFile(const std::string& path,
                                                                  platform::ProblemReport* repairs = nullptr,
                                                                  platform::ReadBudget* budget = nullptr);
  static platform::Result<std::shared_ptr<PVBrush>> brushFromPropertyList(const platform::PlistDictionary& dict,
                                                                          platform::ProblemReport* repairs = nullptr,
                                                                          platform::ReadBudget* budget = nullptr);

  // --- Copies ----------------------------------------------------------------
  // Without motif, name and supporting file, cleaned: what brush strokes keep.
  std::shared_ptr<PVBrush> lightweightCopyMe() const;
  // With its own copy of the motif, cleaned and with plain colours; none for
  // an object brush whose motif is empty.
  std::shared_ptr<PVBrush> copyMe() const;

  // --- Parameters --------------------------------------------------------------
  std::int64_t brushType() const { return integerValue(kBrushTypeKey); }
  void setBrushType(std::int64_t type);
  std::optional<std::string> brushName() const;
  void setBrushName(const std::string& name);
  double positionJitter() const { return realValue(kPositionJitterKey); }
  void setPositionJitter(double value);
  double widthJitter() const { return realValue(kWidthJitterKey); }
  void setWidthJitter(double value);
  double angleJitter() const { return realValue(kAngleJitterKey); }
  void setAngleJitter(double value);
  std::int64_t numHairs() const { return integerValue(kNumHairsKey); }
  void setNumHairs(std::int64_t count);
  std::int64_t numShades() const { return integerValue(kNumShadesKey); }
  void setNumShades(std::int64_t count);
  double hairWidth() const { return realValue(kHairWidthKey); }
  void setHairWidth(double width);
  double motifSpacing() const { return realValue(kMotifSpacingKey); }
  void setMotifSpacing(double spacing);
  bool alignToPath() const;
  void setAlignToPath(bool align);
  std::shared_ptr<PVDisplayList> graphicsList() const;
  // None removes the motif.
  void setGraphicsList(std::shared_ptr<PVDisplayList> list);
  std::int64_t colorsInListType() const { return integerValue(kColorsInListTypeKey); }
  void setColorsInListType(std::int64_t type);
  double maxBrushWidth() const { return realValue(kMaxBrushWidthKey); }
  void setMaxBrushWidth(double width);
  double minBrushWidth() const { return realValue(kMinBrushWidthKey); }
  void setMinBrushWidth(double width);
  // 1 when none is stored.
  double brushSmoothnessPercent() const;
  void setBrushSmoothnessPercent(double percent);
  std::optional<std::string> supportingFile() const;
  void setSupportingFile(const std::string& path);

  // The motif spacing as a length: the relative spacing times the motif's
  // diagonal; 0 without a motif.
  double absoluteMotifSpacing() const;
  // The squared error bound of the curve fit: (smoothness / 2)².
  double brushSquaredSmoothingError() const;

  // The stored colour, or opaque black.
  platform::Color brushColor() const;
  // Stores the colour in the calibrated RGB space and gives it to the motif
  // as its kColorsInListTypeKey asks (fills for 1, strokes for 0). None removes it and
  // announces nothing.
  void setBrushColor(const std::optional<platform::Color>& color);

  // A brush stroke scaled by type 1 (or 129) scales its brush's widths and
  // smoothness by the mean of the two axis scales; other types leave them.
  void scaleForTransform(const platform::AffineTransform& transform, std::int64_t type);

  void convertToNonColorway();
  void matchToColorSpace(const platform::ColorSpacePtr& space);

  // --- Images ----------------------------------------------------------------
  std::optional<platform::Image> makeThumbnail() const;
  // Smooth, multi-hair and shaded brushes answer their resource image in
  // the brush colour, at its own size; object brushes an image of the motif.
  std::optional<platform::Image> makeThumbnailSized(platform::Size size) const;
  // The stored thumbnail, else a new one (not stored).
  std::optional<platform::Image> thumbnail() const;
  // The stored stroke image, else a new one (not stored).
  std::optional<platform::Image> strokeImage() const;
  std::optional<platform::Image> makeStrokeImageWithBackgroundColor(
      const std::optional<platform::Color>& backgroundColor) const;

  void postChangeNotification() const;
  // Removes the entries the brush's type does not use, and the stored images.
  void cleanBrushDictionary();

  // --- The four default brushes, in the launch-time "Fill Color" --------------
  static std::shared_ptr<PVBrush> defaultSmoothBrush();
  static std::shared_ptr<PVBrush> defaultShadedBrush();
  static std::shared_ptr<PVBrush> defaultMultiHairBrush();
  static std::shared_ptr<PVBrush> defaultObjectBrush();

private:
  const platform::PlistValue* plistValue(std::string_view key) const;
  std::int64_t integerValue(std::string_view key) const;
  double realValue(std::string_view key) const;
  void setPlistValue(const std::string& key, platform::PlistValue value);
  void storeGenerations();
  void giveColorToMotif(const platform::Color& color);

  BrushInfo brushInfo_;
};
