/*
 * Shows a panel's title in a label that the interface file connects through the outlet table;
 * without the label, setting the text does nothing and reading it gives an empty string.
 */
#include "options/framework/PVHeaderLabelControlsView.h"

#include "platform/runtime/Localization.h"

#include <QLabel>

PVHeaderLabelControlsView::PVHeaderLabelControlsView() : PVToolControlsView("PVHeaderLabelControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVHeaderLabelControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"headerLabelTextField", [](InterfaceOwner& self, QObject* object) {
                                     static_cast<PVHeaderLabelControlsView&>(self).headerLabelTextField_ =
                                         qobject_cast<QLabel*>(object);
                                   }}});
  return table;
}

void PVHeaderLabelControlsView::setHeaderLabelText(const std::string& text)
{
  // The label holds the localized text, so headerLabelText answers that and not the string passed
  // in.
  if (headerLabelTextField_)
    headerLabelTextField_->setText(QString::fromStdString(platform::localized(text)));
}

std::string PVHeaderLabelControlsView::headerLabelText() const
{
  return headerLabelTextField_ ? headerLabelTextField_->text().toStdString() : std::string();
}

void PVHeaderLabelControlsView::validate()
{
  // A detached set hands its rows a null context, which disables the title at the next validation.
  if (headerLabelTextField_)
    headerLabelTextField_->setEnabled(toolContext() != nullptr);
}
