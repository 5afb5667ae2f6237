/*
 * Turns clicks on the canvas into edits of text objects, and the edited text back into a group of
 * glyph paths. beginToolWithToolContext must run first, because it finds the document's text view;
 * beginEdit then moves toolState_ from Idle to Editing, and endTextWithInSaveFlag moves it back,
 * whether a click, a save, a suspension or the tool's destruction ends the edit. In between,
 * clicks, drags and releases go on to the text view, whose undo manager stands in for the
 * document's. The document's change count, noted at the start, tells outputGlyphs whether to build
 * a new object or keep the old one. An edited object stays in the design but hidden, since the
 * overlay shows its text meanwhile.
 */
#include "tools/PVTextTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/interfaces/PVCanvasTextView.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/view/OverlayDrawing.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVDocumentWindow.h"

#include "model/PVDamageArea.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVToolContext.h"
#include "model/PVUndoManager.h"
#include "model/PVUndoer.h"

#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/paint/ColorAdditions.h"
#include "graphics/services/PVSettingsHub.h"
#include "graphics/text/PVTextObjectTextSystem.h"

#include "platform/runtime/Localization.h"
#include "platform/runtime/UndoManager.h"
#include "platform/text/Font.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextStorage.h"

#include <cmath>
#include <utility>

using platform::AffineTransform;
using platform::BezierPath;
using platform::Point;

namespace {

// Whether the text holds a character other than blanks, line ends and
// control characters.
bool hasPrintableCharacters(const platform::AttributedString& string)
{
  for (const char16_t c : string.utf16()) {
    if (c > u' ' && c != 0x7F && c != 0xA0 && c != 0x2028 && c != 0x2029 && !(c >= 0x80 && c < 0xA0))
      return true;
  }
  return false;
}

constexpr char kEditTextObject[] = "Edit Text Object";

// Where glyph g starts, y upwards: the text system's space grows downwards.
Point glyphStartPoint(const platform::LayoutManager& layout, std::size_t glyph)
{
  const Point location = layout.locationForGlyphAtIndex(glyph);
  const platform::Rect fragment = layout.lineFragmentRectForGlyphAtIndex(glyph);
  // The location is relative to its line fragment, so the two are added before the sign is turned:
  // a baseline 12 below the top of a fragment at y 20 gives -32.
  return {location.x + fragment.origin.x, -location.y - fragment.origin.y};
}

// A glyph's member of the text object, painted from the characters' own
// attributes: a positive stroke width strokes only, a negative one strokes
// and fills, none or 0 fills only.
std::shared_ptr<PVPathGraphic> glyphGraphic(BezierPath outline, const platform::TextAttributes& characters,
                                            double pointSize, const PVToolContext& context)
{
  const double w = characters.strokeWidth.value_or(0);
  const bool stroked = w != 0;
  const bool filled = w <= 0;
  const platform::Color foreground = characters.foregroundColor.value_or(platform::Color::calibratedRGB(0, 0, 0, 1));

  PVPathGraphic::Attributes a;
  a.path = std::move(outline);
  // Stroked characters without a stroke colour of their own take the text colour, and black if
  // that is missing too.
  if (stroked)
    a.strokeColor = characters.strokeColor.value_or(foreground);
  if (filled)
    a.fillColor = foreground;
  a.isClosed = true;
  // Reverses the editor's stroke attribute, which is line width × screen resolution / point size.
  // At 72 dots per inch, -6 on 12 point text gives 6 × 12 / 72 = 1; the sign has already done its
  // work in choosing the fill.
  a.lineWidth = std::abs(w) * pointSize / PVSettingsHub::shared().screenDPI();
  a.softEdges = context.softEdges();
  if (const auto& shadow = characters.shadow) {
    platform::Shadow s;
    s.offset = shadow->offset;
    s.blurRadius = shadow->blurRadius;
    if (shadow->color)
      s.color = *shadow->color;
    a.shadow = s;
  }
  // Blend mode and alpha come from the tool context and not from the characters, so all glyphs of
  // one object share them. For an existing object beginEdit has put its own values into the
  // context.
  a.blendMode = context.blendMode();
  a.alpha = context.alpha();
  a.isNonColorway = context.createAsNonColorway();
  return PVPathGraphic::make(a);
}

}  // namespace

PVTextTool::PVTextTool()
{
  toolType_ = 21;
  toolName_ = "Text Tool";
  toolCursor_ = platform::gui::Cursor::arrowCursor();
}

