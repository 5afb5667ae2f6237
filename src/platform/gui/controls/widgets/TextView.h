#pragma once
// An editable view of rich text: the text of a TextStorage as its
// LayoutManager lays it out in one TextContainer, whose origin is the view's
// origin (the view is flipped, as the text system is).
//
// The view keeps a selection with an affinity and typing attributes, the
// attributes typed text takes, which follow the character before the caret
// whenever the selection moves. Carets stand only between graphemes, so
// typing, deleting and moving never split a surrogate pair or a combining
// sequence. Clicks place the caret, drags and Shift-clicks select, double
// clicks select a word; the arrows, Home and End move, Backspace and Delete
// delete, Return types a line end and Tab a tab.
//
// Changes made through the view are undoable on its undo manager when undo
// is allowed: a run of typing (or of deleting) is one step; anything else
// that changes the selection or the text ends the run.
//
// Subclasses draw elsewhere by overriding drawRect() and
// drawInsertionPointInRect(); the blinking calls the latter with the caret's
// rectangle, on and off.

#include "platform/color/Color.h"
#include "platform/gui/menus/Menu.h"
#include "platform/gui/windows/View.h"
#include "platform/runtime/RunLoop.h"
#include "platform/text/AttributedString.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QInputMethodEvent;

namespace platform {
class LayoutManager;
class TextContainer;
class TextStorage;
class UndoManager;
}  // namespace platform

namespace platform::gui {

// Which side of a line break a caret between two lines belongs to.
enum class SelectionAffinity { Upstream, Downstream };

class TextView;

// Posted by a text view, as a `const TextView*`, after its selection
// changed and it took the typing attributes at the new caret.
inline constexpr char TextViewDidChangeSelectionNotification[] = "TextViewDidChangeSelectionNotification";

class TextViewDelegate {
public:
  virtual ~TextViewDelegate();
  virtual void textViewDidChangeSelection(TextView& textView);
  virtual void textViewDidChangeTypingAttributes(TextView& textView);
};

class TextView : public View {
public:
  static constexpr double kInsertionPointBlinkInterval = 0.5;

  // `container` must belong to a layout manager of a storage; the view
  // must not outlive them.
  TextView(const Rect& frame, TextContainer& container);
  ~TextView() override;

  TextContainer& textContainer() const { return container_; }
  LayoutManager& layoutManager() const;
  TextStorage& textStorage() const;
  bool isFlipped() const override { return true; }

  TextViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TextViewDelegate* delegate) { delegate_ = delegate; }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }

  // --- Selection -----------------------------------------------------------------
  TextRange selectedRange() const { return selection_; }
  SelectionAffinity selectionAffinity() const { return affinity_; }
  // Clipped to the text and widened to whole graphemes. Unless still
  // selecting, the typing attributes become those of the text at the
  // selection and the delegate hears of the change.
  virtual void setSelectedRange(TextRange range, SelectionAffinity affinity, bool stillSelecting);
  void setSelectedRange(TextRange range) { setSelectedRange(range, SelectionAffinity::Downstream, false); }
  void selectAll();

  // --- Typing attributes ---------------------------------------------------------------
  const TextAttributes& typingAttributes() const { return typingAttributes_; }
  virtual void setTypingAttributes(const TextAttributes& attributes);

  // --- Editing ---------------------------------------------------------------------------
  // Replaces the selection by `text` in the typing attributes, as typed.
  virtual void insertText(std::string_view utf8);
  void insertNewline() { insertText("\n"); }
  void insertTab() { insertText("\t"); }
  // The selection, else the grapheme before (after) the caret.
  void deleteBackward();
  void deleteForward();
  // Replaces `range` by `replacement` as one undo step named `actionName`
  // and selects the end of the new text.
  void replaceRange(TextRange range, const AttributedString& replacement, const std::string& actionName);

  // --- Text menu -------------------------------------------------------------------------
  // Each changes every selected character by its own attributes, as one undo
  // step; with nothing selected, only the typing attributes. Kerning and the
  // baseline move by 1 pt, scripts by one level.
  static constexpr double kKerningStep = 1;
  static constexpr double kBaselineStep = 1;
  virtual void tightenKerning();
  virtual void loosenKerning();
  virtual void turnOffKerning();
  virtual void useStandardKerning();
  virtual void lowerBaseline();
  virtual void raiseBaseline();
  virtual void unscript();
  virtual void superscript();
  virtual void subscript();
  virtual void useAllLigatures();
  virtual void useStandardLigatures();
  virtual void turnOffLigatures();

  // --- Clipboard -------------------------------------------------------------------------
  // Rich text travels as the attributed-string archive under
  // kRichTextPboardType, with the plain text beside it for other programs.
  // A paste takes the rich text when it reads, else the plain text in the
  // typing attributes.
  static constexpr char kRichTextPboardType[] = "PellmarkRichText";
  virtual void cut();
  void copy();
  virtual void paste();
  // The editor's context menu: the clipboard, Select All and the text
  // menu's kerning, baseline, script and ligature items.
  virtual std::unique_ptr<Menu> menuForEvent(const Event& e);
  // The context menu on screen, or the last one shown; none before.
  Menu* contextMenu() const { return contextMenu_.get(); }
  const ActionTable& actionTable() const override;
  // Cut (while editable) and Copy only with characters selected; Paste
  // while editable.
  bool validateMenuItem(const MenuItem& item) override;

  // --- Input methods ---------------------------------------------------------------------
  // While the view edits as first responder, an input method composes text
  // here: the text being composed (the marked text) is shown underlined at
  // the caret and never enters the storage or the undo history; composed
  // text is inserted as typed.
  virtual bool acceptsInputMethod() const;
  const std::string& markedText() const { return markedText_; }
  virtual void setMarkedText(const std::string& utf8);
  // The caret in window coordinates, where candidate windows open.
  virtual std::optional<Rect> inputMethodCaretRect() const;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // --- Caret motion (`extend` moves one end of the selection only) ---------------------
  void moveLeft(bool extend);
  void moveRight(bool extend);
  void moveUp(bool extend);
  void moveDown(bool extend);
  void moveToBeginningOfLine(bool extend);
  void moveToEndOfLine(bool extend);

  // --- Undo --------------------------------------------------------------------------------
  bool allowsUndo() const { return allowsUndo_; }
  void setAllowsUndo(bool allows) { allowsUndo_ = allows; }
  // The window's, unless a subclass keeps its own.
  virtual UndoManager* undoManager() const;
  // The next change starts an undo step of its own.
  void breakUndoCoalescing() { run_ = EditRun::None; }

  // --- Insertion point -----------------------------------------------------------------------
  const Color& insertionPointColor() const { return insertionPointColor_; }
  void setInsertionPointColor(const Color& color) { insertionPointColor_ = color; }
  // The caret's rectangle (no wider than 0) while the selection is empty.
  std::optional<Rect> insertionPointRect() const;
  // Draws the caret in `rect` (on) or removes it (off).
  virtual void drawInsertionPointInRect(const Rect& rect, const Color& color, bool turnedOn);
  // Shows the caret while the view edits with an empty selection, blinking
  // it every kInsertionPointBlinkInterval; `restart` shows it now and
  // starts the interval again.
  void updateInsertionPointStateAndRestartTimer(bool restart);
  bool isInsertionPointOn() const { return insertionPointOn_; }
  // One blink: what the timer does.
  void blinkInsertionPoint();

  // --- Drawing ------------------------------------------------------------------------------
  // The selection's highlight, the glyphs and the caret, in place.
  void drawRect(const Rect& dirtyRect) override;
  const Color& selectedTextBackgroundColor() const { return selectionColor_; }
  void setSelectedTextBackgroundColor(const Color& color) { selectionColor_ = color; }

  // --- Events ----------------------------------------------------------------------------------
  // A Control-click opens the context menu instead of placing the caret.
  void mouseDown(Event& e) override;
  // Opens the context menu.
  void rightMouseDown(Event& e) override;
  void mouseDragged(Event& e) override;
  void mouseUp(Event& e) override;
  void keyDown(Event& e) override;
  bool acceptsFirstResponder() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool editsText() const override { return editable_; }

