#include "tools/creation/CreationToolFixtures.h"
#include "support/TestFonts.h"

#include "tools/PVTextObjectTextView.h"

#include "canvas/view/PVOverlayWindow.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"
#include "graphics/text/PVTextObjectTextSystem.h"

#include "model/PVDesign.h"

#include "platform/gui/transfer/Pasteboard.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextStorage.h"

#include <QImage>

#include <algorithm>
#include <functional>

using platform::AffineTransform;
using platform::AttributedString;
using platform::Point;
using platform::Rect;
using platform::TextRange;

namespace {

// The text tool as the editor reaches it.
struct StandInTextTool : PVTextObjectTextViewOwner {
  void endTextWithInSaveFlag(bool save) override { ends.push_back(save); }
  void unlockTool() override { ++unlocks; }
  std::vector<bool> ends;
  int unlocks = 0;
};

// The document's text stack's editor on the shown canvas of the creation
// tools' fixture, drawing onto its overlay.
class TextObjectTextViewTest : public pellmark::testing::CreationToolTest {
protected:
  void SetUp() override
  {
    CreationToolTest::SetUp();
    testfonts::registerTestFonts();
    PVTextObjectTextView::installAsTextViewMaker();
    system = PVTextObjectTextSystem::create();
    ASSERT_TRUE(system);
    view = PVTextObjectTextView::of(*system);
    ASSERT_TRUE(view);
    canvas->addSubview(view);
    overlay = canvas->overlayWindow()->contentFlippableView();
    overlay->setIsFlipped(true);
    view->setDrawToView(overlay);
    view->setTextTool(&tool);
    context().setFont(*platform::Font::named("DejaVuSans", 24));
    view->setToolContext(&context());
  }

  void TearDown() override
  {
    if (view) {
      view->setDrawToView(nullptr);
      view->removeFromSuperview();
    }
    if (overlay)
      overlay->setIsFlipped(false);
    system.reset();
    PVTextObjectTextSystem::installTextViewMaker({});
    CreationToolTest::TearDown();
  }

  // A left mouse down at a document window point.
  platform::gui::Event click(Point inWindow) const
  {
    platform::gui::Event e;
    e.type = platform::gui::EventType::LeftMouseDown;
    e.location = inWindow;
    e.clickCount = 1;
    e.window = window;
    return e;
  }
  platform::gui::Event clickInCanvas(Point p) const { return click(canvas->convertPointToView(p, nullptr)); }

  // The document window point where a text-view point is shown.
  Point shownAt(Point inTextView)
  {
    const Point onOverlay = view->displayTransform().transformPoint(inTextView);
    const Point onScreen = overlay->window()->convertBaseToScreen(overlay->convertPointToView(onOverlay, nullptr));
    return window->convertScreenToBase(onScreen);
  }

  // Text of the context's font at the canvas point (100, 100).
  void beginNewText(const char* typed)
  {
    auto e = clickInCanvas({100, 100});
    view->beginEditingNewTextGroup(e);
    view->insertText(typed);
  }

  void beginExisting(const AffineTransform& xform, const char* text)
  {
    platform::TextAttributes font;
    font.font = context().font();
    group = PVTextGroupGraphic::make(AttributedString(text, font), xform, {100, 100}, {95, 110}, 0, {});
    auto e = clickInCanvas({100, 100});
    view->beginEditingExistingTextGroup(*group, e);
  }

  std::size_t caretAfterClickOn(Point inTextView)
  {
    auto e = click(shownAt(inTextView));
    view->mouseDown(e);
    return view->selectedRange().location;
  }

  // The device pixels of the overlay that hold anything.
  Rect inkOnOverlay() const
  {
    const QImage image = canvas->overlayWindow()->retainedImage().convertToFormat(QImage::Format_ARGB32);
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 64) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return right < 0 ? Rect() : Rect(left, top, right - left + 1, bottom - top + 1);
  }

  // The overlay's device pixels under a rectangle of the document window.
  Rect overlayPixelsOf(const Rect& inWindow) const
  {
    platform::gui::Window& overlayWindow = *canvas->overlayWindow();
    const double scale = overlayWindow.backingScaleFactor();
    const Point low = overlayWindow.convertScreenToBase(window->convertBaseToScreen(inWindow.origin));
    return Rect(low.x * scale, (overlayWindow.contentHeight() - low.y - inWindow.height()) * scale,
                inWindow.width() * scale, inWindow.height() * scale);
  }

