/*
 * Shows, hides and places the palettes and keeps their visibility in the user defaults. A
 * palette's menu tag is kFirstTag plus its index, and classes_ holds for each index the functions
 * that tell whether the palette exists and that fetch it. Fetching may make the palette, so code
 * that merely asks about one goes through existingPalette. placePalettesAtLaunch reads the stored
 * flags back, and the window observers schedule savePaletteVisibility when a palette's window
 * appears or goes.
 */
#include "app/palettes/framework/PVPaletteCommands.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "platform/gui/windows/DisplayScreen.h"
// MenuItem.h needs QAction complete where it is used.
#include <QAction>

#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/UserDefaults.h"

namespace {

constexpr const char* kFirstTimeKey = "PVFirstTime";

int indexOfTag(int tag)
{
  return tag - PVPaletteCommands::kFirstTag;
}

bool isPaletteTag(int tag)
{
  // The upper end is exclusive: the last palette's tag is kFirstTag + kCount - 1. Callers test
  // this before they turn a menu tag into an index.
  return tag >= PVPaletteCommands::kFirstTag && tag < PVPaletteCommands::kFirstTag + PVPaletteCommands::kCount;
}

}  // namespace

PVPaletteCommands::PVPaletteCommands(platform::UserDefaults& defaults, platform::NotificationCenter& center,
                                     const void* hub)
    : defaults_(defaults), center_(center), hub_(hub)
{
  for (int i = 0; i < kCount; ++i) {
    const int tag = kFirstTag + i;
    const PVPaletteList::Entry* entry = PVPaletteList::entryForTag(tag);
    // An entry without a palette leaves its slot as it was made, which is why isFilled is asked
    // before a slot's functions are called.
    if (!entry || !entry->sharedPalette)
      continue;
    // The tag is captured by value, since the functions are called long after this loop has ended.
    classes_[static_cast<std::size_t>(i)] = {[tag] { return PVPaletteList::exists(tag); },
                                             [tag]() -> PVPalette& { return *PVPaletteList::sharedPalette(tag); }};
  }
}

PVPaletteCommands::~PVPaletteCommands()
{
  // The scheduled save captures this object, so it must not run once the object is gone.
  platform::RunLoop::main().cancel(pendingVisibilitySave_);
}

void PVPaletteCommands::setPaletteClass(int index, PVPaletteClass paletteClass)
{
  classes_.at(static_cast<std::size_t>(index)) = std::move(paletteClass);
}

std::string PVPaletteCommands::visibilityKey(int tag)
{
  // Saved flags are found again by this exact text and tag; changing either loses the visibility
  // users have stored.
  return "Palette Visible UITAG: " + std::to_string(tag);
}

bool PVPaletteCommands::exists(int index) const
{
  const PVPaletteClass& c = paletteClass(index);
  return c.isFilled() && c.exists();
}

PVPalette* PVPaletteCommands::existingPalette(int index) const
{
  // Null for a palette not made yet, so asking never makes one.
  return exists(index) ? &paletteClass(index).sharedPalette() : nullptr;
}

void PVPaletteCommands::showPalette(const platform::gui::MenuItem& item, const PVActiveCanvas* activeCanvas)
{
  if (!isPaletteTag(item.tag()))
    return;
  const int index = indexOfTag(item.tag());
  const PVPaletteClass& c = paletteClass(index);
  if (!c.isFilled())
    return;
  // The item's state decides, as validateMenuItem last set it. Off fetches the palette, making it
  // if need be; otherwise a palette that does not exist is left unmade.
  if (item.state() == platform::gui::MenuItemState::Off)
    c.sharedPalette().orderFront();
  else if (PVPalette* palette = existingPalette(index))
    palette->orderOut();
  if (activeCanvas)
    if (platform::gui::Window* window = activeCanvas->canvasWindow())
      window->invalidateCursorRectsForView(nullptr);
  // Posted after showing and hiding alike, with a null object when there is no active canvas.
  center_.post(kPVToolUINeedsValidation, activeCanvas);
}

void PVPaletteCommands::hidePalettes()
{
  // Works as a toggle. If A is visible and B is not, the first call remembers A alone and orders
  // it out; the second brings A to the front and leaves B hidden.
  for (int i = 0; i < kCount; ++i) {
    PVPalette* palette = existingPalette(i);
    bool& remembered = paletteWasVisible_[static_cast<std::size_t>(i)];
    if (!palette) {
      remembered = false;
    } else if (!palettesHidden_) {
      remembered = palette->isVisible();
      if (remembered)
        palette->orderOut();
    } else if (remembered) {
      palette->orderFront();
    }
  }
  // The flag turns after the loop, which needs the old value for every palette, and before the
  // notice, so that a menu title validated in answer to it is already right.
  palettesHidden_ = !palettesHidden_;
  center_.post(kPVPalettesDidHideUnhide, hub_);
}

std::optional<bool> PVPaletteCommands::validateMenuItem(platform::gui::MenuItem& item) const
{
  if (item.tag() == kHidePalettesTag) {
    item.setTitle(platform::localized(palettesHidden_ ? "Unhide Palettes" : "Hide Palettes"));
    return true;
  }
  // No value means that the item is not a palette's; false at the end means a palette tag whose
  // class is not filled.
  if (!isPaletteTag(item.tag()))
    return std::nullopt;
  const int index = indexOfTag(item.tag());
  PVPalette* palette = existingPalette(index);
  item.setState(palette && palette->isVisible() ? platform::gui::MenuItemState::On : platform::gui::MenuItemState::Off);
  return paletteClass(index).isFilled();
}

