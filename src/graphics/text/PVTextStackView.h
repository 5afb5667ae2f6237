#pragma once
// The view that edits the text of a document's text stack in place, as the
// stack sees it: something it owns and frees before its container. The
// text tool's editor implements it, in a layer above.

class PVTextStackView {
public:
  virtual ~PVTextStackView() = default;
};
