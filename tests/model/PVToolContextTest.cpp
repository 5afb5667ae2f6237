/*
 * Pins down how a tool context stores its drawing state and which notifications each change sends.
 * Most tests make a context, call setters and compare the names collected by the shared fixture,
 * where take() returns what was posted so far and starts the list afresh. A table drives the
 * setters that share one notification and differ by a numeric code. The later tests cover
 * conversion to another colour space with undo and redo, and the brush slots, including a
 * temporarily pushed brush. Several of them call take() only to discard expected posts, so that a
 * final check for silence means something.
 */
#include "ToolContextFixtures.h"

#include "model/PVUndoManager.h"
#include "model/PVUndoer.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/paint/PVGradientFill.h"

#include "platform/runtime/RunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using platform::Color;
using Names = std::vector<std::string>;

namespace {

// One row of the setter table. The two calls are kept apart because a setter that stores a copy
// cannot be repeated with the same argument and still count as unchanged.
struct SetterCase {
  const char* name;
  std::int64_t code;
  // Changes the attribute away from its initial value.
  std::function<void(PVToolContext&)> set;
  // Sets it again: silent, unless the setter always posts.
  std::function<void(PVToolContext&)> again;
  // The default lets a row that lists its two calls by hand leave this out.
  bool alwaysPosts = false;
};

// A setter called twice with the same value.
SetterCase twice(const char* name, std::int64_t code, std::function<void(PVToolContext&)> set, bool always = false)
{
  return {name, code, set, set, always};
}

// Each value has to differ from the context's starting value, or the first call would post
// nothing: stroking starts on, for example, so its row switches it off. The four shadow setters
// share code 8, since they all change the one shadow. The lambdas capture colours, the shadow and
// the gradient pointer by value because they run after this function has returned.
std::vector<SetterCase> setterCases()
{
  const Color red = Color::calibratedRGB(1, 0, 0);
  auto gradient = PVGradientFill::blackAndWhiteGradientWithColorSpace(platform::ColorSpace::genericRGB());
  gradient->setGradientType(PVGradientFill::kRadial);
  PVShadow shadow({3, 4}, 2, Color::calibratedRGB(0, 0, 1), true);
  return {
      twice("isFilled", 0, [](PVToolContext& c) { c.setIsFilled(true); }),
      twice("isStroked", 1, [](PVToolContext& c) { c.setIsStroked(false); }),
      twice("fillColor", 2, [red](PVToolContext& c) { c.setFillColor(red); }, true),
      twice("strokeColor", 3, [red](PVToolContext& c) { c.setStrokeColor(red); }, true),
      twice("maxLineWidth", 4, [](PVToolContext& c) { c.setMaxLineWidth(5); }),
      twice("maxBrushWidth", 5, [](PVToolContext& c) { c.setMaxBrushWidth(30); }),
      twice("minBrushWidth", 6, [](PVToolContext& c) { c.setMinBrushWidth(2); }),
      twice("hasShadow", 7, [](PVToolContext& c) { c.setHasShadow(true); }),
      twice("shadow", 8, [shadow](PVToolContext& c) { c.setShadow(shadow); }, true),
      twice("shadowColor", 8, [red](PVToolContext& c) { c.setShadowColor(red); }, true),
      twice("shadowOffset", 8, [](PVToolContext& c) { c.setShadowOffset({1, 1}); }, true),
      twice("shadowBlurRadius", 8, [](PVToolContext& c) { c.setShadowBlurRadius(9); }, true),
      twice("fillType", 9, [](PVToolContext& c) { c.setFillType(2); }),
      // The context keeps a copy: only the stored gradient itself is "the same".
      {"gradientFill", 10, [gradient](PVToolContext& c) { c.setGradientFill(gradient); },
       [](PVToolContext& c) { c.setGradientFill(c.gradientFill()); }},
      twice("lineCapStyle", 14, [](PVToolContext& c) { c.setLineCapStyle(1); }),
      twice("lineJoinStyle", 15, [](PVToolContext& c) { c.setLineJoinStyle(2); }),
      twice("softEdges", 17, [](PVToolContext& c) { c.setSoftEdges(true); }),
      twice("currentBrush", 18, [](PVToolContext& c) { c.setCurrentBrush(c.lastShadedBrush()); }),
      twice("roundRect", 19, [](PVToolContext& c) { c.setRoundRect(true); }),
      twice("roundRectCornerRadius", 20, [](PVToolContext& c) { c.setRoundRectCornerRadius(5); }),
      twice("smoothingPercent", 21, [](PVToolContext& c) { c.setSmoothingPercent(10); }),
      twice("smoothingOn", 22, [](PVToolContext& c) { c.setSmoothingOn(true); }),
      twice("scaleLineWidth", 23, [](PVToolContext& c) { c.setScaleLineWidth(true); }),
      twice("closed", 24, [](PVToolContext& c) { c.setClosed(true); }),
      twice("constrainAspect", 25, [](PVToolContext& c) { c.setConstrainAspect(true); }),
      twice("fromCenter", 26, [](PVToolContext& c) { c.setFromCenter(true); }),
      twice("scaleUniformScale", 27, [](PVToolContext& c) { c.setScaleUniformScale(false); }),
      twice("keepInsideOrOutside", 28, [](PVToolContext& c) { c.setKeepInsideOrOutside(0); }),
      twice("pickFilteringOn", 29, [](PVToolContext& c) { c.setPickFilteringOn(true); }),
      twice("filterPickColor", 30, [red](PVToolContext& c) { c.setFilterPickColor(red); }, true),
      twice("lineDashName", 31, [](PVToolContext& c) { c.setLineDashName("2 6 6"); }),
      twice("startArrowName", 32, [](PVToolContext& c) { c.setStartArrowName("Triangle"); }),
      twice("endArrowName", 33, [](PVToolContext& c) { c.setEndArrowName("Triangle"); }),
      twice("orientation", 34, [](PVToolContext& c) { c.setOrientation(0); }),
      twice("blendMode", 35, [](PVToolContext& c) { c.setBlendMode(3); }),
      twice("alpha", 36, [](PVToolContext& c) { c.setAlpha(0.5); }),
  };
}

}  // namespace

