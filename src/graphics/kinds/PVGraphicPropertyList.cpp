// The stored form every graphic shares: its flags, colours (by index in the
// document's colour table, or archived when they are in none), clipping
// paths, shadow, blend mode and opacity, written and read back with every
// value checked.
#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/GraphicKeys.h"

#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/KeyedArchiving.h"

#include <cmath>

namespace {

constexpr char kMaxLineWidthKey[] = "k013";        // real: the widest line width among the paths
constexpr char kStrokeColorIndexKey[] = "k014";    // integer: stroke colour's index in the colour table; -1 for none
constexpr char kFillColorIndexKey[] = "k015";      // integer: fill colour's index in the colour table; -1 for none
constexpr char kStrokeColorArchiveKey[] = "k016";  // data: archived stroke colour, when it is in no colour table
constexpr char kFillColorArchiveKey[] = "k017";    // data: archived fill colour, when it is in no colour table
constexpr char kFlagsKey[] = "k018";               // integer: the graphic's flag word
constexpr char kClipPathCountKey[] = "k019";       // integer: how many clipping paths the array claims
constexpr char kClipPathsKey[] = "k020";           // array: the archived clipping paths
constexpr char kShadowColorIndexKey[] = "k093";    // integer: shadow colour's index in the colour table
constexpr char kShadowColorArchiveKey[] = "k094";  // data: archived shadow colour, when it is in no colour table
constexpr char kShadowOffsetXKey[] = "k095";       // real: the shadow's horizontal offset, unscaled
constexpr char kShadowOffsetYKey[] = "k096";       // real: the shadow's vertical offset, unscaled
constexpr char kShadowBlurRadiusKey[] = "k097";    // real: the shadow's blur radius, unscaled
constexpr char kBlendModeKey[] = "k117";           // integer: the blend mode
constexpr char kAlphaKey[] = "k121";               // real: the opacity, 0 to 1

// Stored colour indexes below the table's own.
constexpr std::int64_t kNoColorIndex = -1;
constexpr std::int64_t kGuidelineColorIndex = -2;

double finiteOrZero(std::optional<double> value)
{
  return value && std::isfinite(*value) ? *value : 0;
}

std::int64_t storedIndex(const PVColorValue& color)
{
  const std::shared_ptr<PVColor> pvColor = color.pvColor();
  return pvColor ? pvColor->indexForPVColor() : kNoColorIndex;
}

}  // namespace

platform::PlistDictionary PVGraphic::propertyListRepresentation(PVContextInfo& context) const
{
  context.incrementProgressPanel();
  platform::PlistDictionary dict;
  dict[kMaxLineWidthKey] = maxLineWidth_;
  writeColors(dict);
  if (clipPaths_ && !clipPaths_->empty()) {
    platform::PlistArray clips;
    for (const platform::BezierPath& clip : *clipPaths_)
      clips.emplace_back(archivePath(clip));
    dict[kClipPathCountKey] = static_cast<std::int64_t>(clipPaths_->size());
    dict[kClipPathsKey] = std::move(clips);
  } else {
    dict[kClipPathCountKey] = 0;
  }
  dict[kBlendModeKey] = blendMode_;
  dict[kAlphaKey] = alpha_;
  dict[kFlagsKey] = static_cast<std::int64_t>(flags_.word);
  dict[kClassNameKey] = std::string(className());
  writeShadow(dict);
  return dict;
}

void PVGraphic::writeColors(platform::PlistDictionary& dict) const
{
  if (isNonColorway()) {
    if (strokeColor_)
      dict[kStrokeColorArchiveKey] = archiveColor(strokeColor_->nsColor());
    if (fillColor_)
      dict[kFillColorArchiveKey] = archiveColor(fillColor_->nsColor());
    return;
  }
  // Guidelines draw in the application's guideline colour, whatever they hold.
  const auto index = [this](const std::optional<PVColorValue>& color) {
    if (!color)
      return kNoColorIndex;
    return isGuideline() ? kGuidelineColorIndex : storedIndex(*color);
  };
  dict[kStrokeColorIndexKey] = index(strokeColor_);
  dict[kFillColorIndexKey] = index(fillColor_);
}

void PVGraphic::writeShadow(platform::PlistDictionary& dict) const
{
  if (!shadow_)
    return;
  if (isNonColorway())
    dict[kShadowColorArchiveKey] = archiveColor(shadow_->shadowColor());
  else
    dict[kShadowColorIndexKey] = storedIndex(shadow_->pvShadowColor());
  dict[kShadowBlurRadiusKey] = shadow_->unscaledBlurRadius();
  dict[kShadowOffsetXKey] = shadow_->unscaledOffset().width;
  dict[kShadowOffsetYKey] = shadow_->unscaledOffset().height;
}