PVTextTool::~PVTextTool()
{
  // An engine going away mid-edit ends the tool first; this is the last
  // chance for anything else that lets the tool go.
  endTextWithInSaveFlag(false);
  // The text view belongs to the document's text stack and can outlive the tool, so it must not
  // keep a pointer to it.
  if (textView_)
    textView_->setTextTool(nullptr);
}

// --- Where the tool works -------------------------------------------------------------------------

PVCanvasDocument* PVTextTool::document() const
{
  return owner_ ? owner_->owningDocument() : nullptr;
}

PVGraphicView* PVTextTool::canvas() const
{
  // The owner is known here only by its tool interface; the cast gives null when it is not a
  // canvas view, and callers check for that.
  return dynamic_cast<PVGraphicView*>(owner_);
}

PVTextObjectTextView* PVTextTool::findTextView() const
{
  // Any link from document to text system may be absent. The tool then has no text view, and
  // beginEdit refuses to start.
  PVCanvasDocument* doc = document();
  PVGraphicsDocument* file = doc ? doc->graphicsDocument() : nullptr;
  PVTextObjectTextSystem* system = file ? file->textObjectTextSystem() : nullptr;
  return system ? PVTextObjectTextView::of(*system) : nullptr;
}

void PVTextTool::postEditingTextStateChanged() const
{
  // The engine as its most derived object, as the window observes it.
  platform::NotificationCenter::defaultCenter().post(PVEditingTextStateChanged,
                                                     dynamic_cast<const void*>(toolEngine_));
}

// --- Tool operations ---------------------------------------------------------------------------------

void PVTextTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                          PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  toolCursor_ = platform::gui::Cursor::arrowCursor();
  if (owner_ && owner_->actions())
    owner_->actions()->deselectAll();
  toolState_ = Idle;
  if (toolContext_) {
    // Has to come before takeToolContextPaint, which reads the fill and has the text view work out
    // the stroke width from the same context.
    toolContext_->setIsStroked(false);
    toolContext_->setIsFilled(true);
  }
  textView_ = findTextView();
  if (textView_) {
    textView_->setDrawToView(overlayView_);
    textView_->setTextTool(this);
    textView_->setToolContext(toolContext_);
    takeToolContextPaint();
  }
  observeEarlyEnds();
}

void PVTextTool::takeToolContextPaint()
{
  if (!toolContext_ || !textView_)
    return;
  platform::TextAttributes paint;
  // An unfilled context sets no foreground colour, so only the stroke width reaches the typing
  // attributes.
  if (toolContext_->isFilled())
    paint.foregroundColor = toolContext_->fillColor();
  paint.strokeWidth = textView_->calculateStrokeWidth();
  // Set-up, not an edit: nothing goes into the editor's history.
  textView_->setUndoManagerLocked(true);
  textView_->changeAttributes(paint, false, {});
  textView_->setUndoManagerLocked(false);
}

void PVTextTool::observeEarlyEnds()
{
  // Dropping the earlier observers first keeps a second begin from observing the same document
  // twice.
  observers_.clear();
  PVCanvasDocument* doc = document();
  if (!doc)
    return;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  if (PVGraphicsDocument* file = doc->graphicsDocument())
    observers_.push_back(center.addObserver(PVDocumentWillSaveExportOrPrint, file, [this](const auto& n) {
      // Only a save of the file holds the edit; an export or a print does not.
      const bool* writesFile = n.template userInfoValue<bool>(PVWillWriteDocumentFileKey);
      // A notification without the key counts as one that does not write the file.
      endTextWithInSaveFlag(writesFile && *writesFile);
    }));
  if (PVDesign* design = doc->design())
    observers_.push_back(center.addObserver(PVCreationLayerWillBecomeUnwriteable, design,
                                            [this](const auto&) { endTextWithInSaveFlag(false); }));
}

void PVTextTool::endTool()
{
  // The observers go first, so nothing posted while the edit ends can call back into the tool
  // through them.
  observers_.clear();
  endTextWithInSaveFlag(false);
}

void PVTextTool::suspendTool()
{
  // The edit ends while the tool is still active, so a suspended tool holds no open edit and
  // resumes from Idle.
  endTextWithInSaveFlag(false);
  PVTool::suspendTool();
}

void PVTextTool::resumeTool()
{
  PVTool::resumeTool();
}

