/*
 * Makes graphics from images under one shared read budget, collecting the reasons for placeholders
 * along the way. The budget calls back while it waits, which paints the caller's panel or opens
 * one of the maker's own. The caller reports once its pictures are made.
 */
#include "commands/PVPictureGraphicsMaker.h"

#include "canvas/window/PVProgressPanel.h"

#include "graphics/kinds/PVFullColorBitmapGraphic.h"

#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"

PVPictureGraphicsMaker::PVPictureGraphicsMaker(PVProgressPanel* shown) : shown_(shown)
{
  // The callback holds this object's address, which a copy or move would leave pointing at the
  // wrong maker.
  budget_.setWhileWaiting([this] { keepPainting(); });
}

PVPictureGraphicsMaker::~PVPictureGraphicsMaker()
{
  // Covers a maker destroyed without reporting; after a report there is no own panel left to end.
  if (own_)
    own_->endProgressPanel();
}

std::shared_ptr<PVFullColorBitmapGraphic> PVPictureGraphicsMaker::graphicOf(platform::Image image)
{
  std::string problem;
  std::shared_ptr<PVFullColorBitmapGraphic> graphic =
      PVFullColorBitmapGraphic::withImage(std::move(image), budget_, &problem);
  // A reason is kept only when a graphic came out; failure shows as the null result.
  if (graphic && !problem.empty())
    problems_.push_back(std::move(problem));
  return graphic;
}

void PVPictureGraphicsMaker::keepPainting()
{
  // Only a wait of a child shows a panel: bitmaps are made before one would
  // be seen.
  if (!shown_) {
    own_ = PVProgressPanel::progressPanel();
    own_->beginIndeterminateProgressPanel(platform::localized("Importing Images."), "");
    shown_ = own_.get();
  }
  shown_->keepPaintingWhileWaiting();
}

void PVPictureGraphicsMaker::reportProblems()
{
  // Only the maker's own panel is ended, before the modal alert runs; clearing the pointer lets a
  // later wait open a new one.
  if (own_) {
    own_->endProgressPanel();
    own_.reset();
    shown_ = nullptr;
  }
  alertPlaceholders(problems_);
}

void PVPictureGraphicsMaker::alertPlaceholders(const std::vector<std::string>& problems)
{
  if (problems.empty())
    return;
  std::string text;
  for (const std::string& problem : problems)
    text += problem + "\n";
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Warning);
  alert.setMessageText(platform::localized("Some pictures cannot be drawn and are shown as placeholders."));
  alert.setInformativeText(text);
  alert.runModal();
}