TEST_F(ToolContextTest, EverySetterPostsItsCodeOnceAndEqualValuesOnlyWhereItAlwaysPosts)
{
  for (const SetterCase& row : setterCases()) {
    SCOPED_TRACE(row.name);
    // Each row gets its own context, so its first call starts from the initial values and not from
    // what an earlier row left behind.
    auto context = makeContext();
    const std::string code = std::string(PVToolContextChanged) + " " + std::to_string(row.code);
    row.set(*context);
    // This one is an ASSERT because the next lines index posted[0], which must exist.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].object, context.get());
    EXPECT_EQ(posted[0].userInfo.size(), 1u) << "observers get only the change type";
    // Taking the list here leaves it empty, so the check after the second call sees only what that
    // call posted.
    EXPECT_EQ(take(), Names{code});
    EXPECT_TRUE(context->notificationInfo().empty()) << "posting clears the pending information";
    // For a setter that ignores equal values this posts nothing; a colour or shadow setter sends
    // its code a second time.
    row.again(*context);
    EXPECT_EQ(take(), row.alwaysPosts ? Names{code} : Names{});
  }
}

TEST_F(ToolContextTest, StorageOnlySettersPostNothing)
{
  auto context = makeContext();
  context->setStencilColor(Color::calibratedRGB(0, 1, 0));
  context->setCreateAsNonColorway(true);
  context->setFilterByColorType(2);
  context->setAllowPickingLockedObjects(true);
  context->setConstrainAngle(true);
  context->setLastPathToolType(28);
  context->setRasterizeObjectsDPI(300);
  // This variant stores the fill colour without announcing it, whereas setFillColor posts even for
  // an equal value.
  context->_setFillColorNoMatch(Color::calibratedRGB(0, 0, 1));
  context->setGradientToolGradientFill(context->gradientFill());
  // Clearing one pick flag must leave the others alone, which the last two checks confirm with
  // shadow and alpha.
  context->eyedropperPick()->put(PVEyedropperPick::kPickShadow, false);
  EXPECT_EQ(take(), Names{});
  EXPECT_FALSE(context->eyedropperPick()->pickShadow());
  EXPECT_TRUE(context->eyedropperPick()->pickAlpha());
}