void PVTextTool::mouseMoved(_ToolEngineEvent& event)
{
  // The lock cursor tells that a click will not edit the text under the pointer; beginEdit starts
  // a new text over it instead.
  const PVDesign* design = changeNotificationObject_;
  const auto text = design ? design->doTextPickAtPoint(event.point) : nullptr;
  showCursor(text && text->lockedOrLayerIsLocked() ? PVCursors::lockCursor() : platform::gui::Cursor::arrowCursor());
}

void PVTextTool::mouseDown(_ToolEngineEvent& event)
{
  if (toolState_ == Idle) {
    beginEdit(event);
    return;
  }
  if (!textView_ || !event.systemEvent)
    return;
  if (platform::gui::Window* window = textView_->window())
    window->makeFirstResponder(textView_);
  // The handlers take a changeable event and map its location, so they get a copy and the engine's
  // event stays as it came.
  platform::gui::Event e = *event.systemEvent;
  // Set before the call because the text view may end the edit on this very click. toolState_ is
  // then Idle, which stops the drags and the release that follow.
  editorHasClick_ = true;
  textView_->mouseDown(e);
}

void PVTextTool::mouseDragged(_ToolEngineEvent& event)
{
  passOnToEditor(event, &PVTextObjectTextView::mouseDragged);
}

void PVTextTool::mouseUp(_ToolEngineEvent& event)
{
  passOnToEditor(event, &PVTextObjectTextView::mouseUp);
  // Cleared only after the release is passed on, since passOnToEditor drops events while the flag
  // is false.
  editorHasClick_ = false;
}

void PVTextTool::passOnToEditor(_ToolEngineEvent& event, void (PVTextObjectTextView::*handler)(platform::gui::Event&))
{
  // A click that ended the edit is over for the editor.
  if (!editorHasClick_ || toolState_ == Idle || !textView_ || !event.systemEvent)
    return;
  platform::gui::Event e = *event.systemEvent;
  (textView_->*handler)(e);
}

void PVTextTool::unlockTool()
{
  if (toolEngine_)
    toolEngine_->unlockTool();
}

// --- Beginning an edit --------------------------------------------------------------------------------

void PVTextTool::beginEdit(_ToolEngineEvent& event)
{
  // Nothing has been changed up to the last of these early returns, so a refused click leaves the
  // tool Idle and the next one tries again.
  PVDesign* design = changeNotificationObject_;
  PVCanvasDocument* doc = document();
  PVGraphicView* view = canvas();
  platform::gui::Window* window = view ? view->window() : nullptr;
  if (!design || !doc || !view || !window || !textView_ || !toolContext_)
    return;

  auto text = std::dynamic_pointer_cast<PVTextGroupGraphic>(design->doTextPickAtPoint(event.point));
  // A locked text is not edited: a new text starts over it, and a new text
  // needs a creation layer that takes it, whatever was clicked.
  const bool startsNewText = !text || text->lockedOrLayerIsLocked();
  if (startsNewText && !(design->creationLayer() && design->creationLayer()->writeable()))
    return;

  textView_->setInsertionPointColor(contrastingUIColor(view->backgroundColor()));
  // The view joins the canvas before it is made first responder, because it needs to be in the
  // window to take the keys.
  view->addSubview(textView_);
  textView_->enableNotifications();
  window->makeFirstResponder(textView_);
  lendEditorHistory(*doc);

  // Needed for each edit, although beginToolWithToolContext sets it too: the end of the previous
  // edit set it to null.
  textView_->setDrawToView(overlayView_);
  // Only the editor draws flipped, and only while it edits.
  if (overlayView_)
    overlayView_->setIsFlipped(true);
  toolState_ = Editing;
  toolCursor_ = platform::gui::Cursor::IBeamCursor();
  showCursor(toolCursor_);
  postEditingTextStateChanged();
  if (owner_->actions())
    owner_->actions()->deselectAll();

  platform::gui::Event e;
  if (event.systemEvent)
    e = *event.systemEvent;
  else {
    // Without a system event a plain single click is made up, so that the text view still gets a
    // window and a click count.
    e.type = platform::gui::EventType::LeftMouseDown;
    e.clickCount = 1;
    e.window = window;
  }
  if (startsNewText) {
    editingGraphic_.reset();
    // A new text is anchored at the snapped point, converted to window coordinates. The branch for
    // an existing text keeps the true location, so that the click selects the character under the
    // pointer.
    e.setLocation(view->convertPointToView(event.snappedPoint, nullptr));
    editorHasClick_ = true;
    textView_->beginEditingNewTextGroup(e);
    return;
  }

  editingGraphic_ = text;
  // Hidden but not removed: otherwise the canvas would show the old text beneath the one drawn on
  // the overlay.
  text->setVisible(false);
  // The text view already observes the context, so loading the object's values must not look like
  // a change made by the user. The former setting is put back rather than simply switched on.
  const bool posts = toolContext_->postsChangeNotifications();
  toolContext_->setPostsChangeNotifications(false);
  const std::shared_ptr<PVGraphic> firstGlyph = text->getFirstGraphic();
  // The glyphs carry the blend mode, so the first one is asked, and the group itself only when it
  // has none. restoreUnchangedObject later compares both saved values with the context.
  savedBlendMode_ = firstGlyph ? firstGlyph->blendMode() : text->blendMode();
  savedAlpha_ = text->alpha();
  toolContext_->setBlendMode(savedBlendMode_);
  toolContext_->setAlpha(savedAlpha_);
  toolContext_->setPostsChangeNotifications(posts);
  textView_->beginEditingExistingTextGroup(*text, e);
  auto area = PVDamageArea::damageArea();
  // The object's whole box is repainted, which takes the now hidden text off the canvas.
  area->addDamageRect(text->totalBbox());
  postDesignChanged(design, PVDesignChangeGraphicsChanged, area);
  editorHasClick_ = true;
  // The text has to be loaded before the click is handed over, as the click is mapped to a
  // character of it.
  textView_->mouseDown(e);
}

