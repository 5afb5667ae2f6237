/*
 * Holds a document's drawing attributes and tells observers when they change. Plain values go
 * through change(), which drops equal values and otherwise stores first and then calls announce();
 * colours and the shadow are converted to the document's space and call announce() directly.
 * announce() moves the change count on, puts the code in notificationInfo_ and lets
 * postChangeNotification() send it. Font, alignment, leading and add-select changes use post()
 * with names of their own instead. Brushes are shared objects, so a width written through the
 * current brush also shows in the last-brush slot that holds the same brush.
 */
#include "model/PVToolContext.h"

#include "model/PVDocumentColorInfo.h"
#include "model/PVToolContextChanged.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/text/FontManager.h"

#include <atomic>
#include <numbers>
#include <utility>

using platform::Color;
using platform::Font;

namespace {

// The fallback is used when the settings hold no colour under the key.
Color launchColor(const char* key, const Color& fallback)
{
  return PVSettingsHub::shared().defaults().color(key).value_or(fallback);
}

// Shared by every context, so that no two contexts ever count the same.
std::uint64_t nextChangeCount()
{
  // Counting up from 0 before returning makes 1 the first value handed out, so 0 never stands for
  // a real state. The increment is atomic: two threads creating or changing contexts at once still
  // get different numbers.
  static std::atomic<std::uint64_t> count{0};
  return ++count;
}

}  // namespace

// The constructor is private, so std::make_shared could not reach it; the pointer is built from a
// plain new here. Owning the object through a shared_ptr from the start is also what
// enable_shared_from_this needs to hand out weak references.
std::shared_ptr<PVToolContext> PVToolContext::create(PVDocumentColorInfo& document,
                                                     std::optional<platform::Font> initialFont,
                                                     platform::NotificationCenter& center)
{
  const Font font = initialFont ? *initialFont : defaultInitialFont();
  return std::shared_ptr<PVToolContext>(new PVToolContext(document, font, center));
}

// Members are initialised in the order the class declares them, not the order written here.
// stencilColor_ and filterPickColor_ copy fillColor_, so fillColor_ must stay declared before
// both; they then start with the colour already converted.
PVToolContext::PVToolContext(PVDocumentColorInfo& document, const Font& initialFont,
                             platform::NotificationCenter& center)
    : document_(document),
      center_(center),
      strokeColor_(convertedOrSame(launchColor("Stroke Color", Color::black()), document.documentColorSpace())),
      fillColor_(convertedOrSame(launchColor("Fill Color", Color::white()), document.documentColorSpace())),
      stencilColor_(fillColor_),
      filterPickColor_(fillColor_),
      // The snapshot keeps the width as the preferences store it: in single precision.
      maxLineWidth_(static_cast<float>(PVSettingsHub::shared().defaults().maxLineWidth)),
      shadow_(platform::Size{10, -10}, 4,
              convertedOrSame(Color::calibratedRGB(0.5, 0.5, 0.5, 1), document.documentColorSpace()), true),
      requestedGradientAngle_(std::numbers::pi / 4),
      constrainAngleIncrement_(std::numbers::pi / 2)
{
  const platform::ColorSpacePtr space = document.documentColorSpace();
  gradientFill_ = PVGradientFill::blackAndWhiteGradientWithColorSpace(space);
  savedGradientPanelGradientFill_ = PVGradientFill::blackAndWhiteGradientWithColorSpace(space);
  // Nobody can observe a context that does not exist yet, so the first
  // font is taken without announcing it.
  font_ = initialFont;
  // Family, size and name are copies of what font_ says and have to be set together with it, as
  // setFont does later.
  fontFamily_ = initialFont.familyName();
  fontSize_ = initialFont.pointSize();
  unsubstitutedFontName_ = initialFont.fontName();
  lastSmoothBrush_ = PVBrush::defaultSmoothBrush();
  lastObjectBrush_ = PVBrush::defaultObjectBrush();
  lastMultiHairBrush_ = PVBrush::defaultMultiHairBrush();
  lastShadedBrush_ = PVBrush::defaultShadedBrush();
  // The same object as the smooth slot, not a copy: the first width change made through the
  // current brush is also seen in lastSmoothBrush_.
  currentBrush_ = lastSmoothBrush_;
  // A fresh context takes a number too, so it cannot be mistaken for another context that has not
  // changed yet.
  changesBesidesLineWidth_ = nextChangeCount();
}

PVToolContext::~PVToolContext() = default;

