#pragma once
// What a graphic knows of the layer it lies in. Layers belong to the design,
// above the graphics: the design layer implements this, and a graphic finds
// it through its owners (PVGraphicOwner::graphicLayer()).

class PVGraphicLayer {
public:
  virtual ~PVGraphicLayer() = default;

  // Graphics on a locked layer are neither picked nor edited.
  virtual bool layerIsLocked() const = 0;
};