void PVTextTool::lendEditorHistory(PVCanvasDocument& doc)
{
  savedDocUndoManager_ = doc.undoManager();
  if (auto* own = dynamic_cast<PVUndoManager*>(savedDocUndoManager_))
    own->setLocked(true);
  doc.setStandInUndoManager(&textView_->textViewUndoManager());
  // The baseline of the edit: a higher count at the end means the text was changed.
  savedDocChangeCount_ = doc.pvChangeCount();
}

void PVTextTool::takeBackDocumentHistory()
{
  if (PVCanvasDocument* doc = document())
    doc->setStandInUndoManager(nullptr);
  // The exchange clears the saved pointer, so a second call finds nothing to unlock.
  if (auto* own = dynamic_cast<PVUndoManager*>(std::exchange(savedDocUndoManager_, nullptr)))
    own->setLocked(false);
}

// --- Ending an edit ---------------------------------------------------------------------------------------

void PVTextTool::endTextWithInSaveFlag(bool save)
{
  // Ending posts and redraws: whatever it sets off must not end it twice.
  if (toolState_ == Idle || ending_)
    return;
  ending_ = true;
  PVCanvasDocument* doc = document();
  PVGraphicView* view = canvas();

  // Comes before the history is emptied: it also drops an attribute step still waiting, which
  // could otherwise be added afterwards.
  textView_->disableNotifications();
  // The editor's steps name its text, which is about to be emptied.
  textView_->textViewUndoManager().removeAllActions();
  textView_->removeFromSuperview();
  // Without a view to draw to, the editor no longer counts as editing, and keys, pastes and input
  // methods are ignored.
  textView_->setDrawToView(nullptr);
  if (view && view->window())
    view->window()->makeFirstResponder(view);
  // Comes before outputGlyphs, whose undo step belongs in the document's history and not in the
  // editor's.
  takeBackDocumentHistory();
  unlockTool();

  const std::shared_ptr<PVTextGroupGraphic> kept = editingGraphic_;
  // Has to run before the storage is emptied below, because it reads the characters and their
  // laid-out glyphs.
  const bool recorded = outputGlyphs();

  platform::TextStorage& storage = textView_->textStorage();
  // The same text view serves the next edit, which must begin with empty text.
  storage.replaceCharacters({0, storage.attributedString().length()}, std::string_view());
  toolState_ = Idle;
  toolCursor_ = platform::gui::Cursor::arrowCursor();
  showCursor(toolCursor_);
  clearOverlay();
  if (auto* window = dynamic_cast<PVDocumentWindow*>(view ? view->window() : nullptr))
    window->stopXformingEvents();
  postEditingTextStateChanged();

  if (doc) {
    // Takes the editor's own steps off again: a count of 5 at the start and 8 now is lowered by 3,
    // so only the object's step remains to be counted.
    doc->decrementChangeCountBy(doc->pvChangeCount() - savedDocChangeCount_);
    // The step just made is counted when this event ends; a save of the
    // file holds it already. Without a step there is nothing to skip.
    if (save && recorded)
      doc->setSkipOneChangeCountIncrement();
  }
  editingGraphic_.reset();
  ending_ = false;
}