// Never fails: without a space, or when the conversion yields nothing, the caller gets the colour
// it passed in.
Color PVToolContext::convertedOrSame(const Color& color, const platform::ColorSpacePtr& space,
                                     platform::RenderingIntent intent)
{
  if (!space)
    return color;
  return color.colorUsingColorSpace(space, intent).value_or(color);
}

Font PVToolContext::defaultInitialFont()
{
  constexpr double size = 36;
  if (std::optional<Font> times = Font::named("Times", size))
    return *times;
  return Font::systemFont(size);
}

// --- Posting ---------------------------------------------------------------

void PVToolContext::postChangeNotification()
{
  // Returns before the pending information is taken, so it stays in notificationInfo_ while
  // posting is off.
  if (!postsChangeNotifications_)
    return;
  // Observers may set attributes again while they are told: they get a
  // copy, and the pending information is cleared before they run.
  platform::UserInfo info = std::exchange(notificationInfo_, {});
  const auto code = info.find(PVToolContextChangeType);
  // The pointer form of any_cast gives null for a value of another type instead of throwing. The
  // pointer leads into info, so the code has to be copied out before info is moved into the post
  // below.
  const std::int64_t* announced = code == info.end() ? nullptr : std::any_cast<std::int64_t>(&code->second);
  // Observers may announce changes of their own while they are told.
  const std::optional<std::int64_t> outer =
      std::exchange(changeBeingAnnounced_, announced ? std::optional<std::int64_t>(*announced) : std::nullopt);
  center_.post(PVToolContextChanged, this, std::move(info));
  // Puts back the code of the enclosing post. If an observer of code 3 sets the line width,
  // changeBeingAnnounced_ is 4 during the inner post and 3 again for the observers still to be
  // told; after the outermost post it is empty.
  changeBeingAnnounced_ = outer;
}

void PVToolContext::announce(std::int64_t code)
{
  // Done ahead of the posting check in postChangeNotification(), so the count moves on even while
  // posting is off. A preview that relies on it would otherwise miss attributes loaded silently.
  if (code != PVToolContextChangeLineWidth)
    changesBesidesLineWidth_ = nextChangeCount();
  notificationInfo_[PVToolContextChangeType] = code;
  postChangeNotification();
}

// T is deduced from both stored and value, so a setter's parameter must have exactly the type of
// its field. The comparison is exact, for doubles as well: the smallest difference in width or
// alpha counts as a change.
template <typename T>
void PVToolContext::change(T& stored, const T& value, std::int64_t code)
{
  if (stored == value)
    return;
  // Stored before announcing, because observers read the new value back from the context while
  // they are told.
  stored = value;
  announce(code);
}

// Goes straight to the center: neither the pending information nor changeBeingAnnounced_ is
// touched, and with posting off the notification is dropped.
void PVToolContext::post(const char* name, platform::UserInfo userInfo)
{
  if (postsChangeNotifications_)
    center_.post(name, this, std::move(userInfo));
}

// --- Colours ---------------------------------------------------------------

Color PVToolContext::inDocumentSpace(const Color& color) const
{
  // Asks the document for its space on every call, so colours set after a profile change follow
  // the new profile.
  return convertedOrSame(color, document_.documentColorSpace());
}

void PVToolContext::setStrokeColor(const Color& color)
{
  strokeColor_ = inDocumentSpace(color);
  announce(PVToolContextChangeStrokeColor);
}

void PVToolContext::setFillColor(const Color& color)
{
  fillColor_ = inDocumentSpace(color);
  announce(PVToolContextChangeFillColor);
}

void PVToolContext::setStencilColor(const Color& color)
{
  stencilColor_ = inDocumentSpace(color);
}

// --- Fill ------------------------------------------------------------------

void PVToolContext::setIsFilled(bool on)
{
  change(isFilled_, on, PVToolContextChangeFilled);
}

void PVToolContext::setFillType(std::uint64_t type)
{
  change(fillType_, type, PVToolContextChangeFillType);
}

// Never returns null: the cast gives null when the copy failed or is not a gradient, and then a
// plain copy of fill is returned, in its own colour space.
std::shared_ptr<PVGradientFill> PVToolContext::gradientInSpace(const PVGradientFill& fill,
                                                               const platform::ColorSpacePtr& space,
                                                               platform::RenderingIntent intent) const
{
  auto copy = std::dynamic_pointer_cast<PVGradientFill>(fill.copyMeWithColorSpace(space, intent));
  return copy ? copy : std::make_shared<PVGradientFill>(fill);
}