TEST_F(ToolContextTest, NamesCompareAsTextAndAnAbsentNameDiffersFromAnEmptyOne)
{
  auto context = makeContext();
  // Four calls give two posts: the first empty name is a change from the start value, the second
  // equals it as text, the first absent name is a change again, and the second is not.
  context->setLineDashName("");
  context->setLineDashName(std::string(""));
  context->setLineDashName(std::nullopt);
  context->setLineDashName(std::nullopt);
  EXPECT_EQ(take(), (Names{"PVToolContextChanged 31", "PVToolContextChanged 31"}));
}

TEST_F(ToolContextTest, SwitchedOffPostingDropsPendingCodesAndSilencesEveryNotification)
{
  auto context = makeContext();
  // The setters below cover both kinds of notification: those that send a code and those, such as
  // alignment, leading and font size, that have a name of their own.
  context->setPostsChangeNotifications(false);
  context->setIsFilled(true);
  context->setMaxLineWidth(7);
  context->setFillColor(Color::calibratedRGB(0, 1, 0));
  context->setTextAlignment(2);
  context->setLeading(3);
  context->setAddSelectMode(true);
  context->setFontSize(40);
  EXPECT_EQ(take(), Names{});
  EXPECT_TRUE(context->isFilled());
  EXPECT_EQ(context->maxLineWidth(), 7);
  EXPECT_EQ(context->fontSize(), 40) << "the changes are made, only not announced";

  context->setPostsChangeNotifications(true);
  EXPECT_EQ(take(), Names{}) << "switching on posts nothing";
  // Had codes 0, 4 and 2 from the silent phase been kept, they would travel with this post and its
  // user info would hold more than one entry.
  context->setIsStroked(false);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].userInfo.size(), 1u) << "the dropped codes do not travel with the next one";
  EXPECT_EQ(take(), Names{"PVToolContextChanged 1"});
}

TEST_F(ToolContextTest, ObserversThatChangeTheContextGetTheirOwnNotifications)
{
  auto context = makeContext();
  auto chained = center.addObserver(PVToolContextChanged, context.get(), [&](const platform::Notification& n) {
    // The nested setFillType posts to this same observer again. The test on the change type makes
    // that second visit do nothing, so the chain stops after codes 0 and 9.
    if (toolContextChangeType(n) == PVToolContextChangeFilled)
      context->setFillType(2);
  });
  context->setIsFilled(true);
  EXPECT_EQ(take(), (Names{"PVToolContextChanged 0", "PVToolContextChanged 9"}));
}

TEST_F(ToolContextTest, StartsFromTheLaunchSnapshotAndTheTableDefaults)
{
  auto context = makeContext();
  const PVSettingsHub::Snapshot& snapshot = hub.defaults();
  const auto rgb = platform::ColorSpace::genericRGB();
  // The launch snapshot's colours may be in another space, so they are converted before comparing;
  // the context of an RGB document holds them in generic RGB.
  EXPECT_EQ(context->fillColor(), *snapshot.color("Fill Color")->colorUsingColorSpace(rgb));
  EXPECT_EQ(context->strokeColor(), *snapshot.color("Stroke Color")->colorUsingColorSpace(rgb));
  EXPECT_EQ(context->stencilColor(), context->fillColor());
  EXPECT_EQ(std::get<Color>(context->filterPickColor()), context->fillColor());
  EXPECT_EQ(context->maxLineWidth(), static_cast<float>(snapshot.maxLineWidth));
  EXPECT_EQ(context->fillType(), 1u);
  EXPECT_FALSE(context->isFilled());
  EXPECT_TRUE(context->isStroked());
  EXPECT_EQ(context->shadow().shadowOffset().width, 10);
  EXPECT_EQ(context->shadow().shadowOffset().height, -10);
  EXPECT_EQ(context->shadow().shadowBlurRadius(), 4);
  EXPECT_TRUE(context->shadow().isNonColorway());
  // The pointers are compared: the active gradient and the one saved for the panel must be
  // separate objects, or editing one would change the other.
  EXPECT_NE(context->gradientFill(), context->savedGradientPanelGradientFill());
  EXPECT_EQ(context->gradientToolGradientFill(), nullptr);
  EXPECT_EQ(context->roundRectCornerRadius(), 18);
  EXPECT_EQ(context->smoothingPercent(), 1);
  EXPECT_EQ(context->lastPathToolType(), 31u);
  EXPECT_EQ(context->eyedropperPick()->word, PVEyedropperPick::kAllPicks);
  EXPECT_EQ(context->fontSize(), 24);
  EXPECT_EQ(context->fontFamily(), context->font().familyName());
  EXPECT_EQ(context->unsubstitutedFontName(), context->font().fontName());
}