  double caretX(std::size_t index) const
  {
    return view->layoutManager().rectArrayForCharacterRange({index, 0}).front().origin.x;
  }

  StandInTextTool tool;
  std::unique_ptr<PVTextObjectTextSystem> system;
  std::shared_ptr<PVTextGroupGraphic> group;
  PVTextObjectTextView* view = nullptr;
  PVFlippableView* overlay = nullptr;
};

TEST_F(TextObjectTextViewTest, NewTextSitsOnTheClickAndGrowsByItsAlignment)
{
  auto e = clickInCanvas({100, 100});
  view->beginEditingNewTextGroup(e);
  EXPECT_EQ(tool.unlocks, 1);
  EXPECT_TRUE(tool.ends.empty());
  EXPECT_NEAR(view->initialMouseDownInSuperview().x, 100, 1e-9);
  EXPECT_NEAR(view->initialMouseDownInSuperview().y, 100, 1e-9);
  // The empty line's baseline passes through the click.
  const platform::LineMetrics metrics = view->layoutManager().defaultLineMetricsForFont(context().font());
  EXPECT_NEAR(view->yOffset(), metrics.baselineOffset, 1e-9);
  EXPECT_NEAR(view->initialTextPoint().x, 100 - platform::TextContainer::kDefaultLineFragmentPadding, 1e-9);
  EXPECT_NEAR(view->initialTextPoint().y, 100 + metrics.baselineOffset, 1e-9);
  EXPECT_FALSE(view->lineBboxArray());
  EXPECT_TRUE(view->lastCursorDraw());

  // Typed text takes the tool context's paint and font.
  window->makeFirstResponder(view);
  driver->type(Qt::Key_A, {}, "a");
  driver->type(Qt::Key_B, {}, "b");
  driver->type(Qt::Key_C, {}, "c");
  const AttributedString& text = view->textStorage().attributedString();
  ASSERT_EQ(text.string(), "abc");
  EXPECT_EQ(text.attributesAt(2).foregroundColor, platform::Color::deviceRGB(1, 0, 0));
  EXPECT_EQ(text.attributesAt(2).font, context().font());

  // One line, from the click rightwards, its baseline through the click.
  std::optional<std::vector<Rect>> lines = view->lineBboxArray();
  ASSERT_TRUE(lines && lines->size() == 1);
  const Rect line = lines->front();
  const double descent = view->layoutManager().typesetterBaselineOffsetForGlyphAtIndex(0);
  EXPECT_NEAR(line.minX(), 100, 1e-9);
  EXPECT_NEAR(line.width(), caretX(3) - caretX(0), 1e-9);
  EXPECT_NEAR(line.minY(), 100 - descent, 1e-9);
  EXPECT_GT(line.maxY(), 110);

  view->setTextAlignment(1);
  lines = view->lineBboxArray();
  EXPECT_NEAR(lines->front().maxX(), 100, 1e-6);
  view->setTextAlignment(2);
  lines = view->lineBboxArray();
  EXPECT_NEAR(lines->front().midX(), 100, 0.05);

  // Each line ends in a line end: two lines, no empty third.
  view->setTextAlignment(0);
  view->selectAll();
  view->insertText("a\nb\n");
  lines = view->lineBboxArray();
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_NEAR((*lines)[1].maxY(), (*lines)[0].minY(), 1e-6);
}

