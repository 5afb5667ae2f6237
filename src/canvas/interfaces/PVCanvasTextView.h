#pragma once
// The view in which a text object is edited in place, as the commands see
// it while the text tool edits: Delete and Deselect All act on its text
// instead of the graphics, and Cut and Copy follow its selected range. The
// text tool's editor (PVTextObjectTextView) implements it; the document
// window hands it out (PVCanvasDocument::textObjectTextView()).

#include "platform/gui/events/Responder.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <optional>

// Posted by the text tool, with its tool engine as object, as an edit of a
// text object starts and as it ends.
inline constexpr char PVEditingTextStateChanged[] = "PVEditingTextStateChanged";

class PVCanvasTextView {
public:
  virtual ~PVCanvasTextView() = default;
  // Deletes the selected text (the text view's `delete:`).
  virtual void deleteSelectedText(platform::gui::ActionSender* sender) = 0;
  virtual void clearSelection() = 0;
  virtual std::int64_t selectedRangeLength() const = 0;
  // What the text being edited covers in the drawing, as it is shown; none
  // while no text is edited or the text is empty. A new text is not in the
  // design until its edit ends, and an edited one is hidden there.
  virtual std::optional<platform::Rect> editedTextBounds() = 0;
};
