#pragma once
// A well whose colours are always opaque.

#include "options/wells/PVSetableBorderColorWell.h"

class PVOpaqueOnlyColorWell : public PVSetableBorderColorWell {
public:
  using PVSetableBorderColorWell::PVSetableBorderColorWell;

  // Stored with alpha 1.
  void setColor(const platform::Color& color) override;
};
