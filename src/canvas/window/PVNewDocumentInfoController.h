#pragma once
// Asks which colour model a new document gets, when the preferences leave
// the choice to each new document: one shared panel whose pop-up is bound
// to "NewDocumentColorModel" (0 RGB, 1 CMYK) and shows the stored choice,
// and an OK button that ends the panel's modal run. The document then
// reads the stored model.
//
// The panel comes from the interface file "PVNewDocumentInfoController".
// Without it there is nothing to wait for: the panel is not run and the
// stored model is used.

#include "platform/gui/controls/interface/InterfaceOwner.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class QComboBox;
class QDialog;
class QWidget;

namespace platform {
class UserDefaults;
}

namespace platform::gui {
class DefaultsBinding;
}

class PVNewDocumentInfoController : public platform::gui::InterfaceOwner {
public:
  static constexpr char kColorModelKey[] = "NewDocumentColorModel";

  // The one panel, made on first use on `defaults` (kept; it must live as
  // long as the process).
  static PVNewDocumentInfoController& sharedPalette(platform::UserDefaults& defaults);
  // Forgets the shared panel (tests that move the interface files away).
  static void releaseShared();

  // Runs the panel application-modal (when it has one) and answers the
  // stored model.
  static std::int64_t runColorModelChoice(platform::UserDefaults& defaults);

  ~PVNewDocumentInfoController() override;

  // Ends the modal run: the choice is stored already.
  void handleOKButton(platform::gui::ActionSender* sender);
  QDialog* palettePanel() const { return panel_.data(); }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  explicit PVNewDocumentInfoController(platform::UserDefaults& defaults);
  void awakeFromInterface() override;
  std::int64_t run();

  platform::UserDefaults& defaults_;
  QPointer<QDialog> panel_;
  QWidget* panelContent_ = nullptr;
  QComboBox* colorModelPopup_ = nullptr;
  std::unique_ptr<platform::gui::DefaultsBinding> binding_;
};
