#include "app/launch/PVAboutPanel.h"

#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/windows/PVClickDismissBorderlessWindow.h"
#include "platform/gui/windows/View.h"
#include "platform/runtime/Localization.h"

#include <QLabel>
#include <QWidget>

PVAboutPanel& PVAboutPanel::sharedPalette()
{
  static PVAboutPanel* panel = new PVAboutPanel;  // lives as long as the process
  panel->showVersion();
  return *panel;
}

PVAboutPanel::PVAboutPanel()
{
  if (!platform::gui::InterfaceLoader::loadInterface("PVAboutPanel", *this) || !aboutView_)
    return;
  QRect frame = aboutView_->geometry();
  panel_ = std::make_unique<platform::gui::PVClickDismissBorderlessWindow>(
      platform::Rect(0, 0, frame.width(), frame.height()));
  // No title bar shows it; the window list and the window system name it.
  panel_->setTitle(platform::localized("About Pellmark"));
  auto* content = new platform::gui::View(platform::Rect(0, 0, frame.width(), frame.height()));
  releaseTopLevelObject(aboutView_);
  aboutView_->setParent(content);
  aboutView_->move(0, 0);
  aboutView_->show();
  // Artwork and text only: a click anywhere must reach the panel, which
  // goes away on it, not a label that would keep it.
  aboutView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  panel_->setContentView(content);
  // Entering the panel makes it key, so the first click on it is its own.
  content->addTrackingRect(content->bounds(), panel_.get(), nullptr, false);
  showVersion();
}

PVAboutPanel::~PVAboutPanel() = default;

const platform::gui::InterfaceOwner::OutletTable& PVAboutPanel::outletTable() const
{
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"aboutView", OutletTable::member(&PVAboutPanel::aboutView_)},
                                  {"versionTextField", OutletTable::member(&PVAboutPanel::versionTextField_)}});
  return table;
}

void PVAboutPanel::awakeFromInterface()
{
  if (!aboutView_ || !versionTextField_)
    return;
  versionTextField_->setParent(aboutView_);
  versionTextField_->show();
  versionTextField_->raise();
  versionTextField_->update();
}

void PVAboutPanel::showVersion()
{
  if (!versionTextField_)
    return;
  versionTextField_->setText(kPellmarkVersionLine);
  versionTextField_->update();
}

void PVAboutPanel::orderFront()
{
  if (!panel_)
    return;
  panel_->center();
  panel_->orderFront();
}

void PVAboutPanel::orderOut()
{
  if (panel_)
    panel_->orderOut();
}
