/*
 * Puts a loaded view into a new utility panel of the same size, with the view moved to the panel's
 * origin.
 */
#include "app/panels/UtilityPanelAroundContent.h"

#include "platform/gui/controls/interface/InterfaceOwner.h"
#include "platform/gui/windows/View.h"

#include <QWidget>

std::unique_ptr<platform::gui::Window> utilityPanelAroundContent(platform::gui::InterfaceOwner& owner,
                                                                 QWidget& content)
{
  const QRect size = content.geometry();
  const platform::Rect bounds(0, 0, size.width(), size.height());
  auto panel = std::make_unique<platform::gui::Window>(bounds, platform::gui::WindowKind::UtilityPanel);
  auto* contentView = new platform::gui::View(bounds);
  // The owner lets go before the new parent takes the content, so the two do not hold it at once.
  owner.releaseTopLevelObject(&content);
  content.setParent(contentView);
  content.move(0, 0);
  // Qt hides a widget when its parent changes.
  content.show();
  panel->setContentView(contentView);
  return panel;
}
