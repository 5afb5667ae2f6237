/*
 * Edits, selects and draws attributed text held in a TextStorage and measured by a LayoutManager,
 * both reached through the container. Typing, deleting and pasting end in edit(), which records
 * undo, replaces the characters and moves the caret; attribute commands go through
 * changeEachCharacter() instead. Selection changes pass through selectRange(), which snaps them to
 * whole graphemes, refreshes the typing attributes and notifies. anchor_ is the end of the
 * selection that stays put while the other is extended, and goalX_ is the column that vertical
 * moves aim for. Undo works with copies of the whole text, taken before a change.
 */
#include "platform/gui/controls/widgets/TextView.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/menus/ContextMenu.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/UndoManager.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <QInputMethodEvent>
#include <QString>
#include <QTextBoundaryFinder>
#include <Qt>

#include <algorithm>
#include <cassert>
#include <utility>

namespace platform::gui {

TextViewDelegate::~TextViewDelegate() = default;
void TextViewDelegate::textViewDidChangeSelection(TextView&) {}
void TextViewDelegate::textViewDidChangeTypingAttributes(TextView&) {}

TextView::TextView(const Rect& frame, TextContainer& container) : View(frame), container_(container)
{
  // Later calls dereference the layout manager and the storage without checking, so both have to
  // be attached before the view is built.
  assert(container.layoutManager() && container.layoutManager()->textStorage());
  setAttribute(Qt::WA_InputMethodEnabled);
}

// Undo actions made by registerRestore() check alive_ and do nothing once it is false. The blink
// timer's callback captures this view, so it must be cancelled before the view goes.
TextView::~TextView()
{
  *alive_ = false;
  stopBlinking();
}

LayoutManager& TextView::layoutManager() const { return *container_.layoutManager(); }

TextStorage& TextView::textStorage() const { return *layoutManager().textStorage(); }

// --- Selection ---------------------------------------------------------------------------

TextRange TextView::wholeGraphemes(TextRange range) const
{
  const std::size_t length = textStorage().attributedString().length();
  std::size_t start = std::min(range.location, length);
  std::size_t end = std::clamp(range.end(), start, length);
  const LayoutManager& layout = layoutManager();
  if (start < length && layout.previousInsertionIndex(layout.nextInsertionIndex(start)) != start)
    start = layout.previousInsertionIndex(start);
  if (range.length == 0)
    return {start, 0};
  if (end < length && layout.previousInsertionIndex(layout.nextInsertionIndex(end)) != end)
    end = layout.nextInsertionIndex(end);
  return {start, end - start};
}

void TextView::selectRange(TextRange range, SelectionAffinity affinity, bool stillSelecting)
{
  const TextRange whole = wholeGraphemes(range);
  // A selection made by the mouse changes while the button is down and is
  // told of once, when it is released, even where the release leaves it
  // where the click put it.
  unsettledSelectionChange_ |= whole != selection_;
  selection_ = whole;
  affinity_ = affinity;
  // Moving the caret ends a run of typing, so what is typed afterwards becomes a new undo step.
  // edit() sets editing_ to keep its own caret move from ending the run.
  if (!editing_)
    breakUndoCoalescing();
  // While the mouse is still selecting, the range is shown but the typing attributes and the
  // notices wait for the final call.
  if (stillSelecting)
    return;
  const bool changed = std::exchange(unsettledSelectionChange_, false);
  const AttributedString& text = textStorage().attributedString();
  if (text.length() > 0) {
    // The character before the caret, or the first one selected.
    const std::size_t index = selection_.length > 0 || selection_.location == 0 ? selection_.location
                                                                               : selection_.location - 1;
    // A caret at 5 takes the attributes of character 4, so typing goes on in the style before it;
    // a caret at 0 takes those of character 0. In an empty text the typing attributes stay as they
    // are.
    setTypingAttributes(text.attributesAt(std::min(index, text.length() - 1)));
  }
  if (!changed)
    return;
  if (delegate_)
    delegate_->textViewDidChangeSelection(*this);
  // After the typing attributes: observers read the caret's attributes.
  NotificationCenter::defaultCenter().post(TextViewDidChangeSelectionNotification, static_cast<const TextView*>(this));
}

// The way to change the selection with its display: the whole view is repainted, and the caret is
// lit again at its new place or put out if characters are now selected.
void TextView::setSelectedRange(TextRange range, SelectionAffinity affinity, bool stillSelecting)
{
  selectRange(range, affinity, stillSelecting);
  setNeedsDisplay(true);
  updateInsertionPointStateAndRestartTimer(true);
}

void TextView::selectAll()
{
  // The anchor is at the start, so a following Shift-arrow moves the far end of the selection.
  anchor_ = 0;
  setSelectedRange({0, textStorage().attributedString().length()});
}

void TextView::setTypingAttributes(const TextAttributes& attributes)
{
  typingAttributes_ = attributes;
  // An empty last line is set in what would be typed there.
  layoutManager().setExtraLineAttributes(attributes);
  if (delegate_)
    delegate_->textViewDidChangeTypingAttributes(*this);
}

// --- Editing ----------------------------------------------------------------------------------

void TextView::insertText(std::string_view utf8)
{
  if (!editable_ || utf8.empty())
    return;
  // The text replaces the selection, or goes in at the caret when nothing is selected.
  edit(selection_, AttributedString(utf8, typingAttributes_), EditRun::Typing, localized("Typing"));
}

void TextView::deleteBackward()
{
  if (!editable_)
    return;
  TextRange range = selection_;
  if (range.length == 0) {
    // The layout manager gives the previous stop, so a character of several UTF-16 units is
    // deleted as a whole. If there is nothing to delete, the range stays empty and no undo step is
    // recorded.
    const std::size_t before = layoutManager().previousInsertionIndex(range.location);
    range = {before, range.location - before};
  }
  if (range.length > 0)
    edit(range, AttributedString(), EditRun::Deleting, localized("Typing"));
}

void TextView::deleteForward()
{
  if (!editable_)
    return;
  TextRange range = selection_;
  if (range.length == 0)
    range.length = layoutManager().nextInsertionIndex(range.location) - range.location;
  if (range.length > 0)
    edit(range, AttributedString(), EditRun::Deleting, localized("Typing"));
}

// For changes that stand on their own, such as Cut and Paste: the typing run is ended first and
// EditRun::None is passed, so the change is undone by itself. The range may come from outside,
// hence the snapping to graphemes.
void TextView::replaceRange(TextRange range, const AttributedString& replacement, const std::string& actionName)
{
  if (!editable_)
    return;
  breakUndoCoalescing();
  edit(wholeGraphemes(range), replacement, EditRun::None, actionName);
}

// The one path by which typing, deleting and replacing change the characters. Typing "a", "b" and
// "c" in a row records the text once, before the "a"; a deletion after that is a different run and
// records it again.
void TextView::edit(TextRange range, const AttributedString& replacement, EditRun run,
                    const std::string& actionName)
{
  // A run of typing (or deleting) is undone at once: only its first change
  // records the text as it was.
  if (run == EditRun::None || run != run_)
    registerRestore(textStorage().attributedString(), selection_, actionName);
  textStorage().replaceCharacters(range, replacement);
  const TextRange inserted{range.location, replacement.length()};
  // Set around the caret move, so that selectRange() does not take it for a move by the user and
  // break the run.
  editing_ = true;
  // The anchor goes to the new caret and the remembered column is dropped, because both belonged
  // to the old text.
  anchor_ = inserted.end();
  goalX_.reset();
  setSelectedRange({inserted.end(), 0});
  editing_ = false;
  // Stored after the caret has moved, for the next edit to compare with. A replacement stores
  // None, so typing after it starts a new step.
  run_ = run;
  didChangeText(inserted);
}

void TextView::didChangeText(TextRange) {}

// --- Undo --------------------------------------------------------------------------------------

UndoManager* TextView::undoManager() const
{
  Window* w = window();
  return w ? w->undoManager() : nullptr;
}

// Stores the text and selection as they are now, for undo to put back. Nothing is recorded when
// undo is not allowed, there is no manager or its registration is switched off.
void TextView::registerRestore(AttributedString text, TextRange selection, const std::string& actionName)
{
  UndoManager* manager = allowsUndo_ ? undoManager() : nullptr;
  if (!manager || !manager->isUndoRegistrationEnabled())
    return;
  // The action owns its copy of the text. If "ab" was recorded and the text is now "abc", running
  // it first records "abc" for the opposite direction and then puts "ab" back. Recording after the
  // restore would store the wrong text.
  manager->registerUndo(this, [this, alive = alive_, text = std::move(text), selection, actionName]() {
    if (!*alive)
      return;
    // Undoing records the way back, which redo then takes.
    registerRestore(textStorage().attributedString(), selection_, actionName);
    restore(text, selection);
  });
  // While undoing or redoing, the action name is left to the manager.
  if (!manager->isUndoing() && !manager->isRedoing())
    manager->setActionName(actionName);
}

// Replaces the whole text, then the selection, which refers to the restored text and so has to
// come second. The typing run is ended, so the next typed character records a step of its own.
void TextView::restore(const AttributedString& text, TextRange selection)
{
  textStorage().setAttributedString(text);
  breakUndoCoalescing();
  editing_ = true;
  anchor_ = selection.location;
  setSelectedRange(selection);
  editing_ = false;
  breakUndoCoalescing();
  didChangeText({0, text.length()});
}

// --- Text menu ------------------------------------------------------------------------------

void TextView::changeEachCharacter(const std::function<void(TextAttributes&)>& change, const std::string& actionName)
{
  if (!editable_)
    return;
  if (selection_.length == 0) {
    TextAttributes typing = typingAttributes_;
    change(typing);
    setTypingAttributes(typing);
    return;
  }
  breakUndoCoalescing();
  registerRestore(textStorage().attributedString(), selection_, actionName);
  AttributedString changed = textStorage().attributedString().substring(selection_);
  for (AttributeRun& run : changed.runs()) {
    change(run.attributes);
    changed.setAttributes(run.attributes, run.range);
  }
  // The characters stay the same and only their attributes differ, so selection_ still covers the
  // same text afterwards.
  textStorage().replaceCharacters(selection_, changed);
  breakUndoCoalescing();
  // Called for its side effect: it reads the typing attributes again from the changed text.
  selectRange(selection_, affinity_, false);
  didChangeText(selection_);
  setNeedsDisplay(true);
}

namespace {

// An unset value counts as zero, so a first step from standard kerning gives exactly that step.
void addKern(TextAttributes& a, double points) { a.kern = a.kern.value_or(0) + points; }

void addRise(TextAttributes& a, double points) { a.baselineOffset = a.baselineOffset.value_or(0) + points; }

// The level is counted up and down from the present one: from unset, superscript gives 1 and a
// following subscript gives 0. Repeated use stops at the limit in either direction.
void addScriptLevel(TextAttributes& a, int levels)
{
  a.superscript = std::clamp(a.superscript.value_or(0) + levels, -kMaxScriptLevel, kMaxScriptLevel);
}

}  // namespace

void TextView::tightenKerning()
{
  changeEachCharacter([](TextAttributes& a) { addKern(a, -kKerningStep); }, localized("Tighten Kerning"));
}

void TextView::loosenKerning()
{
  changeEachCharacter([](TextAttributes& a) { addKern(a, kKerningStep); }, localized("Loosen Kerning"));
}

// Stores an explicit 0, which differs from useStandardKerning(), where the attribute is removed.
void TextView::turnOffKerning()
{
  changeEachCharacter([](TextAttributes& a) { a.kern = 0; }, localized("Turn Off Kerning"));
}

void TextView::useStandardKerning()
{
  changeEachCharacter([](TextAttributes& a) { a.kern.reset(); }, localized("Use Standard Kerning"));
}

void TextView::lowerBaseline()
{
  changeEachCharacter([](TextAttributes& a) { addRise(a, -kBaselineStep); }, localized("Lower Baseline"));
}

void TextView::raiseBaseline()
{
  changeEachCharacter([](TextAttributes& a) { addRise(a, kBaselineStep); }, localized("Raise Baseline"));
}

// Removes the script level and the baseline shift together, so it also undoes what Raise Baseline
// and Lower Baseline did.
void TextView::unscript()
{
  changeEachCharacter(
      [](TextAttributes& a) {
        a.superscript.reset();
        a.baselineOffset.reset();
      },
      localized("Unscript"));
}

void TextView::superscript()
{
  changeEachCharacter([](TextAttributes& a) { addScriptLevel(a, 1); }, localized("Superscript"));
}

void TextView::subscript()
{
  changeEachCharacter([](TextAttributes& a) { addScriptLevel(a, -1); }, localized("Subscript"));
}

void TextView::useAllLigatures()
{
  changeEachCharacter([](TextAttributes& a) { a.ligature = 2; }, localized("Use All Ligatures"));
}

void TextView::useStandardLigatures()
{
  changeEachCharacter([](TextAttributes& a) { a.ligature.reset(); }, localized("Use Standard Ligatures"));
}

void TextView::turnOffLigatures()
{
  changeEachCharacter([](TextAttributes& a) { a.ligature = 0; }, localized("Turn Off Ligatures"));
}

// --- Clipboard ---------------------------------------------------------------------------------

void TextView::copy()
{
  if (selection_.length == 0)
    return;
  const AttributedString selected = textStorage().attributedString().substring(selection_);
  Pasteboard& pasteboard = Pasteboard::general();
  pasteboard.declareTypes({kRichTextPboardType, kStringPboardType});
  pasteboard.setData(selected.archiveData(), kRichTextPboardType);
  pasteboard.setString(selected.string(), kStringPboardType);
}

void TextView::cut()
{
  if (!editable_ || selection_.length == 0)
    return;
  // The copy has to come first, because the replacement removes the selected text.
  copy();
  replaceRange(selection_, AttributedString(), localized("Cut"));
}

// Prefers rich text, which brings its own attributes. Plain text takes the typing attributes, as
// if it had been typed. An empty result leaves the selection alone rather than deleting it.
void TextView::paste()
{
  if (!editable_)
    return;
  const Pasteboard& pasteboard = Pasteboard::general();
  // Rich text from another program may be malformed: then the plain text.
  std::optional<AttributedString> text;
  if (std::optional<PlistData> rich = pasteboard.dataForType(kRichTextPboardType))
    text = AttributedString::fromArchiveData(*rich);
  if (!text) {
    std::optional<std::string> plain = pasteboard.stringForType(kStringPboardType);
    if (!plain)
      return;
    text = AttributedString(*plain, typingAttributes_);
  }
  if (text->length() > 0)
    replaceRange(selection_, *text, localized("Paste"));
}

bool TextView::validateMenuItem(const MenuItem& item)
{
  // Cut and Copy act on the selected characters only.
  const std::string& action = item.action();
  if (action == "cut:")
    return editable_ && selection_.length > 0;
  if (action == "copy:")
    return selection_.length > 0;
  if (action == "paste:")
    return editable_;
  return View::validateMenuItem(item);
}

// Builds the menu for a right click or a Control-click and returns nothing for other events, by
// which showContextMenu() knows to let the click select text. The action names must match the keys
// in actionTable().
std::unique_ptr<Menu> TextView::menuForEvent(const Event& e)
{
  const bool asksForMenu = e.type == EventType::RightMouseDown ||
                           (e.type == EventType::LeftMouseDown && e.hasModifier(ControlKeyMask));
  if (!asksForMenu)
    return nullptr;
  auto menu = std::make_unique<Menu>();
  const auto add = [&](const char* title, const char* action) { menu->addItem(localized(title), action); };
  add("Cut", "cut:");
  add("Copy", "copy:");
  add("Paste", "paste:");
  add("Select All", "selectAll:");
  menu->addItem(MenuItem::separatorItem());
  add("Tighten Kerning", "tightenKerning:");
  add("Loosen Kerning", "loosenKerning:");
  add("Use Standard Kerning", "useStandardKerning:");
  add("Turn Off Kerning", "turnOffKerning:");
  add("Raise Baseline", "raiseBaseline:");
  add("Lower Baseline", "lowerBaseline:");
  add("Superscript", "superscript:");
  add("Subscript", "subscript:");
  add("Unscript", "unscript:");
  add("Use Standard Ligatures", "useStandardLigatures:");
  add("Use All Ligatures", "useAllLigatures:");
  add("Turn Off Ligatures", "turnOffLigatures:");
  return menu;
}

// Maps action names to methods, with the table of View behind it. It is static, so it is built at
// the first call and shared by all text views; for that reason the entries hold member pointers
// and get their view as an argument.
const ActionTable& TextView::actionTable() const
{
  const auto call = [](void (TextView::*method)()) -> ActionTable::Method {
    return [method](Responder& self, ActionSender*) { (static_cast<TextView&>(self).*method)(); };
  };
  static const ActionTable table(&View::actionTable(),
                                 {
                                     {"cut:", call(&TextView::cut)},
                                     {"copy:", call(&TextView::copy)},
                                     {"paste:", call(&TextView::paste)},
                                     {"selectAll:", call(&TextView::selectAll)},
                                     {"tightenKerning:", call(&TextView::tightenKerning)},
                                     {"loosenKerning:", call(&TextView::loosenKerning)},
                                     {"turnOffKerning:", call(&TextView::turnOffKerning)},
                                     {"useStandardKerning:", call(&TextView::useStandardKerning)},
                                     {"lowerBaseline:", call(&TextView::lowerBaseline)},
                                     {"raiseBaseline:", call(&TextView::raiseBaseline)},
                                     {"unscript:", call(&TextView::unscript)},
                                     {"superscript:", call(&TextView::superscript)},
                                     {"subscript:", call(&TextView::subscript)},
                                     {"useAllLigatures:", call(&TextView::useAllLigatures)},
                                     {"useStandardLigatures:", call(&TextView::useStandardLigatures)},
                                     {"turnOffLigatures:", call(&TextView::turnOffLigatures)},
                                 });
  return table;
}

// --- Input methods --------------------------------------------------------------------------

bool TextView::acceptsInputMethod() const { return editable_ && isFirstResponder_; }

// The composition is kept apart from the storage and is merely drawn at the caret, so it makes no
// edit and no undo step until it is committed.
void TextView::setMarkedText(const std::string& utf8)
{
  if (utf8 == markedText_)
    return;
  markedText_ = utf8;
  setNeedsDisplay(true);
}

// Handles a commit and a new composition in one event. insertText() ignores an empty commit
// string, so an event that just updates the composition leaves the text untouched.
void TextView::inputMethodEvent(QInputMethodEvent* event)
{
  if (!acceptsInputMethod()) {
    event->ignore();
    return;
  }
  // One event, as a key is: what it types is an undo step of its own.
  EventScope scope;
  // The composition ends before what it composed is typed.
  setMarkedText({});
  insertText(event->commitString().toStdString());
  setMarkedText(event->preeditString().toStdString());
  event->accept();
}

// Gives the caret in window coordinates, or nothing while characters are selected.
std::optional<Rect> TextView::inputMethodCaretRect() const
{
  const std::optional<Rect> caret = insertionPointRect();
  if (!caret)
    return std::nullopt;
  return convertRectToView(*caret, nullptr);
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
  switch (query) {
  case Qt::ImEnabled:
    return acceptsInputMethod();
  case Qt::ImCursorRectangle: {
    const Window* w = window();
    const std::optional<Rect> caret = inputMethodCaretRect();
    if (!w || !w->surface() || !caret)
      return QRectF();
    // Window coordinates run up from the content's bottom; Qt's down from
    // this widget's top.
    const QPointF topLeft = mapFrom(w->surface(), QPointF(caret->minX(), w->contentHeight() - caret->maxY()));
    // With a content height of 600 and a caret whose upper edge is at 580, the top lies 20 below
    // the top of the surface, and mapFrom() turns that into this widget's coordinates. The width
    // is at least 1, so the rectangle is not empty.
    return QRectF(topLeft, QSizeF(std::max(caret->width(), 1.0), caret->height()));
  }
  default:
    return View::inputMethodQuery(query);
  }
}

// Draws the composition at the caret over the existing text, which does not move aside for it.
void TextView::drawMarkedText() const
{
  GraphicsContext* context = GraphicsContext::current();
  const std::optional<Rect> caret = insertionPointRect();
  if (markedText_.empty() || !context || !caret)
    return;
  // Laid out on its own, in what it would be typed in.
  TextStorage storage{AttributedString(markedText_, typingAttributes_)};
  LayoutManager& layout = storage.addLayoutManager(std::make_unique<LayoutManager>());
  // The container is so large that the composition stays on one line in practice, and without
  // padding its first glyph starts exactly at the caret.
  layout.addTextContainer(std::make_unique<TextContainer>(Size{1e7, 1e7}))
      .setLineFragmentPadding(0);
  if (layout.lineFragments().empty())
    return;
  // Its line's top on the caret's: in the typing font, the baselines meet.
  const LineFragment& line = layout.lineFragments().front();
  const Point origin{caret->minX(), caret->minY()};
  layout.drawGlyphsForGlyphRange({0, layout.numberOfGlyphs()}, origin, *context);
  context->setFillColor(insertionPointColor_);
  // The underline that marks a composition, one unit below the baseline: with the caret's top at
  // 40 and a baseline offset of 12 it is drawn at 53.
  context->fillRect(Rect(origin.x, origin.y + line.baselineOffset + 1, line.usedRect.width(), 1));
}

// --- Caret motion --------------------------------------------------------------------------------

std::size_t TextView::movingEnd() const
{
  return anchor_ == selection_.location ? selection_.end() : selection_.location;
}

// Without extending, the anchor follows the caret. When extending, the anchor stays and the range
// is put in order: anchor 5 and index 2 give start 2 and length 3, and movingEnd() then answers 2.
// goalX_ is left to the callers, since vertical moves must keep it.
void TextView::moveTo(std::size_t index, bool extend)
{
  if (!extend) {
    anchor_ = index;
    setSelectedRange({index, 0});
    return;
  }
  const std::size_t from = std::min(anchor_, index);
  setSelectedRange({from, std::max(anchor_, index) - from});
}

void TextView::moveLeft(bool extend)
{
  // A sideways move gives up the column that earlier vertical moves aimed for.
  goalX_.reset();
  // With characters selected, a plain arrow collapses the selection to its left edge without
  // moving further.
  if (!extend && selection_.length > 0)
    return moveTo(selection_.location, false);
  moveTo(layoutManager().previousInsertionIndex(extend ? movingEnd() : selection_.location), extend);
}

void TextView::moveRight(bool extend)
{
  goalX_.reset();
  if (!extend && selection_.length > 0)
    return moveTo(selection_.end(), false);
  moveTo(layoutManager().nextInsertionIndex(extend ? movingEnd() : selection_.location), extend);
}

// Finds the index one line up or down by asking the layout for a point just beyond the caret's
// line. For a caret from 20 to 34 it probes y 34.5 going down and 19.5 going up.
std::size_t TextView::verticalNeighbour(bool down)
{
  const std::size_t from = movingEnd();
  const std::vector<Rect> carets = layoutManager().rectArrayForCharacterRange({from, 0});
  if (carets.empty())
    return from;
  const Rect caret = carets.front();
  // Set by the first of several vertical moves, so that passing through a short line does not lose
  // the original column.
  if (!goalX_)
    goalX_ = caret.origin.x;
  const double y = down ? caret.maxY() + 0.5 : caret.minY() - 0.5;
  // Past the first or last line the caret goes to the text's end.
  if (!down && y < 0)
    return 0;
  const std::size_t index = layoutManager().characterIndexForInsertionAtPoint({*goalX_, y});
  // On the last line the probe lands on the same line again. The landed caret is then not below
  // the old one, and the end of the text is returned.
  const std::vector<Rect> landed = layoutManager().rectArrayForCharacterRange({index, 0});
  if (down && !landed.empty() && landed.front().minY() <= caret.minY())
    return textStorage().attributedString().length();
  return index;
}

// Vertical moves keep the column the first of them left.
void TextView::moveUp(bool extend) { moveTo(verticalNeighbour(false), extend); }

void TextView::moveDown(bool extend) { moveTo(verticalNeighbour(true), extend); }

// Asks for the insertion index far to the left or right at the height of the caret's line, which
// gives that line's first or last stop as laid out, wrapped lines included.
std::size_t TextView::lineEdge(bool end) const
{
  const std::size_t from = movingEnd();
  const std::vector<Rect> carets = layoutManager().rectArrayForCharacterRange({from, 0});
  if (carets.empty())
    return from;
  // Far beyond any line, yet near enough that distances to it still differ.
  const double far = 1e12;
  return layoutManager().characterIndexForInsertionAtPoint({end ? far : -far, carets.front().midY()});
}

void TextView::moveToBeginningOfLine(bool extend)
{
  goalX_.reset();
  moveTo(lineEdge(false), extend);
}

void TextView::moveToEndOfLine(bool extend)
{
  goalX_.reset();
  moveTo(lineEdge(true), extend);
}

// --- Drawing ------------------------------------------------------------------------------------

void TextView::drawRect(const Rect&)
{
  GraphicsContext* context = GraphicsContext::current();
  if (!context)
    return;
  if (selection_.length > 0) {
    context->setFillColor(selectionColor_);
    for (const Rect& r : layoutManager().rectArrayForCharacterRange(selection_))
      context->fillRect(r);
  }
  const LayoutManager& layout = layoutManager();
  layout.drawGlyphsForGlyphRange({0, layout.numberOfGlyphs()}, {0, 0}, *context);
  drawMarkedText();
  if (insertionPointOn_) {
    if (const std::optional<Rect> caret = insertionPointRect()) {
      context->setFillColor(insertionPointColor_);
      context->fillRect(Rect(caret->origin.x, caret->origin.y, 1, caret->height()));
    }
  }
}

// --- Insertion point ------------------------------------------------------------------------------

std::optional<Rect> TextView::insertionPointRect() const
{
  if (selection_.length > 0)
    return std::nullopt;
  const std::vector<Rect> rects = layoutManager().rectArrayForCharacterRange(selection_);
  if (rects.empty())
    return std::nullopt;
  return rects.front();
}

// Turning the caret on draws it straight to the window and flushes it. Turning it off marks the
// area for repainting, since drawRect() has to bring back what lies beneath. Callers therefore
// clear insertionPointOn_ first, or the repaint would draw the caret again.
void TextView::drawInsertionPointInRect(const Rect& rect, const Color& color, bool turnedOn)
{
  const Rect caret(rect.origin.x, rect.origin.y, std::max(rect.width(), 1.0), rect.height());
  if (!turnedOn) {
    setNeedsDisplayInRect(caret);
    return;
  }
  if (!lockFocus())
    return;
  GraphicsContext* context = GraphicsContext::current();
  context->setFillColor(color);
  context->fillRect(caret);
  unlockFocus();
  if (Window* w = window())
    w->flushWindow();
}

// Clearing the timer matters as well as cancelling it, because a set timer is taken to mean that
// the caret is blinking.
void TextView::stopBlinking()
{
  if (blinkTimer_)
    RunLoop::main().cancel(blinkTimer_);
  blinkTimer_ = {};
}

// Brings the caret in line with focus, editability and selection. With restart it is lit at once
// and a full interval begins, so it stays visible while the user types or moves. Without restart a
// caret that is already blinking is left alone.
void TextView::updateInsertionPointStateAndRestartTimer(bool restart)
{
  const std::optional<Rect> caret = isFirstResponder_ && editable_ ? insertionPointRect() : std::nullopt;
  if (!caret) {
    stopBlinking();
    if (insertionPointOn_) {
      insertionPointOn_ = false;
      // On loss of focus the caret still has a place to be erased from. When characters have been
      // selected there is none, and the repaint asked for in setSelectedRange() removes it.
      if (const std::optional<Rect> shown = insertionPointRect())
        drawInsertionPointInRect(*shown, insertionPointColor_, false);
    }
    return;
  }
  if (!restart && blinkTimer_)
    return;
  stopBlinking();
  insertionPointOn_ = true;
  drawInsertionPointInRect(*caret, insertionPointColor_, true);
  blinkTimer_ = RunLoop::main().scheduleRepeatingTimer(kInsertionPointBlinkInterval,
                                                       [this] { blinkInsertionPoint(); }, this);
}

void TextView::blinkInsertionPoint()
{
  const std::optional<Rect> caret = insertionPointRect();
  if (!caret)
    return;
  insertionPointOn_ = !insertionPointOn_;
  drawInsertionPointInRect(*caret, insertionPointColor_, insertionPointOn_);
}

bool TextView::becomeFirstResponder()
{
  // The flag is set before the update, which reads it to decide whether a caret is due.
  isFirstResponder_ = true;
  updateInsertionPointStateAndRestartTimer(true);
  return true;
}

bool TextView::resignFirstResponder()
{
  isFirstResponder_ = false;
  updateInsertionPointStateAndRestartTimer(false);
  return true;
}

// --- Mouse -------------------------------------------------------------------------------------------

std::size_t TextView::indexAtEvent(const Event& e) const
{
  return layoutManager().characterIndexForInsertionAtPoint(convertPointFromView(e.locationInWindow(), nullptr));
}

// In "hello world", index 7 is inside a word, so the search steps back to 6 and on to 11, giving
// start 6 and length 5. Index 5 ends a word without starting one and yields "hello".
TextRange TextView::wordRangeAt(std::size_t index) const
{
  const std::u16string& text = textStorage().attributedString().utf16();
  if (text.empty())
    return {0, 0};
  const QString string = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, string);
  // The word under the click: the one that starts at or before it.
  words.setPosition(static_cast<qsizetype>(std::min(index, text.size())));
  qsizetype start = words.isAtBoundary() && words.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)
                        ? words.position()
                        : words.toPreviousBoundary();
  // The finder returns -1 when it runs off the text; the edge of the text is used then, here and
  // for the end.
  if (start < 0)
    start = 0;
  words.setPosition(start);
  qsizetype end = words.toNextBoundary();
  if (end < 0)
    end = static_cast<qsizetype>(text.size());
  return {std::size_t(start), std::size_t(end - start)};
}

