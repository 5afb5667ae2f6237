#pragma once
// The process-wide drawing switches. Writers of PDF, bitmaps, prints and
// clipboard data set the switches they need, ask the canvas to draw, and
// reset them afterwards. Whoever starts a drawing (the canvas, a writer, a
// preview) reads them once with currentOptions() and hands the options down
// with the graphics context; drawing code never reads the switches, so that
// the switches in force when a drawing starts are the ones it uses to the end.
// Set them on the main thread only.
//
// The shadow scale is described with PVDrawOptions.

#include "graphics/display/PVDrawOptions.h"

class PVDrawingContext {
public:
  PVDrawingContext() = delete;

  // The seven switches and the shadow scale as they are now.
  static PVDrawOptions currentOptions();

  static bool suppressShadows();
  static void setSuppressShadows(bool on);
  static bool suppressHilite();
  static void setSuppressHilite(bool on);
  static bool suppressPageBounds();
  static void setSuppressPageBounds(bool on);
  // The canvas fills with clear colour instead of the background colour.
  static bool suppressBackground();
  static void setSuppressBackground(bool on);
  // Display lists draw only their selected graphics.
  static bool selectedOnly();
  static void setSelectedOnly(bool on);
  static bool drawingToPDF();
  static void setDrawingToPDF(bool on);
  static bool drawingToBitmap();
  static void setDrawingToBitmap(bool on);

  // Sets the shadow scale to 72 / the screen resolution × `factor` (the
  // canvas passes its magnification, the option panels' examples 1).
  static void setShadowScaleFactor(double factor);
  // Shadows for output measured in points (PDF pages, prints at 100 %):
  // the factor 72 / the screen resolution, so that a shadow is as large on
  // the page as on screen at magnification 1 and in bitmaps of any resolution.
  static void setShadowScaleForPoints();
  // 0 until someone sets it.
  static double shadowScale();

  // Switches the seven switches off; the shadow scale stays.
  static void resetContext();
  // Puts every switch and the shadow scale back as `options` has them: a
  // writer restores what it found, so that a copy made while an export is
  // under way leaves the export's switches alone.
  static void setOptions(const PVDrawOptions& options);
};
