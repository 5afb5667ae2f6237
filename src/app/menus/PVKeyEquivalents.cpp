/*
 * Decides whether a key press is a view or palette command and, if so, carries it out and returns
 * true so that it goes no further. Both entry points look up the active canvas afresh and leave
 * the key alone while its tool engine is locked. The Command path then ends a pushed tool and
 * matches the character; the other path tries Tab first and hands what is left to the tool engine.
 * A missing canvas is normal in both.
 */
#include "app/menus/PVKeyEquivalents.h"

#include "app/palettes/framework/PVActiveCanvasSource.h"
#include "app/palettes/framework/PVPaletteCommands.h"
#include "app/palettes/bars/PVViewPalette.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "platform/runtime/UndoManager.h"

#include <QString>

namespace {

PVActiveCanvas* activeCanvas()
{
  // The source hands out a const canvas, but scrolling, zooming and undo change it.
  return const_cast<PVActiveCanvas*>(PVActiveCanvasSource::activeCanvas());
}

bool gestureInProgress(PVActiveCanvas* canvas)
{
  PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr;
  return engine && engine->toolLocked();
}

// The first character of UTF-8 text.
char32_t firstCharacter(const std::string& text)
{
  const QString s = QString::fromStdString(text);
  return s.isEmpty() ? 0 : s.toUcs4().value(0);
}

void scrollByQuarter(PVActiveCanvas& canvas, double dx, double dy)
{
  // On bounds 800 by 600, a dx of -0.25 becomes an offset of -200 and a dy of 0.25 one of 150.
  const platform::Rect b = canvas.bounds();
  canvas.scrollByOffset({dx * b.width(), dy * b.height()}, 1, b.origin);
}

}  // namespace

bool PVKeyEquivalents::performCommandKeyEquivalent(platform::gui::Event& e)
{
  const std::string& c = e.charactersIgnoringModifiers;
  if (c.empty())
    return false;
  PVActiveCanvas* canvas = activeCanvas();
  if (gestureInProgress(canvas))
    return false;
  // Whatever the key does next, a temporary tool ends first.
  if (PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr)
    engine->popTool();
  if (!e.hasModifier(platform::gui::CommandKeyMask))
    return false;

  // The view keys are taken with or without a canvas; without one they do
  // nothing.
  platform::UndoManager* viewUndo = canvas ? canvas->viewUndoManager() : nullptr;
  // The characters keep Shift, so only the capital matches; a plain "z" falls through to the
  // switch and is left to others.
  if (c == "Z") {
    if (viewUndo)
      viewUndo->undo();
    return true;
  }
  if (c == "Y") {
    if (viewUndo)
      viewUndo->redo();
    return true;
  }
  if (c == "-" || c == "=" || c == "+") {
    // The factors are reciprocals, 0.8 × 1.25 = 1, so zooming out and in again restores the scale.
    if (canvas)
      canvas->zoomViewByFactor(c == "-" ? 0.8 : 1.25, true);
    return true;
  }
  if (c == "0" || c == "1") {
    if (canvas) {
      PVViewPalette& view = PVViewPalette::sharedPalette();
      if (c == "0")
        view.handleHomeButton(nullptr);
      else
        view.handleFitToViewButton(nullptr);
    }
    return true;
  }
  switch (firstCharacter(c)) {
  case platform::gui::RightArrowFunctionKey:
    if (canvas)
      scrollByQuarter(*canvas, -0.25, 0);
    return true;
  case platform::gui::LeftArrowFunctionKey:
    if (canvas)
      scrollByQuarter(*canvas, 0.25, 0);
    return true;
  case platform::gui::UpArrowFunctionKey:
    if (canvas)
      scrollByQuarter(*canvas, 0, -0.25);
    return true;
  case platform::gui::DownArrowFunctionKey:
    if (canvas)
      scrollByQuarter(*canvas, 0, 0.25);
    return true;
  default:
    return false;
  }
}

bool PVKeyEquivalents::performNonCommandKeyEquivalent(platform::gui::Event& e)
{
  if (e.charactersIgnoringModifiers.empty())
    return false;
  PVActiveCanvas* canvas = activeCanvas();
  if (gestureInProgress(canvas))
    return false;
  // Tab needs no canvas, so the palettes can be hidden with no document open.
  if (firstCharacter(e.charactersIgnoringModifiers) == platform::gui::TabCharacter) {
    palettes_.hidePalettes();
    return true;
  }
  PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr;
  return engine && engine->performNonCommandKeyEquivalent(e);
}