// Returns false if the event asks for no menu or there is no window, and the caller then handles
// the click itself.
bool TextView::showContextMenu(const Event& e)
{
  std::unique_ptr<Menu> menu = menuForEvent(e);
  Window* w = e.window ? e.window : window();
  if (!menu || !w)
    return false;
  w->makeFirstResponder(this);
  // Kept in a member because track() asks later whether the menu is still open.
  contextMenu_ = std::move(menu);
  const Point onScreen = w->convertBaseToScreen(e.locationInWindow());
  popUpContextMenu(*contextMenu_, DisplayScreen::pointToQt(onScreen).toPoint());
  return true;
}

void TextView::rightMouseDown(Event& e)
{
  if (!showContextMenu(e))
    View::rightMouseDown(e);
}

void TextView::mouseDown(Event& e)
{
  if (showContextMenu(e))
    return;
  if (Window* w = window())
    w->makeFirstResponder(this);
  const std::size_t index = indexAtEvent(e);
  goalX_.reset();
  // A double click, or more, selects by words until the next press.
  trackingWords_ = e.clickCount >= 2;
  // With Shift the anchor is kept, so the selection reaches from there to the click. Otherwise the
  // clicked word or position becomes the origin, which stays selected while the mouse is dragged.
  if (e.hasModifier(ShiftKeyMask)) {
    // Extends from the end that stays.
    trackingOrigin_ = {anchor_, 0};
  } else {
    trackingOrigin_ = trackingWords_ ? wordRangeAt(index) : TextRange{index, 0};
    anchor_ = trackingOrigin_.location;
  }
  track(e);
}

