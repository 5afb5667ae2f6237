#pragma once
// The new line dash panel: up to six lengths in points (dash, gap, dash...)
// typed into a form, a preview of the pattern, and OK, which adds the
// pattern to the application's dash table under a name that encodes it and
// makes it the active document's dash. One shared floating panel; each
// opening starts from an empty form.
//
// Names are stored in documents: a length with at most one decimal is
// written with exactly one ("2 5.0 3.0", as names have always been), any
// other with as many decimals as make the same length read back, up to
// three; numbers in names are written in the C locale. The preview shows
// the dash the name gives back, so it never promises what is not stored.

#include "platform/gui/controls/interface/InterfaceOwner.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PVLineDashExampleView;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform::gui {
class Window;
}

class PVNewLineDashController : public platform::gui::InterfaceOwner {
public:
  static constexpr std::size_t kCellCount = 6;
  using Pattern = std::array<double, kCellCount>;

  static PVNewLineDashController& sharedPalette();
  static bool exists();
  // Forgets the shared panel (tests).
  static void releaseShared();

  ~PVNewLineDashController() override;

  // An empty form, the panel in front.
  void displayPanel();
  void resetForm();
  // Reads the six cells: a cell that is not a number, or is negative,
  // counts and shows as 0.
  void handleLineDashForm(platform::gui::ActionSender* sender);
  void okButtonAction(platform::gui::ActionSender* sender);
  void cancelButtonAction(platform::gui::ActionSender* sender);

  // One more than the index of the last positive length; 0 when none is.
  static std::int64_t countOfPattern(const Pattern& pattern);
  // The name of the first `count` lengths: the count, then each length.
  static std::string nameForPattern(const Pattern& pattern, std::int64_t count);
  // One length as a name writes it.
  static std::string lengthText(double length);

  const Pattern& pattern() const { return pattern_; }
  std::int64_t count() const { return count_; }
  platform::gui::Window* panel() const { return panel_.get(); }
  QLineEdit* cell(std::size_t index) const { return index < kCellCount ? cells_[index] : nullptr; }
  PVLineDashExampleView* lineDashExampleView() const { return exampleView_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  PVNewLineDashController();
  void awakeFromInterface() override;
  void showPreview();

  std::unique_ptr<platform::gui::Window> panel_;
  QWidget* panelContent_ = nullptr;
  std::array<QLineEdit*, kCellCount> cells_{};
  PVLineDashExampleView* exampleView_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  Pattern pattern_{};
  std::int64_t count_ = 0;
};
