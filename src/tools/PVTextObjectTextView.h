#pragma once
// The in-place text editor of a document: a text view living in the
// document's text stack that sits in the canvas while a text object is
// edited but is never drawn there. Every redraw goes onto the canvas's
// overlay, where the text appears at its place in the drawing, turned and
// scaled like the text object, with its selection highlight and caret.
// Clicks, drags and releases are mapped back through the same transform,
// so that they select the characters drawn under the pointer. The editor
// maps them itself, wherever they come from (the window, or the text tool
// passing the click that began the edit); the document window is not asked
// to rewrite them too, so no location is mapped twice.
//
// Coordinates: the text view's are flipped (lines run down from the top of
// the container); the canvas's are the drawing's, y up; the overlay takes
// the canvas's bounds and is flipped while text is edited, so one text-view
// unit is one drawing unit.
//
//   m  the anchor in the canvas: the click that began a new text, or the
//      stored mouse-down point of the edited object;
//   (xOffset, yOffset)  the anchor in the text view: the left edge, right
//      edge or middle of the first line by the alignment, on its baseline;
//   T  the text-view transform of the edited object (identity for new text);
//   o  m on the overlay; D  T, then the anchor moved onto o.

#include "canvas/interfaces/PVCanvasTextView.h"
#include "canvas/window/PVEventLocationXformer.h"

#include "graphics/text/PVTextStackView.h"

#include "platform/gui/controls/widgets/TextView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/NotificationQueue.h"
#include "platform/runtime/UndoManager.h"
#include "platform/values/AffineTransform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Posted (idle, coalesced) by the editor, itself the object, after a burst
// of attribute changes; the action name under kPVUndoActionNameKey.
inline constexpr char kPVTextAttributesDidFinishChanging[] = "PVTextAttributesDidFinishChanging";
inline constexpr char kPVUndoActionNameKey[] = "PVUndoActionName";

namespace platform::gui {
struct DrawnArea;
class Window;
}  // namespace platform::gui

class PVFlippableView;
class PVGraphicView;
class PVTextGroupGraphic;
class PVTextObjectTextSystem;
class PVToolContext;

// The text tool as the editor sees it.
class PVTextObjectTextViewOwner {
public:
  virtual ~PVTextObjectTextViewOwner() = default;
  // Ends the edit; `save` says a save of the document's file ended it.
  virtual void endTextWithInSaveFlag(bool save) = 0;
  // The tool engine never sees the release of a click the editor took.
  virtual void unlockTool() = 0;
};

