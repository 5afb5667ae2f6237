#pragma once
// A canvas held weakly: palettes keep the canvas they serve this way, so a
// document closed without a resign notice is never reached through them.

#include "canvas/interfaces/PVActiveCanvas.h"

#include <memory>

class PVCanvasReference {
public:
  PVCanvasReference() = default;
  // Canvases post themselves as const identities; the palettes drive them.
  explicit PVCanvasReference(const PVActiveCanvas* canvas)
      : canvas_(const_cast<PVActiveCanvas*>(canvas)),
        lifetime_(canvas ? canvas->lifetime() : std::weak_ptr<const void>())
  {
  }

  // Nothing once the canvas is gone.
  PVActiveCanvas* get() const { return lifetime_.expired() ? nullptr : canvas_; }
  PVActiveCanvas* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool is(const void* canvas) const { return canvas && get() == canvas; }

private:
  PVActiveCanvas* canvas_ = nullptr;
  std::weak_ptr<const void> lifetime_;
};