void PVPaletteCommands::placePalettesAtLaunch()
{
  // Without a main screen nothing is placed or shown, and the first-launch flag stays as it is.
  if (const auto screen = platform::gui::DisplayScreen::mainScreen())
    placePalettesAtLaunch(screen->visibleFrame());
}

void PVPaletteCommands::placePalettesAtLaunch(const platform::Rect& visibleFrame)
{
  auto windowOf = [this](int index) -> platform::gui::Window* {
    const PVPaletteClass& c = paletteClass(index);
    return c.isFilled() ? c.sharedPalette().paletteWindow() : nullptr;
  };
  // The frames are read first, which makes the three palettes.
  platform::gui::Window* toolControls = windowOf(kToolControlPalette);
  platform::gui::Window* viewBar = windowOf(kViewPalette);
  platform::gui::Window* toolBar = windowOf(kToolButtonBar);
  // The top of the free area: a panel along the screen's bottom raises its
  // origin.
  const double top = visibleFrame.maxY();
  // A missing window counts as an empty rectangle, so its width adds nothing to the positions that
  // follow.
  const platform::Rect t = toolControls ? toolControls->frame() : platform::Rect();
  const platform::Rect v = viewBar ? viewBar->frame() : platform::Rect();
  const platform::Rect b = toolBar ? toolBar->frame() : platform::Rect();
  // With tool controls 60 wide and a view bar 300 wide, the view bar starts at x = 80 and ends at
  // 380, and the tool bar starts at 390. With the top at 1000, a bar 40 high gets y = 955, 5
  // points below it.
  const platform::Point viewBarOrigin{t.width() + 20, top - v.height() - 5};
  const platform::Point toolBarOrigin{t.width() + v.width() + 30, top - b.height() - 5};

  if (defaults_.boolForKey(kFirstTimeKey)) {
    if (toolControls)
      toolControls->setFrameOrigin({10, top - t.height() - 5});
    if (viewBar)
      viewBar->setFrameOrigin(viewBarOrigin);
    if (toolBar)
      toolBar->setFrameOrigin(toolBarOrigin);
    // The three are shown before savePaletteVisibility runs, since that stores what is visible at
    // the time.
    for (int index : {kToolControlPalette, kViewPalette, kToolButtonBar})
      if (paletteClass(index).isFilled())
        paletteClass(index).sharedPalette().orderFront();
    defaults_.setBool(kFirstTimeKey, false);
    // Written with the flag: a launch after this one must not find the
    // first launch done and no palette stored visible.
    savePaletteVisibility();
    defaults_.synchronize();
    return;
  }
  for (int i = 0; i < kCount; ++i) {
    const PVPaletteClass& c = paletteClass(i);
    // On later launches a palette stored as hidden is not fetched here, so this loop does not make
    // it.
    if (!c.isFilled() || !defaults_.boolForKey(visibilityKey(kFirstTag + i)))
      continue;
    PVPalette& palette = c.sharedPalette();
    // The two bars are put at the computed places if they should dock; this loop moves no other
    // palette. Moving comes before orderFront, so a bar appears where it belongs.
    if ((i == kToolButtonBar || i == kViewPalette) && palette.shouldDock() && palette.paletteWindow())
      palette.paletteWindow()->setFrameOrigin(i == kViewPalette ? viewBarOrigin : toolBarOrigin);
    palette.orderFront();
  }
}

void PVPaletteCommands::savePaletteVisibility()
{
  for (int i = 0; i < kCount; ++i) {
    PVPalette* palette = existingPalette(i);
    const platform::gui::Window* window = palette ? palette->paletteWindow() : nullptr;
    // A window hidden just because the application is inactive counts as visible, so quitting in
    // that state does not lose the palette at the next launch. A palette that was never made is
    // stored as not visible.
    const bool visible = palette && (palette->isVisible() || (window && window->isHiddenWhileInactive()));
    defaults_.setBool(visibilityKey(kFirstTag + i), visible);
  }
}

void PVPaletteCommands::keepPaletteVisibilitySaved()
{
  // A second call adds no observers; after stopKeepingPaletteVisibilitySaved the list is empty and
  // observing can start again.
  if (!visibilityObservers_.empty())
    return;
  // Once the change has settled: a bar docking orders its own window out
  // before it counts as docked, which shows it.
  auto saveIfPalette = [this](const platform::Notification& n) {
    // The observers hear of every window, so the notice's object is compared with the windows of
    // the palettes made so far, and other windows cause no save.
    for (int i = 0; i < kCount; ++i)
      if (PVPalette* palette = existingPalette(i); palette && palette->paletteWindow() == n.object) {
        // One save serves a burst of notices: if hidePalettes orders out four windows in a row,
        // the first notice schedules the save and the other three find it waiting.
        if (!platform::RunLoop::main().isScheduled(pendingVisibilitySave_))
          pendingVisibilitySave_ = platform::RunLoop::main().performAfterDelay(0, [this] { savePaletteVisibility(); });
        return;
      }
  };
  for (const char* name : {platform::gui::kWindowDidBecomeVisibleNotification,
                           platform::gui::kWindowDidOrderOutNotification})
    visibilityObservers_.push_back(center_.addObserver(name, nullptr, saveIfPalette));
}

void PVPaletteCommands::stopKeepingPaletteVisibilitySaved()
{
  // The observers go first, so that no notice can schedule a new save after the waiting one is
  // cancelled. That save is dropped, not carried out, and the flags stored last remain.
  visibilityObservers_.clear();
  platform::RunLoop::main().cancel(pendingVisibilitySave_);
}