void PVTextTool::clearOverlay()
{
  if (!overlayView_)
    return;
  clearOverlayView(overlayView_);
  // Flipping lasts only as long as the edit; whatever draws on the overlay next finds it
  // unflipped.
  overlayView_->setIsFlipped(false);
}

// --- The outcome ------------------------------------------------------------------------------------------

bool PVTextTool::outputGlyphs()
{
  PVCanvasDocument* doc = document();
  // The result tells the caller whether a step was recorded, which decides about skipping a count
  // on save. An unchanged new text leaves nothing behind, while an unchanged existing one may
  // still have a new blend mode or alpha.
  const bool changed = doc && doc->pvChangeCount() > savedDocChangeCount_;
  const std::size_t glyphs = textView_->layoutManager().numberOfGlyphs();
  if (!changed)
    return editingGraphic_ && restoreUnchangedObject();
  // All characters are gone: an existing object is deleted, and a new text is dropped without a
  // step.
  if (glyphs == 0) {
    if (!editingGraphic_)
      return false;
    deleteEditedObject();
    return true;
  }
  const std::shared_ptr<PVTextGroupGraphic> text = makeTextObject();
  if (!text || !undoer_)
    return false;
  // Characters of which no glyph could be drawn (no face makes them at their
  // size) would give an object that nothing shows and no click finds: the
  // edited object stays as it was rather than vanish, and a new text is not
  // made. Only line ends and blanks left over count as deleted text.
  if (text->graphics().empty()) {
    if (hasPrintableCharacters(textView_->textStorage().attributedString()))
      return editingGraphic_ && restoreUnchangedObject();
    if (!editingGraphic_)
      return false;
    deleteEditedObject();
    return true;
  }
  replaceEditedObject(text);
  return true;
}

std::shared_ptr<PVTextGroupGraphic> PVTextTool::makeTextObject() const
{
  if (!toolContext_)
    return nullptr;
  const platform::LayoutManager& layout = textView_->layoutManager();
  const platform::AttributedString& string = textView_->textStorage().attributedString();
  // A new text has no transform yet and uses the identity; an edited one keeps its own, so it
  // stays turned and scaled as before.
  const AffineTransform x = editingGraphic_ ? editingGraphic_->xform() : AffineTransform();
  const Point itp = textView_->initialTextPoint();
  auto text = PVTextGroupGraphic::make(string, x, textView_->initialMouseDownInSuperview(), itp,
                                       textView_->textAlignment(), textView_->lineBboxArray().value_or(std::vector<platform::Rect>{}));
  text->setBlendMode(toolContext_->blendMode());
  text->setAlpha(toolContext_->alpha());

  // The text view's point p lands at X(p + itp): the object's transform
  // applies to the text placed at its first line's origin.
  AffineTransform placement = AffineTransform::translation(itp.x, itp.y);
  // The order matters: with itp (100, 200) and a scaling by 2, the point (10, -12) first moves to
  // (110, 188) and then lands at (220, 376). Scaling first would give (120, 176).
  placement.appendTransform(x);

  const std::size_t glyphs = layout.numberOfGlyphs();
  for (std::size_t g = 0; g < glyphs; ++g) {
    // Null glyphs draw nothing, so the object can hold fewer graphics than the layout has glyphs.
    if (layout.isNullGlyph(g))
      continue;
    // Glyph and character indexes can differ. If one glyph draws "fi" at characters 4 and 5, k is
    // 4, and the attributes of the "f" paint the whole ligature.
    const std::size_t k = layout.characterRangeForGlyphRange({g, 1}).location;
    const platform::TextAttributes& characters = string.attributesAt(k);
    // The font the layout took the glyph from (a fallback where the text's
    // font lacks the character), as reading the object back does.
    const std::optional<platform::Font> font = layout.fontForGlyphAtIndex(g);
    BezierPath outline;
    outline.moveTo(glyphStartPoint(layout, g));
    if (font)
      platform::appendBezierPathWithGlyph(outline, layout.glyphAtIndex(g), *font);
    outline.transformUsing(placement);
    // The size comes from the character's own font even when a fallback font drew the glyph, as
    // the stroke width attribute is relative to it. The fallback's size and then the default serve
    // when no font is set.
    const double pointSize = characters.font   ? characters.font->pointSize()
                             : font            ? font->pointSize()
                                               : platform::Font::kDefaultFontSize;
    text->addGraphic(glyphGraphic(std::move(outline), characters, pointSize, *toolContext_));
  }
  return text;
}

