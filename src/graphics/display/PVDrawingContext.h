#pragma once
// The process-wide drawing switches. Writers of PDF, bitmaps, prints and
// clipboard data set the switches they need, ask the canvas to draw, and
// reset them afterwards; drawing code asks for them while it draws instead
// of receiving them as arguments. Main thread only: two drawings with
// different switches cannot run at once.
//
// The shadow scale turns the shadow lengths stored in graphics (points)
// into device lengths for the drawing under way, so that shadows look the
// same at every magnification and in every output.

class PVDrawingContext {
public:
  PVDrawingContext() = delete;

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
  // 0 until someone sets it.
  static double shadowScale();

  // Switches the seven switches off; the shadow scale stays.
  static void resetContext();
};