TEST_F(TextObjectTextViewTest, TurnedTextIsDrawnAndClickedTurned)
{
  AffineTransform turn = AffineTransform::translation(-100, -100);
  turn.appendTransform(AffineTransform::rotationByDegrees(90));
  turn.appendTransform(AffineTransform::translation(100, 100));
  beginExisting(turn, "abcdef");
  EXPECT_EQ(view->cursorScaleFactor(), 1);
  EXPECT_EQ(view->selectedRange(), (TextRange{6, 0}));

  // Drawn upright it is wide; turned, tall.
  const Rect ink = inkOnOverlay();
  EXPECT_GT(ink.height(), 2 * ink.width());

  // A click on the right half of the third glyph puts the caret after it.
  const double y = view->layoutManager().lineFragments()[0].rect.midY();
  EXPECT_EQ(caretAfterClickOn({caretX(2) + 0.7 * (caretX(3) - caretX(2)), y}), 3u);
  EXPECT_EQ(caretAfterClickOn({caretX(1) + 0.2 * (caretX(2) - caretX(1)), y}), 1u);
  EXPECT_TRUE(tool.ends.empty());

  // 29 screen pixels beyond the text starts a selection; 31 ends the edit.
  const Rect box = view->betterBoundingBoxForText();
  const double pixel = canvas->oneScreenPixel();
  caretAfterClickOn({box.maxX() + 29 * pixel, box.midY()});
  EXPECT_TRUE(tool.ends.empty());
  caretAfterClickOn({box.maxX() + 31 * pixel, box.midY()});
  EXPECT_EQ(tool.ends, std::vector<bool>{false});
  EXPECT_EQ(tool.unlocks, 4);
}

TEST_F(TextObjectTextViewTest, ADragSelectsTheGlyphsDrawnUnderThePointer)
{
  for (const double degrees : {0.0, 30.0, 90.0}) {
    SCOPED_TRACE(degrees);
    AffineTransform turn = AffineTransform::translation(-100, -100);
    turn.appendTransform(AffineTransform::rotationByDegrees(degrees));
    turn.appendTransform(AffineTransform::translation(100, 100));
    beginExisting(turn, "abcdef");
    const double y = view->layoutManager().lineFragments()[0].rect.midY();
    // A little past a caret: the press and the drag land beside it.
    const auto pastCaret = [&](std::size_t i) { return shownAt({caretX(i) + 0.2 * (caretX(i + 1) - caretX(i)), y}); };
    driver->pause(1000);
    driver->press(pastCaret(1));
    driver->drag(pastCaret(3));
    driver->drag(pastCaret(4));
    EXPECT_EQ(view->selectedRange(), (TextRange{1, 3}));
    driver->release(pastCaret(4));
    EXPECT_EQ(view->selectedRange(), (TextRange{1, 3}));
    EXPECT_TRUE(tool.ends.empty());
  }
}

// Typing, moving, selecting and the caret's blinking draw again only what
// they changed, and leave the overlay exactly as drawing everything does.
TEST_F(TextObjectTextViewTest, RedrawingWhatChangedMatchesAFullRedraw)
{
  const auto overlayImage = [&] {
    return canvas->overlayWindow()->retainedImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  // A shape the redrawn area cuts may round its edge pixels 1/255 apart,
  // as the canvas's own repairs do, turned or not.
  const auto worstDifference = [](const QImage& a, const QImage& b) {
    if (a.size() != b.size())
      return 255;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y);
        const QRgb q = b.pixel(x, y);
        worst = std::max({worst, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                          std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      }
    return worst;
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool local;  // changes a line or the caret, not the lines below
  };
  // Keys straight to the editor: no blinking runs meanwhile.
  const auto key = [&](const std::string& characters, std::uint32_t modifiers = 0) {
    platform::gui::Event e;
    e.type = platform::gui::EventType::KeyDown;
    e.characters = characters;
    e.modifierFlags = modifiers;
    e.window = window;
    view->keyDown(e);
  };
  const std::string left = QString(QChar(platform::gui::LeftArrowFunctionKey)).toStdString();
  const Step steps[] = {
      {"a typed character", [&] { key("x"); }, true},
      {"a line end", [&] { key("\r"); }, false},
      {"a backspace joining two lines", [&] { key("\x7f"); }, false},
      {"a caret move", [&] { key(left); }, true},
      {"a selection", [&] { key(left, platform::gui::ShiftKeyMask); }, true},
      {"typing over the selection", [&] { key("y"); }, true},
      {"the caret blinking off", [&] { view->blinkInsertionPoint(); }, true},
      {"and on", [&] { view->blinkInsertionPoint(); }, true},
      // What follows the tab stays where it was.
      {"a character typed before a tab",
       [&] {
         view->setSelectedRange({view->textStorage().attributedString().utf16().find(u'\t'), 0});
         key("z");
       },
       true},
  };
  for (const double degrees : {0.0, 30.0}) {
    SCOPED_TRACE(degrees);
    AffineTransform turn = AffineTransform::translation(-100, -100);
    turn.appendTransform(AffineTransform::rotationByDegrees(degrees));
    turn.appendTransform(AffineTransform::translation(100, 100));
    beginExisting(turn, "first line\nsecond line\n\tthird line\nfourth line\nfifth line\nlast");
    view->setSelectedRange({15, 0});
    // The first character typed gives every paragraph the alignment's
    // style, which changes them all.
    view->insertText("w");
    window->displayIfNeeded();
    const double inkArea = inkOnOverlay().width() * inkOnOverlay().height();
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const std::shared_ptr<platform::gui::DrawnArea> drawn = canvas->overlayWindow()->watchDrawnArea();
      step.act();
      const QImage partial = overlayImage();
      EXPECT_FALSE(drawn->everything);
      // Upright, a line's box is a small part of the text's.
      if (step.local && degrees == 0) {
        EXPECT_LT(drawn->device.width() * drawn->device.height(), inkArea / 2);
      }
      const bool caretShown = view->lastCursorDraw();
      view->drawRect({});
      if (caretShown)
        view->drawInsertionPoint();
      EXPECT_LE(worstDifference(partial, overlayImage()), 1);
    }
  }
}

