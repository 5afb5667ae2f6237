#pragma once
// The canvas a tool context serves or a PostScript export writes, as the
// layers below the canvas see it: they keep it and hand it on (to tools,
// palettes and the objects of notifications) and ask nothing of it. The
// canvas layer implements it.

class PVOwningView {
public:
  virtual ~PVOwningView() = default;
};