TEST_F(ToolContextTest, ACMYKDocumentsContextKeepsEveryColourInCMYK)
{
  auto context = makeContext(PVDocumentColorInfo::kCMYK);
  const auto cmyk = platform::ColorSpace::genericCMYK();
  // The starting colours are tested by space only, since their components change in the
  // conversion.
  for (const Color& color : {context->strokeColor(), context->fillColor(), context->stencilColor(),
                             std::get<Color>(context->filterPickColor()), context->shadow().shadowColor()})
    EXPECT_TRUE(platform::sameColorSpace(color.colorSpace(), cmyk));
  EXPECT_TRUE(platform::sameColorSpace(context->gradientFill()->colorSpace(), cmyk));
  EXPECT_TRUE(platform::sameColorSpace(context->savedGradientPanelGradientFill()->colorSpace(), cmyk));

  // What the panels hand in is converted too, except the filter colour.
  const Color red = Color::calibratedRGB(1, 0, 0);
  context->setFillColor(red);
  context->setShadowColor(red);
  context->setFilterPickColor(red);
  EXPECT_TRUE(platform::sameColorSpace(context->fillColor().colorSpace(), cmyk));
  EXPECT_TRUE(platform::sameColorSpace(context->shadow().shadowColor().colorSpace(), cmyk));
  // The filter colour is compared whole, not just by space: it must come back exactly as it was
  // handed in.
  EXPECT_EQ(std::get<Color>(context->filterPickColor()), red);
  auto rgbGradient = PVGradientFill::blackAndWhiteGradientWithColorSpace(platform::ColorSpace::genericRGB());
  context->setGradientFill(rgbGradient);
  // A different pointer shows that the context stored a converted gradient and did not keep the
  // caller's object.
  EXPECT_NE(context->gradientFill(), rgbGradient);
  EXPECT_TRUE(platform::sameColorSpace(context->gradientFill()->colorSpace(), cmyk));
}

TEST_F(ToolContextTest, SetGradientFillKeepsACopyWithoutItsTransform)
{
  auto context = makeContext();
  auto gradient = PVGradientFill::blackAndWhiteGradientWithColorSpace(platform::ColorSpace::genericRGB());
  // The translation gives the gradient a transform that can be lost, so the checks can tell the
  // stored copy from the original.
  gradient->xformMe(platform::AffineTransform::translation(30, 40));
  context->setGradientFill(gradient);
  EXPECT_TRUE(context->gradientFill()->xform().isIdentity());
  EXPECT_FALSE(gradient->xform().isIdentity()) << "the caller's gradient is left alone";
  // hasSameValuesAs() still holds although one gradient is shifted and the other is not, so the
  // transform is no part of that comparison.
  EXPECT_TRUE(context->gradientFill()->hasSameValuesAs(*gradient));

  // Unlike setGradientFill(), this keeps the very object it is given and resets that object's
  // transform, so the caller sees its own gradient change.
  context->_setGradientFillNoMatch(gradient);
  EXPECT_EQ(context->gradientFill(), gradient);
  EXPECT_TRUE(gradient->xform().isIdentity());
}