void PVGraphic::loadBaseGraphicFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                               PVContextInfo& context)
{
  context.incrementProgressPanel();
  // The word is stored unsigned; a signed 32-bit writer gives the same bits.
  flags_.word = static_cast<std::uint32_t>(dict.integer(kFlagsKey).value_or(0));
  maxLineWidth_ = finiteOrZero(dict.number(kMaxLineWidthKey));
  readColors(dict, context);
  const std::int64_t blendMode = dict.integer(kBlendModeKey).value_or(0);
  setBlendMode(blendMode >= 0 && blendMode < platform::kBlendModeCount ? static_cast<std::int32_t>(blendMode) : 0);
  setAlpha(dict.number(kAlphaKey).value_or(1));
  readClips(dict, context);
  readShadow(dict, context);
  setSelected(false);
}

void PVGraphic::readColors(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  if (isNonColorway()) {
    const auto archived = [&dict, &context](const char* key) -> std::optional<PVColorValue> {
      const platform::PlistData* data = dict.data(key);
      std::optional<platform::Color> color = data ? context.colorArchives.unarchive(*data) : std::nullopt;
      if (!color)
        return std::nullopt;
      return PVColorValue(*color);
    };
    if (flags_.stroked())
      strokeColor_ = archived(kStrokeColorArchiveKey);
    if (flags_.filled())
      fillColor_ = archived(kFillColorArchiveKey);
    return;
  }
  PVColorwayManager* table = context.colorTable.get();
  const auto indexed = [&](const char* key) -> std::optional<PVColorValue> {
    const std::int64_t index = dict.integer(key).value_or(0);
    if (index == kNoColorIndex)
      return std::nullopt;
    if (index == kGuidelineColorIndex)
      return PVColorValue(PVSettingsHub::shared().guidelineColor());
    std::shared_ptr<PVColor> color = table ? table->pvColorForIndex(index) : nullptr;
    if (!color) {
      context.reportProblem("A graphic refers to colour " + std::to_string(index) +
                            ", which is not in the colour table; the colour was left out.");
      return std::nullopt;
    }
    color->incrementRef();
    return PVColorValue(*color);
  };
  strokeColor_ = indexed(kStrokeColorIndexKey);
  fillColor_ = indexed(kFillColorIndexKey);
}

void PVGraphic::readClips(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  const std::int64_t stored = std::max<std::int64_t>(dict.integer(kClipPathCountKey).value_or(0), 0);
  const platform::PlistArray* paths = dict.array(kClipPathsKey);
  const std::int64_t present = paths ? static_cast<std::int64_t>(paths->size()) : 0;
  if (stored > present)
    context.reportProblem("A graphic names " + std::to_string(stored) + " clip paths but holds " +
                          std::to_string(present) + "; the missing ones were left out.");
  const std::int64_t count = std::min(stored, present);
  for (std::int64_t i = 0; i < count; ++i) {
    const platform::PlistData* data = (*paths)[static_cast<std::size_t>(i)].asData();
    platform::Result<platform::BezierPath> path =
        data ? readPathArchive(*data) : platform::Failure{"the stored value is no data"};
    if (path)
      addClip(*path);
    else
      context.reportProblem("A clip path of a graphic could not be read (" + path.error() + ") and was left out.");
  }
}

void PVGraphic::readShadow(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  if (!flags_.hasShadow())
    return;
  std::optional<PVColorValue> color;
  if (isNonColorway()) {
    if (const platform::PlistData* data = dict.data(kShadowColorArchiveKey)) {
      if (std::optional<platform::Color> plain = context.colorArchives.unarchive(*data))
        color = PVColorValue(*plain);
    }
  } else if (const std::int64_t index = dict.integer(kShadowColorIndexKey).value_or(0); index >= 0) {
    if (PVColorwayManager* table = context.colorTable.get()) {
      if (std::shared_ptr<PVColor> tableColor = table->pvColorForIndex(index))
        color = PVColorValue(*tableColor);
    }
  }
  // A shadow without a readable colour keeps the platform's shadow colour.
  const platform::Size offset{finiteOrZero(dict.number(kShadowOffsetXKey)),
                              finiteOrZero(dict.number(kShadowOffsetYKey))};
  shadow_ = std::make_unique<PVShadow>(offset, finiteOrZero(dict.number(kShadowBlurRadiusKey)),
                                       color.value_or(PVColorValue(platform::Shadow{}.color)), isNonColorway());
}

void PVGraphic::makeFlagsAgreeWithContent()
{
  flags_.put(flagStruct::kHasSpecialFill, specialFill() != nullptr);
  flags_.put(flagStruct::kHasShadow, shadow_ != nullptr);
  flags_.put(flagStruct::kHasClips, clipPaths_ && !clipPaths_->empty());
  flags_.put(flagStruct::kIsGroup, isGroupGraphic());
  flags_.put(flagStruct::kStroked, strokeColor_.has_value());
  flags_.put(flagStruct::kFilled, fillColor_.has_value());
  flags_.put(flagStruct::kSelected, false);
}
