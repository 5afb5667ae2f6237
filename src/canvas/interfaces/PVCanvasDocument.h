#pragma once
// What the canvas asks of the document whose window it lies in: the design
// it shows and what belongs to it, the view the canvas (or the ruler
// scroll view around it) sits in, the page outline, and the tool engine and
// tool context the canvas hosts while it is the active view.

#include "platform/values/BezierPath.h"

#include <cstdint>
#include <memory>

namespace platform {
class UndoManager;
}
namespace platform::gui {
class View;
}

class PVCanvasTextView;
class PVCanvasToolEngine;
class PVDesign;
class PVGraphicsDocument;
class PVObjectSerialNumRegistry;
class PVProgress;
class PVToolContext;

// Posted with the document window as object after it was laid out; tools
// that keep screen positions take them again.
inline constexpr char PVWindowCompletedLayout[] = "PVWindowCompletedLayout";

class PVCanvasDocument {
public:
  virtual ~PVCanvasDocument() = default;

  // The document as a file; none for a document that has none.
  virtual PVGraphicsDocument* graphicsDocument() const = 0;
  virtual PVDesign* design() const = 0;
  virtual std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const = 0;
  // The document's undo history.
  virtual platform::UndoManager* undoManager() const = 0;
  // Where the canvas lies while rulers are hidden.
  virtual platform::gui::View* imageAreaView() const = 0;
  // The printable page and its margins, in design units.
  virtual platform::BezierPath pageBoundsPath() const = 0;
  virtual platform::BezierPath pageMarginsPath() const = 0;
  virtual PVToolContext* toolContext() const = 0;
  virtual PVCanvasToolEngine* toolEngine() const = 0;

  // --- What the commands ask; a document without them answers nothing ----------------
  // Shows or hides the document's guidelines in its views.
  virtual void documentShowGuidelines(bool /*on*/) {}
  // Shows or hides the document's grid in its canvas.
  virtual void documentShowGrid(bool /*show*/) {}
  // The view in which text objects are edited in place; none before the
  // document's window loaded.
  virtual PVCanvasTextView* textObjectTextView() const { return nullptr; }
  // The document's progress panel, for long commands; none when it has none.
  virtual PVProgress* progress() const { return nullptr; }

  // --- What tools that keep undo steps of their own while they work ask; a
  // --- document without a change count answers nothing -------------------------------
  // Takes back n changes counted as done (those steps left the history);
  // nothing for n <= 0.
  virtual void decrementChangeCountBy(std::int64_t /*n*/) {}
  // The next done change is not counted: a save already holds it.
  virtual void setSkipOneChangeCountIncrement() {}
  // The document's own count of changes, which the two above adjust.
  virtual std::int64_t pvChangeCount() const { return 0; }
  // While text is typed in place the editor's history stands in for the
  // document's (driving its change count and Undo item); none gives the
  // document's own back.
  virtual void setStandInUndoManager(platform::UndoManager* /*standIn*/) {}
};