TEST_F(TextObjectTextViewTest, TheCaretIsOneScreenPixelWideAtAnyScale)
{
  // An empty text shows its caret alone.
  auto e = clickInCanvas({100, 100});
  view->beginEditingNewTextGroup(e);
  const double device = canvas->overlayWindow()->backingScaleFactor();
  Rect ink = inkOnOverlay();
  EXPECT_EQ(ink.width(), device);
  EXPECT_GT(ink.height(), 20 * device / 0.72 * 0.9);

  // Scaled by 2 about the anchor: the caret stays one pixel wide.
  AffineTransform twice = AffineTransform::translation(-100, -100);
  twice.appendTransform(AffineTransform::scaling(2, 2));
  twice.appendTransform(AffineTransform::translation(100, 100));
  beginExisting(twice, "");
  EXPECT_EQ(view->cursorScaleFactor(), 0.5);
  view->setSelectedRange({0, 0});
  ink = inkOnOverlay();
  EXPECT_EQ(ink.width(), device);
}

TEST_F(TextObjectTextViewTest, InputMethodsComposeAtTheCaretOfTurnedText)
{
  AffineTransform turn = AffineTransform::translation(-100, -100);
  turn.appendTransform(AffineTransform::rotationByDegrees(90));
  turn.appendTransform(AffineTransform::translation(100, 100));
  beginExisting(turn, "");
  window->makeFirstResponder(view);
  view->setSelectedRange({0, 0});

  // The caret alone, turned: as thick as a device pixel, and as long as a line.
  const double device = canvas->overlayWindow()->backingScaleFactor();
  const Rect caretInk = inkOnOverlay();
  EXPECT_EQ(caretInk.height(), device);
  EXPECT_GT(caretInk.width(), 20 * device);

  // The input method's cursor rectangle lies over the caret drawn.
  const std::optional<Rect> reported = driver->inputMethodCursorRect();
  ASSERT_TRUE(reported);
  const Rect onOverlay = overlayPixelsOf(*reported);
  EXPECT_NEAR(onOverlay.midY(), caretInk.midY(), 1.5 * device);
  EXPECT_NEAR(onOverlay.minX(), caretInk.minX(), 1.5 * device);
  // The caret's ends are moved out to pixel centres: its far end may pass
  // the line's by up to a pixel and a half more, whatever the font.
  EXPECT_NEAR(onOverlay.maxX(), caretInk.maxX(), 2 * device);

  // Composing shows the accent without storing it; the commit is typed once.
  driver->compose(QString(QChar(0x00B4)));
  EXPECT_EQ(view->textStorage().attributedString().length(), 0u);
  EXPECT_GT(inkOnOverlay().height(), 2 * device);
  driver->compose({}, QString(QChar(0x00E9)));
  EXPECT_EQ(view->textStorage().attributedString().string(), "\xC3\xA9");
  EXPECT_EQ(view->textViewUndoManager().undoStepCount(), 1u);

  // Without an edit under way, nothing arrives.
  view->setDrawToView(nullptr);
  driver->compose({}, "x");
  driver->type(Qt::Key_Y, {}, "y");
  EXPECT_EQ(view->textStorage().attributedString().string(), "\xC3\xA9");
  EXPECT_FALSE(driver->inputMethodCursorRect());
}