void PVTextTool::replaceEditedObject(const std::shared_ptr<PVTextGroupGraphic>& text)
{
  auto area = PVDamageArea::damageArea();
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  undoer_->setActionName(platform::localized(kEditTextObject));
  const std::shared_ptr<PVTextGroupGraphic> old = editingGraphic_;
  PVGraphicOwner* holder = old ? old->owner() : nullptr;
  if (old && holder) {
    // Read before the old object is deleted, so that the new one takes its place in the stacking
    // order.
    const std::int64_t position = holder->positionOfGraphic(*old);
    // The new object starts without clips, so the old ones are carried over or the text would show
    // uncut.
    if (old->hasClips())
      for (const BezierPath& clip : *old->clips())
        text->addClip(clip);
    // Shown again before it is deleted, so that an undo brings back a visible object and not a
    // hidden one.
    old->setVisible(true);
    old->deleteMe();
    undoer_->recordUndo(PVUndoer::operation(old, &PVGraphic::undeleteMe),
                        PVUndoer::operation(old, &PVGraphic::deleteMe));
    holder->insertGraphic(text, position);
    area->addDamageRect(old->totalBbox());
  } else {
    // A new text, or an edited one that no longer has an owner, has no place to take over and goes
    // through the tool's owner.
    owner_->acceptNewGraphic(text);
  }
  // Pairs with the step for the old object in the same group: one undo removes the new text and
  // brings the old one back, and a redo does the reverse.
  undoer_->recordUndo(PVUndoer::operation(text, &PVGraphic::deleteMe),
                      PVUndoer::operation(text, &PVGraphic::undeleteMe));
  // The area now covers the old and the new box, since they can differ and both need repainting.
  area->addDamageRect(text->totalBbox());
  undoer_->endUndoGroupingWithRedoDamageArea(area);
  if (changeNotificationObject_)
    postNewGraphic(changeNotificationObject_, text, area);
}

void PVTextTool::deleteEditedObject()
{
  const std::shared_ptr<PVTextGroupGraphic> old = editingGraphic_;
  // Without an undoer the deletion could not be undone, so the object is shown again instead.
  if (!undoer_) {
    old->setVisible(true);
    return;
  }
  auto area = PVDamageArea::damageArea();
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  old->setVisible(true);
  area->addDamageRect(old->totalBbox());
  old->deleteMe();
  undoer_->setActionName(platform::localized(kEditTextObject));
  undoer_->recordUndo(PVUndoer::operation(old, &PVGraphic::undeleteMe),
                      PVUndoer::operation(old, &PVGraphic::deleteMe));
  undoer_->endUndoGroupingWithRedoDamageArea(area);
}

bool PVTextTool::restoreUnchangedObject()
{
  const std::shared_ptr<PVTextGroupGraphic> old = editingGraphic_;
  old->setVisible(true);
  auto area = PVDamageArea::damageArea();
  area->addDamageRect(old->totalBbox());
  // Without a tool context the saved values stand in, the comparison below finds no difference,
  // and no step is made.
  const std::int32_t blendMode = toolContext_ ? toolContext_->blendMode() : savedBlendMode_;
  const double alpha = toolContext_ ? toolContext_->alpha() : savedAlpha_;
  // The characters are the same, but blend mode or alpha may have been changed in the context
  // during the edit. With a saved alpha of 1 and 0.5 now, one step is recorded that undoes to 1
  // and redoes to 0.5.
  const bool recorded = undoer_ && (blendMode != savedBlendMode_ || alpha != savedAlpha_);
  if (recorded) {
    old->setBlendMode(blendMode);
    old->setAlpha(alpha);
    undoer_->beginUndoGroupingWithUndoDamageArea(area);
    undoer_->setActionName(platform::localized(kEditTextObject));
    undoer_->recordUndo(PVUndoer::operation(old, &PVGraphic::setBlendMode, savedBlendMode_),
                        PVUndoer::operation(old, &PVGraphic::setBlendMode, blendMode));
    undoer_->recordUndo(PVUndoer::operation(old, &PVGraphic::setAlpha, savedAlpha_),
                        PVUndoer::operation(old, &PVGraphic::setAlpha, alpha));
    undoer_->endUndoGroupingWithRedoDamageArea(area);
  }
  // Needed even when nothing was recorded, because the object was hidden and has to be drawn
  // again.
  if (PVGraphicView* view = canvas())
    view->repairDamage(*area, 0);
  return recorded;
}