void PVToolContext::setGradientFill(const std::shared_ptr<PVGradientFill>& fill)
{
  // Compares pointers, not contents. Since a copy is stored, handing in the same source gradient
  // twice copies and announces twice; only the object returned by gradientFill() is recognised as
  // already set.
  if (!fill || fill == gradientFill_)
    return;
  gradientFill_ = gradientInSpace(*fill, document_.documentColorSpace());
  // Works on the copy, so the caller's gradient keeps its transform.
  gradientFill_->clearXform();
  announce(PVToolContextChangeGradientFill);
}

void PVToolContext::_setGradientFillNoMatch(const std::shared_ptr<PVGradientFill>& fill)
{
  if (!fill || fill == gradientFill_)
    return;
  gradientFill_ = fill;
  // Here the stored gradient is the caller's own object, so its transform is cleared for everyone
  // who shares it.
  gradientFill_->clearXform();
}

// --- Line ------------------------------------------------------------------

void PVToolContext::setIsStroked(bool on)
{
  change(isStroked_, on, PVToolContextChangeStroked);
}

void PVToolContext::setMaxLineWidth(double width)
{
  // The one code that leaves changesBesidesLineWidth_ as it is.
  change(maxLineWidth_, width, PVToolContextChangeLineWidth);
}

void PVToolContext::setLineCapStyle(std::uint64_t style)
{
  change(lineCapStyle_, style, PVToolContextChangeLineCap);
}

void PVToolContext::setLineJoinStyle(std::uint64_t style)
{
  change(lineJoinStyle_, style, PVToolContextChangeLineJoin);
}

void PVToolContext::setLineDashName(const std::optional<std::string>& name)
{
  // Two empty optionals are equal, so clearing the dash of a line that is already solid announces
  // nothing. An empty string is a value and differs from none.
  change(lineDashName_, name, PVToolContextChangeLineDash);
}

void PVToolContext::setStartArrowName(const std::optional<std::string>& name)
{
  change(startArrowName_, name, PVToolContextChangeStartArrowhead);
}

void PVToolContext::setEndArrowName(const std::optional<std::string>& name)
{
  change(endArrowName_, name, PVToolContextChangeEndArrowhead);
}

// --- Shadow and effects ----------------------------------------------------

void PVToolContext::setHasShadow(bool on)
{
  change(hasShadow_, on, PVToolContextChangeHasShadow);
}

void PVToolContext::setShadow(const PVShadow& shadow)
{
  setShadow(shadow.unscaledShadow());
}

// Writes into shadow_ directly rather than through the three single setters, so observers get one
// announcement for the whole shadow and never see it half updated.
void PVToolContext::setShadow(const platform::Shadow& shadow)
{
  shadow_.setShadowColor(inDocumentSpace(shadow.color));
  shadow_.setShadowOffset(shadow.offset);
  shadow_.setShadowBlurRadius(shadow.blurRadius);
  announce(PVToolContextChangeShadow);
}

void PVToolContext::setShadowColor(const Color& color)
{
  shadow_.setShadowColor(inDocumentSpace(color));
  announce(PVToolContextChangeShadow);
}

void PVToolContext::setShadowOffset(platform::Size offset)
{
  shadow_.setShadowOffset(offset);
  announce(PVToolContextChangeShadow);
}

void PVToolContext::setShadowBlurRadius(double radius)
{
  shadow_.setShadowBlurRadius(radius);
  announce(PVToolContextChangeShadow);
}

void PVToolContext::setSoftEdges(bool on)
{
  change(softEdges_, on, PVToolContextChangeSoftEdges);
}

void PVToolContext::setBlendMode(std::int32_t mode)
{
  change(blendMode_, mode, PVToolContextChangeBlendMode);
}

void PVToolContext::setAlpha(double alpha)
{
  change(alpha_, alpha, PVToolContextChangeOpacity);
}

// --- Brushes ---------------------------------------------------------------

std::shared_ptr<PVBrush>* PVToolContext::lastBrushSlot(std::int64_t type)
{
  // Gives the address of the member, so setCurrentBrush can replace the remembered brush and
  // setCurrentBrushType can read it through the same lookup.
  switch (type) {
  case PVBrush::kSmooth:
    return &lastSmoothBrush_;
  case PVBrush::kObject:
    return &lastObjectBrush_;
  case PVBrush::kMultiHair:
    return &lastMultiHairBrush_;
  case PVBrush::kShaded:
    return &lastShadedBrush_;
  default:
    return nullptr;
  }
}