TEST_F(TextObjectTextViewTest, TheSelectionIsHighlightedInTheTextHiliteColor)
{
  beginNewText("abc");
  view->selectAll();
  // Just below the line's top, above the glyphs.
  const Rect line = view->layoutManager().lineFragments()[0].rect;
  const Rect pixel = overlayPixelsOf(Rect(shownAt({(caretX(0) + caretX(1)) / 2, line.minY() + 1}), {0, 0}));
  const QColor shown = canvas->overlayWindow()->retainedImage().pixelColor(int(pixel.minX()), int(pixel.minY()));
  const platform::Color preferred = *PVSettingsHub::shared().defaults().color("Text Hilite Color");
  EXPECT_NEAR(shown.alphaF(), preferred.alphaComponent(), 0.02);
  EXPECT_NEAR(shown.redF(), preferred.component(0), 0.06);
  EXPECT_NEAR(shown.blueF(), preferred.component(2), 0.06);
}

// Attribute changes made on the tool context while "abc" is edited.
class TextAttributeChangesTest : public TextObjectTextViewTest {
protected:
  void SetUp() override
  {
    TextObjectTextViewTest::SetUp();
    beginNewText("abc");
    view->enableNotifications();
    idle();
    undo().removeAllActions();
  }
  void TearDown() override
  {
    view->disableNotifications();
    TextObjectTextViewTest::TearDown();
  }

  // The run loop at rest: waiting attribute steps are recorded.
  static void idle() { platform::RunLoop::main().runUntilIdle(); }
  platform::UndoManager& undo() const { return view->textViewUndoManager(); }
  platform::Color colorAt(std::size_t i) const
  {
    return *view->textStorage().attributedString().attributesAt(i).foregroundColor;
  }
};

TEST_F(TextAttributeChangesTest, ABurstOfChangesIsOneStepAndTypedTextKeepsItsPaint)
{
  const platform::Color red = platform::Color::deviceRGB(1, 0, 0);
  const platform::Color blue = platform::Color::deviceRGB(0, 0, 1);
  // With nothing selected only what is typed next changes.
  context().setFillColor(blue);
  view->insertText("d");
  EXPECT_EQ(colorAt(2), red);
  EXPECT_EQ(colorAt(3), blue);
  idle();
  undo().removeAllActions();

  // Twenty changes while the button is held: one step, after the release.
  view->setSelectedRange({0, 4});
  platform::RunLoop::main().setMouseButtonDown(true);
  for (int i = 1; i <= 20; ++i) {
    context().setFillColor(platform::Color::deviceRGB(0, i / 20.0, 0));
    idle();
  }
  EXPECT_EQ(undo().undoStepCount(), 0u);
  platform::RunLoop::main().setMouseButtonDown(false);
  idle();
  ASSERT_EQ(undo().undoStepCount(), 1u);
  EXPECT_EQ(undo().undoActionName(), "Change Fill Color");
  EXPECT_EQ(colorAt(1), platform::Color::deviceRGB(0, 1, 0));
  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(colorAt(0), red);
  EXPECT_EQ(colorAt(3), blue);
  ASSERT_TRUE(undo().redo());
  EXPECT_EQ(colorAt(0), platform::Color::deviceRGB(0, 1, 0));

  // Blend mode and opacity leave the text alone.
  const AttributedString before = view->textStorage().attributedString();
  context().setBlendMode(3);
  context().setAlpha(0.5);
  idle();
  EXPECT_EQ(view->textStorage().attributedString(), before);
  EXPECT_EQ(undo().undoStepCount(), 1u);
}