TEST_F(ToolContextTest, FontSettersPostTheirOwnNotificationsAfterTheFontChange)
{
  auto context = makeContext();
  context->setFont(context->font());
  EXPECT_EQ(take(), Names{}) << "the same font";

  // Set first so that there is something to clear: the size change picks a real font and drops the
  // substituted mark. Setting the mark posts nothing, as the next check shows.
  context->setIsSubstitutedFont(true);
  context->setFontSize(30);
  EXPECT_EQ(take(), (Names{"PVFontChanged", "PVFontSizeChanged"}));
  EXPECT_EQ(context->fontSize(), 30);
  EXPECT_FALSE(context->isSubstitutedFont());

  context->toggleBoldFontTrait(true);
  // The general font change comes first and the specific one second, so the trait details are read
  // from posted[1]. An ASSERT guards that index.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1].name, PVFontTraitChanged);
  EXPECT_EQ(*posted[1].userInfoValue<std::int64_t>(PVFontTraitKey), 2);
  EXPECT_TRUE(*posted[1].userInfoValue<bool>(PVFontTraitAddRemoveFlag));
  EXPECT_TRUE(context->font().isBold());
  take();

  context->setFontFace("no such face");
  EXPECT_EQ(take(), (Names{"PVFontChanged", "PVFontFaceChanged"}));
  // The fallback does not keep the size of 30 set earlier; it is the system font at 18. The
  // requested face name is stored all the same, so fontFace() and the font in use can disagree.
  EXPECT_EQ(context->font(), platform::Font::systemFont(18)) << "a face the font lacks gives the system font";
  EXPECT_EQ(context->fontFace(), "no such face");
}

TEST_F(ToolContextTest, TextAndSelectionSettersPostOnlyRealChanges)
{
  auto context = makeContext();
  // These three values are the ones a context starts with, so setting them is no change.
  context->setTextAlignment(0);
  context->setLeading(0);
  context->setAddSelectMode(false);
  EXPECT_EQ(take(), Names{});
  context->setTextAlignment(1);
  context->setLeading(2.5);
  context->setAddSelectMode(true);
  EXPECT_EQ(take(), (Names{"PVTextAlignmentChanged", "PVLeadingChanged", "PVAddSelectModeChanged"}));
}

TEST_F(ToolContextTest, SmoothingErrorIsHalfThePercentSquared)
{
  auto context = makeContext();
  context->setSmoothingPercent(10);
  // Half of 10 is 5, and 5 squared is 25. At 0 percent no error is allowed at all.
  EXPECT_DOUBLE_EQ(context->squaredSmoothingError(), 25);
  context->setSmoothingPercent(0);
  EXPECT_EQ(context->squaredSmoothingError(), 0);
}

// --- Colour spaces ---------------------------------------------------------------

class ToolContextMatchTest : public ToolContextTest {
protected:
  // Members are built in the order they are declared: the manager takes the loop and the undoer
  // takes the manager, so this order has to stay.
  platform::RunLoop loop;
  std::shared_ptr<PVUndoManager> manager = std::make_shared<PVUndoManager>(loop, center);
  PVUndoer undoer{nullptr, manager, center};
};