void PVToolContext::setCurrentBrush(std::shared_ptr<PVBrush> brush)
{
  if (brush == currentBrush_)
    return;
  // Null is accepted: no slot changes, and the context is left without a current brush, which the
  // width methods below allow for. The slot takes its copy of the pointer before the move below
  // empties brush.
  if (brush)
    if (std::shared_ptr<PVBrush>* slot = lastBrushSlot(brush->brushType()))
      *slot = brush;
  currentBrush_ = std::move(brush);
  announce(PVToolContextChangeCurrentBrush);
}

void PVToolContext::setCurrentBrushType(std::uint64_t type)
{
  // Tested while still unsigned: a huge value would turn negative in the cast. Type 0 passes this
  // test but finds no slot, so the current brush stays.
  if (type <= PVBrush::kShaded)
    if (std::shared_ptr<PVBrush>* slot = lastBrushSlot(static_cast<std::int64_t>(type)))
      currentBrush_ = *slot;
  // Runs for an unknown type as well, so the brush that stayed current is still given the fill
  // colour.
  if (currentBrush_)
    currentBrush_->setBrushColor(fillColor_);
}

double PVToolContext::maxBrushWidth() const
{
  const double width = currentBrush_ ? currentBrush_->maxBrushWidth() : 0;
  // A brush that was never given a width still paints a usable stroke.
  return width > 0 ? width : 25;
}

void PVToolContext::setMaxBrushWidth(double width)
{
  // Compares with the brush's own width, not with the 25 that maxBrushWidth() substitutes. For a
  // brush of width 0, setting 25 is therefore a real change that is written and announced.
  if (!currentBrush_ || currentBrush_->maxBrushWidth() == width)
    return;
  currentBrush_->setMaxBrushWidth(width);
  announce(PVToolContextChangeMaxBrushWidth);
}

double PVToolContext::minBrushWidth() const
{
  // No substitute as for the maximum: a minimum of 0 is returned as it is, and 0 also stands for
  // having no brush.
  return currentBrush_ ? currentBrush_->minBrushWidth() : 0;
}

void PVToolContext::setMinBrushWidth(double width)
{
  if (!currentBrush_ || currentBrush_->minBrushWidth() == width)
    return;
  currentBrush_->setMinBrushWidth(width);
  announce(PVToolContextChangeMinBrushWidth);
}

bool PVToolContext::pushCurrentBrush(std::shared_ptr<PVBrush> brush)
{
  if (pushedCurrentBrush_)
    return false;
  // Bypasses setCurrentBrush on purpose of being temporary: nothing is announced and the
  // last-brush slots keep their brushes. There is one place to keep a brush aside, so pushes do
  // not nest.
  pushedCurrentBrush_ = std::exchange(currentBrush_, std::move(brush));
  return true;
}

void PVToolContext::popCurrentBrush()
{
  if (!pushedCurrentBrush_)
    return;
  // Emptying pushedCurrentBrush_ is what lets the next push succeed.
  currentBrush_ = std::exchange(pushedCurrentBrush_, nullptr);
}

// --- Text ------------------------------------------------------------------

void PVToolContext::setFont(const Font& font)
{
  setFont(font, {});
}

void PVToolContext::setFont(const Font& font, platform::UserInfo userInfo)
{
  // An equal font leaves everything alone, the substitution flag included; takeConvertedFont
  // clears that flag itself.
  if (font_ == font)
    return;
  font_ = font;
  fontSize_ = font.pointSize();
  fontFamily_ = font.familyName();
  unsubstitutedFontName_ = font.fontName();
  isSubstitutedFont_ = false;
  // Sent last, when font, family, size and name already agree for an observer that reads them.
  post(PVFontChanged, std::move(userInfo));
}

void PVToolContext::takeConvertedFont(const std::optional<Font>& font)
{
  // A conversion without a result keeps the old font, yet the calling setter still posts its own
  // notification afterwards.
  if (!font)
    return;
  setFont(*font, {{PVFontChangedBeforeOneAttribute, true}});
  // Also when the conversion gave the font back unchanged: the user chose
  // it again, so it is no longer a substitute.
  unsubstitutedFontName_ = font_->fontName();
  isSubstitutedFont_ = false;
  fontSize_ = font_->pointSize();
  fontFamily_ = font_->familyName();
}

void PVToolContext::setFontFace(const std::string& face)
{
  // Stored before the conversion, so observers of the PVFontChanged sent on the way already read
  // the new face.
  fontFace_ = face;
  std::optional<Font> converted = platform::FontManager::convertFontToFace(*font_, face);
  takeConvertedFont(converted ? converted : Font::systemFont(18));
  post(PVFontFaceChanged);
}

