#pragma once
// Whether a control shows the whole of its text at the font it has: for
// tests that every label, button, segment, switch, pop-up and field of a
// panel or view fits its text, at the default font and at other scales.

#include <string>
#include <vector>

class QWidget;

namespace pellmark::testing {

// Where a control's text does not show whole, a description of it (its
// name, text and the pixels it needs and has); empty where it does, and for
// widgets that show no text of their own.
std::string clippedText(const QWidget& w);

// The controls directly inside `view` that a user could not see whole in
// its shown `window`: hidden, without size, outside the window or the view,
// lying over another of them, or cut short of their text; each named with
// why. Empty when every one shows whole.
std::vector<std::string> controlsNotShownWhole(const QWidget& view, const QWidget& window);

}  // namespace pellmark::testing