void TextView::mouseDragged(Event& e) { track(e); }

void TextView::mouseUp(Event& e) { track(e); }

// Selects from the origin to the pointer, covering both. With "world" of "hello world" as the
// origin (6 to 11) and the pointer over "hello", the result runs from 0 to 11 and the anchor is
// put at 11, so a later Shift-move shifts the left end.
void TextView::track(const Event& e)
{
  // The release of the Control-click that opened the menu tracks nothing.
  if (contextMenu_ && contextMenu_->isOpen())
    return;
  const std::size_t index = indexAtEvent(e);
  const TextRange reach = trackingWords_ ? wordRangeAt(index) : TextRange{index, 0};
  const std::size_t start = std::min(trackingOrigin_.location, reach.location);
  const std::size_t end = std::max(trackingOrigin_.end(), reach.end());
  anchor_ = reach.location < trackingOrigin_.location ? trackingOrigin_.end() : trackingOrigin_.location;
  // The release is the one call that ends the tracking, and so the one that sends the notices.
  setSelectedRange({start, end - start}, SelectionAffinity::Downstream, e.type != EventType::LeftMouseUp);
}

// --- Keys ------------------------------------------------------------------------------------------------

void TextView::keyDown(Event& e)
{
  if (!editable_ || e.hasModifier(CommandKeyMask) || e.characters.empty()) {
    View::keyDown(e);
    return;
  }
  const bool extend = e.hasModifier(ShiftKeyMask);
  const QString characters = QString::fromStdString(e.characters);
  const char32_t key = characters.toUcs4().value(0);
  switch (key) {
  case LeftArrowFunctionKey:
    return moveLeft(extend);
  case RightArrowFunctionKey:
    return moveRight(extend);
  case UpArrowFunctionKey:
    return moveUp(extend);
  case DownArrowFunctionKey:
    return moveDown(extend);
  case HomeFunctionKey:
    return moveToBeginningOfLine(extend);
  case EndFunctionKey:
    return moveToEndOfLine(extend);
  case DeleteCharacter:
    // Both delete keys arrive as the same character, so the key code tells forward from backward.
    return e.keyCode == Qt::Key_Delete ? deleteForward() : deleteBackward();
  case CarriageReturnCharacter:
  case EnterCharacter:
    return insertNewline();
  case TabCharacter:
    return insertTab();
  default:
    break;
  }
  // Control chords and the keys that type nothing are someone else's.
  if (e.hasModifier(ControlKeyMask) || key < 0x20 || (key >= 0x7F && key < 0xA0) || (key >= 0xF700 && key < 0xF900)) {
    View::keyDown(e);
    return;
  }
  insertText(e.characters);
}

}  // namespace platform::gui