TEST_F(TextAttributeChangesTest, FillAndStrokeAreCarriedByTheStrokeWidthAlone)
{
  const platform::Color red = platform::Color::deviceRGB(1, 0, 0);
  view->setSelectedRange({0, 3});
  idle();
  context().setMaxLineWidth(2);
  const double width = PVSettingsHub::shared().screenDPI() * 2 / 24;
  struct Step {
    const char* what;
    std::function<void()> change;
    double strokeWidth;
  };
  const Step steps[] = {
      {"stroke on", [&] { context().setIsStroked(true); }, -width},
      {"fill off: stroked only", [&] { context().setIsFilled(false); }, width},
      {"stroke off: filled, though the fill is off", [&] { context().setIsStroked(false); }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_NEAR(view->textStorage().attributedString().attributesAt(1).strokeWidth.value_or(0), step.strokeWidth,
                1e-9);
    // The characters keep their colour whatever the fill does.
    EXPECT_EQ(colorAt(1), red);
  }
}

TEST_F(TextAttributeChangesTest, FontSizeAndAlignmentSteps)
{
  view->setSelectedRange({0, 3});
  const double before = view->textStorage().attributedString().attributesAt(2).font->pointSize();
  context().setFontSize(30);
  idle();
  // One step: the size alone changes, the characters keep their faces.
  ASSERT_EQ(undo().undoStepCount(), 1u);
  EXPECT_EQ(undo().undoActionName(), "Change Font Size");
  EXPECT_EQ(view->textStorage().attributedString().attributesAt(2).font->pointSize(), 30);
  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(view->textStorage().attributedString().attributesAt(2).font->pointSize(), before);

  // Alignment: a step of its own, whose undo gives the tool context the
  // alignment back without another step.
  undo().removeAllActions();
  context().setTextAlignment(2);
  idle();
  ASSERT_EQ(undo().undoStepCount(), 1u);
  EXPECT_EQ(undo().undoActionName(), "Center");
  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(context().textAlignment(), 0u);
  EXPECT_EQ(view->textAlignment(), 0u);
  EXPECT_EQ(undo().undoStepCount(), 0u);
  EXPECT_EQ(undo().redoStepCount(), 1u);

  // Empty text records none.
  view->selectAll();
  view->deleteBackward();
  idle();
  undo().removeAllActions();
  context().setTextAlignment(1);
  idle();
  EXPECT_EQ(undo().undoStepCount(), 0u);
  EXPECT_EQ(view->textAlignment(), 1u);
}

TEST_F(TextAttributeChangesTest, AnEditEndedDuringABurstLeavesNothingBehind)
{
  view->setSelectedRange({0, 3});
  context().setFillColor(platform::Color::deviceRGB(0, 0, 1));
  // The edit ends with the burst's step still waiting, and the next one
  // begins before the run loop rests.
  view->disableNotifications();
  view->enableNotifications();
  view->setSelectedRange({0, 1});
  idle();
  EXPECT_EQ(undo().undoStepCount(), 0u);
}

TEST_F(TextAttributeChangesTest, KerningBurstsCoalesceWhileScriptsKeepTheirOwnStep)
{
  EXPECT_EQ(undo().levelsOfUndo(), PVSettingsHub::shared().drawingUndoLevels());
  view->setSelectedRange({0, 3});
  idle();
  const AttributedString plain = view->textStorage().attributedString();
  view->tightenKerning();
  view->tightenKerning();
  idle();
  view->tightenKerning();
  idle();
  ASSERT_EQ(undo().undoStepCount(), 2u);
  EXPECT_EQ(undo().undoActionName(), "Tighten Kerning");
  EXPECT_EQ(view->textStorage().attributedString().attributesAt(1).kern, -3.0);
  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(view->textStorage().attributedString().attributesAt(1).kern, -2.0);
  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(view->textStorage().attributedString(), plain);

  // Scripts keep the text view's own step.
  view->superscript();
  idle();
  EXPECT_EQ(undo().undoActionName(), "Superscript");
  EXPECT_EQ(undo().undoStepCount(), 1u);
  EXPECT_EQ(view->textStorage().attributedString().attributesAt(1).superscript, 1);
  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(view->textStorage().attributedString(), plain);
}

TEST_F(TextAttributeChangesTest, FaceAndTraitChangesAreOneStepEach)
{
  // Nothing selected: one empty step, the face for what is typed next.
  const AttributedString plain = view->textStorage().attributedString();
  context().setFontFace("DejaVuSans-Bold");
  idle();
  EXPECT_EQ(undo().undoStepCount(), 1u);
  EXPECT_EQ(undo().undoActionName(), "Change Font");
  EXPECT_EQ(view->textStorage().attributedString(), plain);
  EXPECT_EQ(view->typingAttributes().font->fontName(), "DejaVuSans-Bold");
  context().setFontFace("DejaVuSans");
  idle();
  undo().removeAllActions();

  // Italic on the first two characters: one step, the chosen names kept.
  view->setSelectedRange({0, 2});
  idle();
  context().toggleItalicFontTrait(true);
  idle();
  ASSERT_EQ(undo().undoStepCount(), 1u);
  EXPECT_EQ(undo().undoActionName(), "Add Italic");
  const AttributedString& text = view->textStorage().attributedString();
  EXPECT_EQ(text.attributesAt(1).font->fontName(), "DejaVuSans-Oblique");
  EXPECT_EQ(text.attributesAt(1).unsubstitutedFontName, "DejaVuSans-Oblique");
  EXPECT_EQ(text.attributesAt(2).font->fontName(), "DejaVuSans");
  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(view->textStorage().attributedString(), plain);
}

TEST_F(TextAttributeChangesTest, PastedShadowsBecomeTheShadowsTextObjectsKeep)
{
  platform::TextAttributes shadowed = view->typingAttributes();
  shadowed.shadow = platform::TextShadow{{2, -2}, 1, std::nullopt};
  platform::gui::Pasteboard& pasteboard = platform::gui::Pasteboard::general();
  pasteboard.declareTypes({platform::gui::TextView::kRichTextPboardType});
  pasteboard.setData(AttributedString("xy", shadowed).archiveData(), platform::gui::TextView::kRichTextPboardType);
  view->paste();
  const AttributedString& text = view->textStorage().attributedString();
  ASSERT_EQ(text.string(), "abcxy");
  ASSERT_TRUE(text.attributesAt(4).shadow);
  EXPECT_EQ(text.attributesAt(4).shadow->color, platform::Shadow{}.color);
  EXPECT_EQ(text.attributesAt(4).shadow->offset, (platform::Size{2, -2}));
}

TEST_F(TextAttributeChangesTest, TheTextIsDrawnAgainOverItsCanvasAfterTheCanvasTakesANewFrame)
{
  const Rect start = canvas->frame();
  // Moved within the window, and grown (which also moves its bounds): the
  // overlay follows the canvas, cleared, and the text comes back on it
  // where its first glyph now lies.
  for (const Rect& frame : {Rect(start.origin.x + 20, start.origin.y, start.width(), start.height()),
                            Rect(start.origin.x, start.origin.y, start.width() + 100, start.height() + 50)}) {
    canvas->setFrame(frame);
    canvas->windowResized();
    const Rect ink = inkOnOverlay();
    ASSERT_FALSE(platform::isEmptyRect(ink)) << "drawn again after the overlay was cleared";
    const Rect lineStart = overlayPixelsOf(Rect(shownAt({caretX(0), 0}), {0, 0}));
    EXPECT_NEAR(ink.minX(), lineStart.minX(), 4 * canvas->overlayWindow()->backingScaleFactor());
  }
  canvas->setFrame(start);
  canvas->windowResized();
}

TEST_F(TextAttributeChangesTest, ColorwaysRecolourTheTextAndAnUnwriteableLayerEndsTheEdit)
{
  const platform::Color red = platform::Color::deviceRGB(1, 0, 0);
  const platform::Color green = platform::Color::deviceRGB(0, 1, 0);
  std::shared_ptr<PVColorwayManager> colors = canvas->colorwayManager();
  ASSERT_TRUE(colors);
  ASSERT_EQ(canvas->currentColorway(), 0);
  // The table's red is green in colorway 1.
  std::shared_ptr<PVColor> color = colors->pvColorForNSColor(red);
  color->incrementRef();
  color->changeNSColor(green, 1);
  canvas->setColorway(1);
  EXPECT_EQ(colorAt(0), green);
  canvas->setColorway(0);
  EXPECT_EQ(colorAt(2), red);
  color->decrementRef();

  ASSERT_TRUE(canvas->currentDesign());
  view->setSelectedRange({1, 2});
  platform::NotificationCenter::defaultCenter().post(PVCreationLayerWillBecomeUnwriteable, canvas->currentDesign());
  // Not a save: the document must still count the edit as a change.
  EXPECT_EQ(tool.ends, std::vector<bool>{false});
  EXPECT_EQ(view->selectedRange(), (TextRange{1, 0}));
}

}  // namespace