TEST_F(ToolContextMatchTest, MatchConvertsSilentlyAndUndoRestoresTheSameObjects)
{
  auto context = makeContext();
  // A context starts without a tool gradient, so one is set here to have all three gradients take
  // part in the conversion.
  context->setGradientToolGradientFill(
      PVGradientFill::blackAndWhiteGradientWithColorSpace(platform::ColorSpace::genericRGB()));
  const Color stroke = context->strokeColor();
  const Color fill = context->fillColor();
  // The pointers are kept as well as the colours, because undo must bring back these same gradient
  // objects and not equal copies.
  const auto gradient = context->gradientFill();
  const auto toolGradient = context->gradientToolGradientFill();
  const auto savedGradient = context->savedGradientPanelGradientFill();
  const auto cmyk = platform::ColorSpace::genericCMYK();

  // The conversion registers its undo entries inside this group, so a single undo() takes back all
  // five values together.
  undoer.beginUndoGroupingWithFullRedraw();
  context->matchToColorSpace(cmyk, undoer);
  undoer.endUndoGroupingWithFullRedraw();
  // Used once after matching and once after redo, so both are held to the same conditions. It
  // reads the context anew on each call.
  auto matchedSpaces = [&] {
    return platform::sameColorSpace(context->strokeColor().colorSpace(), cmyk) &&
           platform::sameColorSpace(context->fillColor().colorSpace(), cmyk) &&
           platform::sameColorSpace(context->gradientFill()->colorSpace(), cmyk) &&
           platform::sameColorSpace(context->gradientToolGradientFill()->colorSpace(), cmyk) &&
           platform::sameColorSpace(context->savedGradientPanelGradientFill()->colorSpace(), cmyk);
  };
  EXPECT_TRUE(matchedSpaces());
  // Redo must return to this converted object, not convert the old gradient a second time into a
  // new one.
  const auto matchedGradient = context->gradientFill();

  ASSERT_TRUE(manager->undo());
  EXPECT_EQ(context->strokeColor(), stroke);
  EXPECT_EQ(context->fillColor(), fill);
  EXPECT_EQ(context->gradientFill(), gradient);
  EXPECT_EQ(context->gradientToolGradientFill(), toolGradient);
  EXPECT_EQ(context->savedGradientPanelGradientFill(), savedGradient);

  ASSERT_TRUE(manager->redo());
  EXPECT_TRUE(matchedSpaces());
  EXPECT_EQ(context->gradientFill(), matchedGradient);
  EXPECT_EQ(take(), Names{}) << "matching, undo and redo post nothing";
}

TEST_F(ToolContextMatchTest, AnEntryOutlivingItsContextDoesNothing)
{
  auto context = makeContext();
  undoer.beginUndoGroupingWithFullRedraw();
  context->matchToColorSpace(platform::ColorSpace::genericCMYK(), undoer);
  undoer.endUndoGroupingWithFullRedraw();
  // This drops the test's own reference while the undo entry is still on the stack. Undo then
  // reports success but must not touch the context that is gone.
  context.reset();
  EXPECT_TRUE(manager->undo());
}

TEST_F(ToolContextTest, AssigningASpaceKeepsComponentsOfTheSameModelOnly)
{
  auto context = makeContext();
  const auto rgbSpace = platform::ColorSpace::calibratedRGB();
  const Color fill = Color::deviceRGB(0.2, 0.4, 0.6);
  // The setters without matching keep these colours in their device spaces. The ordinary ones
  // would convert them to the document's space, and the CMYK case could not be tested.
  context->_setFillColorNoMatch(fill);
  context->_setStrokeColorNoMatch(Color::deviceCMYK(0.1, 0.2, 0.3, 0.4));
  const Color stroke = context->strokeColor();
  const Color shadow = context->shadow().shadowColor();
  context->assignColorSpace(rgbSpace);

  EXPECT_TRUE(platform::sameColorSpace(context->fillColor().colorSpace(), rgbSpace));
  // Assigning changes the space and leaves the numbers alone: green was 0.4 and stays 0.4, where a
  // conversion could have changed it.
  EXPECT_EQ(context->fillColor().component(1), 0.4);
  EXPECT_EQ(context->strokeColor(), stroke) << "a CMYK colour cannot take an RGB space";
  EXPECT_TRUE(platform::sameColorSpace(context->gradientFill()->colorSpace(), rgbSpace));
  EXPECT_EQ(context->shadow().shadowColor(), shadow);
  EXPECT_EQ(take(), Names{});
}

