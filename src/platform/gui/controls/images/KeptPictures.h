#pragma once

class QWidget;

namespace platform::gui {

// Has every plain label, push button and line edit in `root` (and `root`
// itself) keep a picture of itself once drawn, and copy that picture while
// nothing it is drawn from has changed.
//
// A window that changes size has Qt repaint every widget in it: a panel that
// follows its rows does at each row shown or hidden. Laying out and drawing
// a control's text costs many times what copying its pixels does. A control
// is drawn in place whenever its picture would not be sure to match: a line
// edit while it has the focus, a selection or more text than it shows at
// once; a label with rich text or a selection; any control at a fractional
// scale or of a class of its own.
void keepPicturesOfPlainControls(QWidget& root);

// Whether `widget` is next drawn by copying a picture it keeps.
bool drawsFromPicture(const QWidget& widget);

}  // namespace platform::gui