class PVTextObjectTextView : public platform::gui::TextView,
                             public PVTextStackView,
                             public PVCanvasTextView,
                             private platform::gui::TextViewDelegate {
public:
  // A click further than this many screen pixels from the text ends the edit.
  static constexpr double kHitMarginPixels = 30;

  PVTextObjectTextView(const platform::Rect& frame, platform::TextContainer& container);
  ~PVTextObjectTextView() override;

  // Makes this the view of every document text stack made from now on.
  static void installAsTextViewMaker();
  // The editor of a document's text stack.
  static PVTextObjectTextView* of(const PVTextObjectTextSystem& system);

  // --- Set-up by the text tool ----------------------------------------------------
  void setDrawToView(PVFlippableView* view) { drawToView_ = view; }
  PVFlippableView* drawToView() const { return drawToView_; }
  void setTextTool(PVTextObjectTextViewOwner* tool) { owningTool_ = tool; }
  void setToolContext(PVToolContext* context) { toolContext_ = context; }
  // The canvas the view lies in while editing.
  PVGraphicView* canvas() const;

  // --- Course of an edit ------------------------------------------------------------
  void beginEditingNewTextGroup(platform::gui::Event& mouseDown);
  void beginEditingExistingTextGroup(const PVTextGroupGraphic& group, platform::gui::Event& mouseDown);
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;
  // Puts the caret at the end of the text.
  void clearSelection() override;
  // What Delete does while the text is edited: the selected characters go,
  // as one undo step; nothing without a selection.
  void deleteSelectedText(platform::gui::ActionSender* sender) override;
  std::int64_t selectedRangeLength() const override { return static_cast<std::int64_t>(selectedRange().length); }
  std::optional<platform::Rect> editedTextBounds() override;
  // The document is about to be saved, exported or printed, or the layer
  // the text goes into about to become unwriteable: the edit ends, keeping
  // the text.
  // `save` when a save of the document's file ends the edit, which then
  // holds the edit's step; false for an export, a print or a creation layer
  // that can no longer be written.
  void earlyEndObjectCreation(bool save);

  // --- Geometry for the text tool ------------------------------------------------
  double xOffset();
  double yOffset();
  // Where the text view's origin lies in the drawing, before the object's
  // transform.
  platform::Point initialTextPoint();
  platform::Point initialMouseDownInSuperview() const { return anchorInCanvas_; }
  std::uint64_t textAlignment() const { return textAlignment_; }
  void setTextAlignment(std::uint64_t alignment);
  // One rectangle per line, in the drawing before the object's transform;
  // nothing for empty text.
  std::optional<std::vector<platform::Rect>> lineBboxArray();
  platform::Rect betterBoundingBoxForText() const;
  // The stroke width attribute of the tool context's paint: signed by the
  // fill, line width × screen resolution / point size.
  double calculateStrokeWidth() const;
  bool isPointInBoundingRect(platform::Point p) const;
  double cursorScaleFactor() const { return cursorScaleFactor_; }
  const platform::AffineTransform& textObjectTransform() const { return textObjectTransform_; }
  // D: text view to overlay, as the last redraw used it.
  platform::AffineTransform displayTransform();
  const PVEventLocationXformer& eventLocationXformer() const { return eventLocationXformer_; }
  // R: where a window location, as the text view takes it, is shown.
  void buildEventLocationXform();
  // Maps an event's window location back to the one the text view takes
  // for what is shown there.
  void mapEventLocation(platform::gui::Event& e);

  // --- Attribute changes and their undo -----------------------------------------------
  // Observes the tool context, the canvas and its own undo manager for the
  // length of an edit; disabling also drops an attribute step still waiting.
  void enableNotifications();
  void disableNotifications();
  // Adds `added` (and takes the shadow away when `removeShadow`) to the
  // typing attributes and the selection; a burst of such changes becomes one
  // undo step named `actionName`.
  void changeAttributes(const platform::TextAttributes& added, bool removeShadow, const std::string& actionName);
  void setAlignmentFromNumber(std::uint64_t alignment);
  void setUndoManagerLocked(bool locked) { undoManagerLocked_ = locked; }
  platform::UndoManager& textViewUndoManager() const { return undoManager_; }

  // --- Drawing -------------------------------------------------------------------------
  // Everything onto the overlay: the canvas never draws the view. Typing,
  // selecting and the caret's blinking draw again only the part of the
  // overlay they changed, and one key press draws once, at its end.
  void drawRect(const platform::Rect& dirtyRect) override;
  void drawInsertionPointInRect(const platform::Rect& rect, const platform::Color& color, bool turnedOn) override;
  void drawInsertionPoint();
  bool allowDisplay() const { return allowDisplay_; }
  bool lastCursorDraw() const { return lastCursorDraw_; }

  // --- Editing -------------------------------------------------------------------------
  void setSelectedRange(platform::TextRange range, platform::gui::SelectionAffinity affinity,
                        bool stillSelecting) override;
  using TextView::setSelectedRange;
  void setTypingAttributes(const platform::TextAttributes& attributes) override;
  void insertText(std::string_view utf8) override;
  void keyDown(platform::gui::Event& e) override;
  bool acceptsFirstMouse(const platform::gui::Event*) override { return true; }
  void cut() override;
  void paste() override;
  // Input methods compose only while an edit is under way; the composed
  // text is drawn with the text, and the caret reported where it is shown.
  bool acceptsInputMethod() const override;
  void setMarkedText(const std::string& utf8) override;
  std::optional<platform::Rect> inputMethodCaretRect() const override;

  // --- Text menu: kerning and the baseline make one coalesced step of a
  // burst, the others keep the text view's own step ----------------------------------
  void tightenKerning() override;
  void loosenKerning() override;
  void turnOffKerning() override;
  void useStandardKerning() override;
  void lowerBaseline() override;
  void raiseBaseline() override;
  void unscript() override;
  void superscript() override;
  void subscript() override;
  void useAllLigatures() override;
  void useStandardLigatures() override;
  void turnOffLigatures() override;
  // None while locked, so that no step of the text view's own is recorded.
  platform::UndoManager* undoManager() const override { return undoManagerLocked_ ? nullptr : &undoManager_; }

private:
  struct Paragraph {
    std::size_t start;
    std::size_t contentsEnd;
  };
  // One glyph as the overlay shows it, in its paragraph.
  struct ShownGlyph {
    platform::Rect ink;  // what it paints, in the text view
    std::uint32_t glyph = 0;
    platform::TextRange characters;  // from the paragraph's start
    double lineTop = 0;              // of its line, in the text view
  };
  // One paragraph as the overlay shows it. Its glyphs draw the same again
  // while its characters and its lines do.
  struct ShownParagraph {
    platform::AttributedString text;    // its characters and its line end
    std::vector<platform::Rect> lines;  // its lines' used rectangles
    platform::Rect ink;                 // what its glyphs paint, in the text view
    platform::TextRange glyphs;
    std::vector<ShownGlyph> shownGlyphs;  // one for each of `glyphs`
    friend bool drawSame(const ShownParagraph& a, const ShownParagraph& b)
    {
      return a.text == b.text && a.lines == b.lines;
    }
  };
  // The text as the overlay shows it (the caret aside).
  struct ShownText {
    platform::AffineTransform d;
    std::vector<ShownParagraph> paragraphs;
    std::vector<platform::Rect> hilite;  // in the text view
    platform::Color hiliteColor = platform::Color::clear();
    // Drawn whole each time: their pixels reach past what is kept here.
    bool hasMarkedText = false;
    bool hasShadows = false;
    // The smallest and largest font sizes: they decide the scale the whole
    // text is laid out at.
    std::pair<double, double> fontSizes;
  };
  // Redraws asked for inside a batch are made once, when it ends.
  class RedrawBatch;
  enum class PendingRedraw { None, Changes, Everything };
  std::vector<Paragraph> paragraphs() const;
  ShownText textAsShownNow(const platform::AffineTransform& d) const;
  // Where the overlay must change to show `now` instead of shown_, in
  // overlay coordinates: small boxes along what changed, which hug turned
  // lines where one box around them would take in their neighbours.
  // Nothing when only a full redraw can show it.
  std::optional<std::vector<platform::Rect>> changedArea(const ShownText& now) const;
  // Whether the overlay still holds what the editor last drew there.
  bool overlayKeptDrawing() const;
  void didDrawOnOverlay(ShownText shown);
  void redrawChanges();
  void redrawArea(const std::vector<platform::Rect>& inOverlay, ShownText now);
  // Inside a batch, notes the redraw for its end and answers true.
  bool deferRedraw(PendingRedraw redraw);
  void endRedrawBatch();
  void drawCaret(const platform::Rect& rect);
  std::vector<platform::Rect> hiliteRects() const;
  platform::Rect correctRectForLineRange(platform::TextRange characters) const;
  void recalculateOffsets();
  void buildTextObjectXform();
  platform::Point canvasToOverlay(platform::Point p) const;
  // Where a point of the overlay is, in the document window.
  platform::Point overlayToWindow(platform::Point p) const;
  // Keys, pastes and input methods count only from the start of an edit
  // to its end.
  bool isEditing() const { return drawToView_ != nullptr; }
  void redraw();
  // The canvas shows another colorway: the text's colours follow.
  void colorwayChanged(const platform::Notification& notification);
  void drawHiliteRects();
  void setInitialTypingAttributes();
  void applyAlignmentToText();
  void textViewDidChangeTypingAttributes(platform::gui::TextView& view) override;
  void toolContextChanged(std::int64_t type);
  platform::TextShadow toolContextShadow() const;
  void takeToolContextFont();
  void fontChanged();
  void fontSizeChanged();
  void leadingChanged();
  void fontFamilyChanged();
  void fontFaceChanged();
  void fontTraitChanged(const platform::Notification& notification);
  // Converts the font of every selected character and keeps its name as
  // the chosen one; a conversion that gives no font leaves the character.
  void convertSelectedFonts(const std::function<std::optional<platform::Font>(const platform::Font&)>& convert);
  void addFontTrait(unsigned mask);
  void removeFontTrait(unsigned mask);
  void changeFontTrait(unsigned mask, bool add);
  // Runs a text-menu action of the text view without the view's own undo
  // step, and records the burst as one step named `actionName`.
  void changeWithCoalescedStep(const std::function<void()>& action, const std::string& actionName,
                               bool movesFirstLine);
  void didChangeByTextMenu();
  // Pasted shadows become the plain shadows text objects keep.
  void adoptPastedShadows();
  void postCoalescedAttributeChangeNotificationWithName(const std::string& name);
  void textAttributesDidFinishChanging(const platform::Notification& notification);
  void registerAttributesChangeUndoInRange(platform::TextRange range, const std::string& actionName);
  // Undo puts `restored` over `range` and registers the way back to `other`.
  void registerReplacement(platform::TextRange range, platform::AttributedString restored,
                           platform::AttributedString other);
  void replaceRangeValue(platform::TextRange range, const platform::AttributedString& text);
  void registerAlignmentUndo(std::uint64_t restored, std::uint64_t other);
  void textViewDidChangeSelection(platform::gui::TextView& view) override;

  PVFlippableView* drawToView_ = nullptr;
  PVTextObjectTextViewOwner* owningTool_ = nullptr;
  PVToolContext* toolContext_ = nullptr;
  platform::Point anchorInOverlay_;  // o
  platform::Point anchorInCanvas_;   // m
  double xOffset_ = 0;
  double yOffset_ = 0;
  bool offsetsStale_ = true;
  double cursorScaleFactor_ = 1;
  PVEventLocationXformer eventLocationXformer_;
  platform::AffineTransform textObjectTransform_;  // T
  platform::AffineTransform savedXform_;           // X
  bool attributesLocked_ = false;
  platform::TextAttributes savedAttributes_;
  std::optional<platform::AttributedString> undoString_;
  mutable platform::UndoManager undoManager_;
  std::uint64_t textAlignment_ = 0;
  bool allowDisplay_ = true;
  bool lastCursorDraw_ = false;
  // What the overlay shows, and what others drew on it since.
  std::optional<ShownText> shown_;
  std::optional<platform::Rect> shownCaret_;  // in overlay coordinates
  std::shared_ptr<platform::gui::DrawnArea> overlayDrawing_;
  const platform::gui::Window* watchedOverlay_ = nullptr;
  int redrawBatchDepth_ = 0;
  PendingRedraw pendingRedraw_ = PendingRedraw::None;
  bool pendingCaret_ = false;
  std::uint64_t previousTextAlignment_ = 0;
  bool undoManagerLocked_ = false;
  std::unique_ptr<platform::NotificationQueue> notificationQueue_;
  std::vector<platform::ObserverToken> observations_;
  // Undo entries outlive no view: they check this first.
  std::shared_ptr<bool> lifetime_ = std::make_shared<bool>(true);
};