TEST_F(ToolContextTest, BrushesStartFromTheDefaultsAndEachTypeRemembersItsLastBrush)
{
  auto context = makeContext();
  EXPECT_EQ(context->lastSmoothBrush()->brushType(), PVBrush::kSmooth);
  EXPECT_EQ(context->lastObjectBrush()->brushType(), PVBrush::kObject);
  EXPECT_EQ(context->lastMultiHairBrush()->brushType(), PVBrush::kMultiHair);
  EXPECT_EQ(context->lastShadedBrush()->brushType(), PVBrush::kShaded);
  // The current brush and the smooth slot start as the same object, so editing one edits the
  // other.
  EXPECT_EQ(context->currentBrush(), context->lastSmoothBrush());

  auto hairs = PVBrush::defaultMultiHairBrush();
  context->setCurrentBrush(hairs);
  EXPECT_EQ(context->lastMultiHairBrush(), hairs);
  auto odd = std::make_shared<PVBrush>();
  // No slot exists for type 6, so this brush becomes current and every remembered brush stays as
  // it was.
  odd->setBrushType(6);
  context->setCurrentBrush(odd);
  EXPECT_EQ(context->currentBrush(), odd);
  EXPECT_EQ(context->lastMultiHairBrush(), hairs) << "a brush of another type fills no slot";
  take();

  const Color red = Color::calibratedRGB(1, 0, 0);
  context->setFillColor(red);
  take();
  // Choosing a type takes the brush remembered for it and gives it the fill colour. The brush
  // itself is changed, so whoever else holds it sees the new colour.
  context->setCurrentBrushType(PVBrush::kMultiHair);
  EXPECT_EQ(context->currentBrush(), hairs);
  EXPECT_EQ(hairs->brushColor(), red);
  // Neither 0 nor 5 selects a remembered brush, so the current one stays. Its colour is removed
  // before each call so that red can only come from that call.
  for (std::uint64_t type : {0u, 5u}) {
    hairs->setBrushColor(std::nullopt);
    context->setCurrentBrushType(type);
    EXPECT_EQ(context->currentBrush(), hairs);
    EXPECT_EQ(hairs->brushColor(), red) << "the current brush still takes the fill colour";
  }
  EXPECT_EQ(take(), Names{}) << "choosing a brush type announces nothing";
}

TEST_F(ToolContextTest, BrushWidthsReadAndWriteTheCurrentBrush)
{
  auto context = makeContext();
  auto thin = std::make_shared<PVBrush>();
  thin->setBrushType(PVBrush::kSmooth);
  context->setCurrentBrush(thin);
  take();
  EXPECT_EQ(context->maxBrushWidth(), 25) << "a brush without a width paints 25 wide";
  context->setMaxBrushWidth(25);
  EXPECT_EQ(thin->maxBrushWidth(), 25);
  EXPECT_EQ(take(), Names{std::string(PVToolContextChanged) + " 5"});
  // Only the maximum has such a fallback; a minimum of -1 is read back as -1, so callers must be
  // ready for negative values.
  thin->setMinBrushWidth(-1);
  EXPECT_EQ(context->minBrushWidth(), -1) << "the minimum is passed on unchanged";
}

TEST_F(ToolContextTest, OneBrushCanBePushedAtATime)
{
  auto context = makeContext();
  const auto current = context->currentBrush();
  auto own = PVBrush::defaultShadedBrush();
  auto other = PVBrush::defaultObjectBrush();
  // A pop must be harmless when nothing was pushed, since it would otherwise replace the current
  // brush with an empty one.
  context->popCurrentBrush();
  EXPECT_EQ(context->currentBrush(), current) << "a pop without a push changes nothing";

  EXPECT_TRUE(context->pushCurrentBrush(own));
  EXPECT_EQ(context->currentBrush(), own);
  // Setting a brush as current would have put it in the shaded slot; pushing leaves the slot
  // alone, so the brush is forgotten after the pop.
  EXPECT_NE(context->lastShadedBrush(), own) << "a pushed brush fills no slot";
  // The refused push must not overwrite the saved brush. If it did, the single pop below would
  // bring back the wrong one.
  EXPECT_FALSE(context->pushCurrentBrush(other));
  EXPECT_EQ(context->currentBrush(), own);
  context->popCurrentBrush();
  EXPECT_EQ(context->currentBrush(), current);
  EXPECT_EQ(context->pushedCurrentBrush(), nullptr);
  EXPECT_EQ(take(), Names{}) << "pushing and popping announce nothing";
}