void PVToolContext::setFontFamily(const std::string& family)
{
  takeConvertedFont(platform::FontManager::convertFontToFamily(*font_, family));
  post(PVFontFamilyChanged);
}

// Changing 36 points to 24 posts PVFontChanged, marked as preceding a single attribute, and then
// PVFontSizeChanged. If the conversion returns an equal font, only the second is posted.
void PVToolContext::setFontSize(double size)
{
  takeConvertedFont(platform::FontManager::convertFontToSize(*font_, size));
  post(PVFontSizeChanged);
}

void PVToolContext::toggleFontTrait(unsigned trait, bool add)
{
  using platform::FontManager;
  takeConvertedFont(add ? FontManager::convertFontToHaveTrait(*font_, trait)
                        : FontManager::convertFontToNotHaveTrait(*font_, trait));
  // Stored as a 64-bit integer whatever the parameter's type: any_cast matches types exactly, so
  // observers have to read it as std::int64_t.
  notificationInfo_[PVFontTraitKey] = std::int64_t{trait};
  notificationInfo_[PVFontTraitAddRemoveFlag] = add;
  post(PVFontTraitChanged, notificationInfo_);
}

void PVToolContext::toggleBoldFontTrait(bool add)
{
  toggleFontTrait(platform::BoldFontMask, add);
}

void PVToolContext::toggleItalicFontTrait(bool add)
{
  toggleFontTrait(platform::ItalicFontMask, add);
}

// Does not use change(), because that would announce a PVToolContextChanged code; alignment has a
// notification of its own, as leading has below.
void PVToolContext::setTextAlignment(std::uint64_t alignment)
{
  if (textAlignment_ == alignment)
    return;
  textAlignment_ = alignment;
  post(PVTextAlignmentChanged);
}

void PVToolContext::setLeading(double leading)
{
  if (leading_ == leading)
    return;
  leading_ = leading;
  post(PVLeadingChanged);
}

// --- Shapes ----------------------------------------------------------------

void PVToolContext::setRoundRect(bool on)
{
  change(roundRect_, on, PVToolContextChangeRoundRect);
}

// Independent of roundRect: the radius can be set while rounding is off and is kept for when it is
// switched on.
void PVToolContext::setRoundRectCornerRadius(double radius)
{
  change(roundRectCornerRadius_, radius, PVToolContextChangeCornerRadius);
}

void PVToolContext::setClosed(bool on)
{
  change(closed_, on, PVToolContextChangeClosed);
}

void PVToolContext::setConstrainAspect(bool on)
{
  change(constrainAspect_, on, PVToolContextChangeConstrainAspect);
}

void PVToolContext::setFromCenter(bool on)
{
  change(fromCenter_, on, PVToolContextChangeFromCenter);
}

void PVToolContext::setScaleUniformScale(bool on)
{
  change(scaleUniformScale_, on, PVToolContextChangeUniformScale);
}

void PVToolContext::setScaleLineWidth(bool on)
{
  change(scaleLineWidth_, on, PVToolContextChangeScaleLineWidth);
}

void PVToolContext::setKeepInsideOrOutside(std::uint64_t value)
{
  change(keepInsideOrOutside_, value, PVToolContextChangeInsideOrOutside);
}

void PVToolContext::setOrientation(std::uint64_t orientation)
{
  change(orientation_, orientation, PVToolContextChangeOrientation);
}

void PVToolContext::setSmoothingOn(bool on)
{
  change(smoothingOn_, on, PVToolContextChangeSmoothingOn);
}

void PVToolContext::setSmoothingPercent(std::int64_t percent)
{
  change(smoothingPercent_, percent, PVToolContextChangeSmoothingPercent);
}

// --- Picking ---------------------------------------------------------------

void PVToolContext::setPickFilteringOn(bool on)
{
  change(pickFilteringOn_, on, PVToolContextChangePickFiltering);
}

void PVToolContext::setFilterPickColor(FilterPickValue value)
{
  // Not converted to the document's space, unlike the other colours, since the value may also be a
  // colorway colour or a gradient. It is not compared with the old one either, so each call
  // announces.
  filterPickColor_ = std::move(value);
  announce(PVToolContextChangeFilterColor);
}

void PVToolContext::setAddSelectMode(bool on)
{
  // Setting the mode it already has posts nothing, so a panel may write its state back without
  // starting another round.
  if (addSelectMode_ == on)
    return;
  addSelectMode_ = on;
  post(PVAddSelectModeChanged);
}