protected:
  void inputMethodEvent(QInputMethodEvent* event) override;
  // Draws the marked text at the caret, underlined, into the current
  // context in this view's coordinates.
  void drawMarkedText() const;
  // Selects without any display: the selection, the typing attributes and
  // the delegate, for subclasses that draw the change their own way.
  void selectRange(TextRange range, SelectionAffinity affinity, bool stillSelecting);
  // The text changed through the view; `range` holds the new text.
  virtual void didChangeText(TextRange range);
  // Opens the menu menuForEvent() gives for `e` under the pointer, its
  // items acting on the first responder, which this view becomes; false
  // when it gives none.
  bool showContextMenu(const Event& e);

private:
  enum class EditRun { None, Typing, Deleting };

  void changeEachCharacter(const std::function<void(TextAttributes&)>& change, const std::string& actionName);

  TextRange wholeGraphemes(TextRange range) const;
  // Where the caret would stand after a move, and the selection the move
  // makes.
  void moveTo(std::size_t index, bool extend);
  std::size_t lineEdge(bool end) const;
  std::size_t verticalNeighbour(bool down);
  // The end of the selection an extending move moves.
  std::size_t movingEnd() const;
  void edit(TextRange range, const AttributedString& replacement, EditRun run, const std::string& actionName);
  void registerRestore(AttributedString text, TextRange selection, const std::string& actionName);
  void restore(const AttributedString& text, TextRange selection);
  TextRange wordRangeAt(std::size_t index) const;
  std::size_t indexAtEvent(const Event& e) const;
  // One step of mouse tracking: the click, a drag or the release selects
  // from where the click went down to the event.
  void track(const Event& e);
  void stopBlinking();

  TextContainer& container_;
  TextViewDelegate* delegate_ = nullptr;
  bool editable_ = true;
  TextRange selection_;
  // The selection changed while still being selected, and no one was told.
  bool unsettledSelectionChange_ = false;
  SelectionAffinity affinity_ = SelectionAffinity::Downstream;
  std::size_t anchor_ = 0;  // the end of the selection that stays when it is extended
  std::optional<double> goalX_;  // kept across vertical moves
  TextAttributes typingAttributes_;
  bool allowsUndo_ = false;
  EditRun run_ = EditRun::None;
  bool editing_ = false;  // the view's own change of the selection after an edit
  // Mouse tracking: the click's range and whether it selects words.
  TextRange trackingOrigin_;
  bool trackingWords_ = false;
  Color insertionPointColor_ = Color::black();
  Color selectionColor_ = Color::deviceRGB(0.71, 0.84, 1, 1);
  bool isFirstResponder_ = false;
  std::string markedText_;
  bool insertionPointOn_ = false;
  PerformId blinkTimer_;
  // Kept while it is open: its items send their actions from it.
  std::unique_ptr<Menu> contextMenu_;
  // Undo entries outlive no view: they check this first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::gui
