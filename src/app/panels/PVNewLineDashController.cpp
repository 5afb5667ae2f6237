/*
 * Collects up to six typed lengths, encodes them as a text name, and hands that name to the dash
 * table and the active document. The cells feed pattern_ and count_, and both the preview and OK
 * build the name from those two, so they start from the same text. Reading the form, counting and
 * previewing run in that order, because the name needs the count and the preview needs the name.
 * The panel exists only once the interface has loaded with its cells and example view; without it,
 * opening does nothing.
 */
#include "app/panels/PVNewLineDashController.h"

#include "app/panels/PVLineDashExampleView.h"
#include "app/palettes/framework/PVActiveCanvasSource.h"
#include "app/panels/UtilityPanelAroundContent.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/linestyle/PVLineDash.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/DebugLog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <charconv>
#include <cmath>

namespace {

PVNewLineDashController* sharedLineDash = nullptr;

constexpr int kMaxLengthDecimals = 3;

// Names are read back in single precision (PVLineDash): a length is written
// with the fewest decimals that read back as the same length.
bool readsBackAs(const char* first, const char* last, double length)
{
  double back = 0;
  const auto [end, error] = std::from_chars(first, last, back);
  // The whole text must be consumed, so leftover characters count as a failure. Two doubles that
  // round to the same float are treated as equal.
  return error == std::errc() && end == last && static_cast<float>(back) == static_cast<float>(length);
}

}  // namespace

PVNewLineDashController& PVNewLineDashController::sharedPalette()
{
  if (!sharedLineDash)
    sharedLineDash = new PVNewLineDashController;  // lives as long as the process
  return *sharedLineDash;
}

bool PVNewLineDashController::exists()
{
  return sharedLineDash != nullptr;
}

void PVNewLineDashController::releaseShared()
{
  delete sharedLineDash;
  // Cleared so that exists() turns false and the next sharedPalette() builds a new controller
  // instead of returning a deleted one.
  sharedLineDash = nullptr;
}

PVNewLineDashController::PVNewLineDashController()
{
  // panel_ is set only in awakeFromInterface(), so testing it also catches an interface that
  // loaded but lacked a cell or the example view.
  if (!platform::gui::InterfaceLoader::loadInterface("PVNewLineDashController", *this) || !panel_)
    platform::debugLog("We have a panel problem, Houston!!!\n");
}

PVNewLineDashController::~PVNewLineDashController() = default;

const platform::gui::InterfaceOwner::OutletTable& PVNewLineDashController::outletTable() const
{
  using Self = PVNewLineDashController;
  // Each setter captures the index of its cell. An object that is not a QLineEdit leaves the slot
  // null, which awakeFromInterface() takes as a missing cell.
  const auto cell = [](std::size_t i) -> OutletTable::Setter {
    return [i](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).cells_[i] = qobject_cast<QLineEdit*>(o); };
  };
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"panel", OutletTable::member(&Self::panelContent_)},
                                  {"lineDashCell0", cell(0)},
                                  {"lineDashCell1", cell(1)},
                                  {"lineDashCell2", cell(2)},
                                  {"lineDashCell3", cell(3)},
                                  {"lineDashCell4", cell(4)},
                                  {"lineDashCell5", cell(5)},
                                  {"lineDashExampleView", OutletTable::member(&Self::exampleView_)},
                                  {"okButton", OutletTable::member(&Self::okButton_)},
                                  {"cancelButton", OutletTable::member(&Self::cancelButton_)}});
  return table;
}

const platform::gui::ActionTable& PVNewLineDashController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVNewLineDashController;
  static const ActionTable table(&InterfaceOwner::actionTable(),
                                 {{"handleLineDashForm:", ActionTable::member(&Self::handleLineDashForm)},
                                  {"okButtonAction:", ActionTable::member(&Self::okButtonAction)},
                                  {"cancelButtonAction:", ActionTable::member(&Self::cancelButtonAction)}});
  return table;
}

void PVNewLineDashController::awakeFromInterface()
{
  // The content, the preview and all six cells are required. Returning early leaves panel_ null,
  // which the other methods check; the OK button may be absent.
  if (!panelContent_ || !exampleView_)
    return;
  for (QLineEdit* c : cells_)
    if (!c)
      return;
  panel_ = utilityPanelAroundContent(*this, *panelContent_);
  panel_->setTitle(panelContent_->windowTitle().toStdString());
  if (okButton_)
    okButton_->setDefault(true);
  panel_->setFrameAutosaveName("PVNewLineDashController");
}

// --- Names ------------------------------------------------------------------------------------------

std::int64_t PVNewLineDashController::countOfPattern(const Pattern& pattern)
{
  // Searching from the end keeps zeros between lengths and drops only trailing ones: 5, 0, 3, 0,
  // 0, 0 gives 3. The index is compared before it is decremented, so the body still sees 0.
  for (std::size_t i = kCellCount; i-- > 0;)
    if (pattern[i] > 0)
      return static_cast<std::int64_t>(i) + 1;
  return 0;
}

std::string PVNewLineDashController::lengthText(double length)
{
  char text[64];
  // 5 stops at one decimal as "5.0"; 0.25 does not read back with one and becomes "0.25"; 1.23456
  // reaches the limit and is rounded to "1.235" without the read-back test.
  for (int decimals = 1; decimals <= kMaxLengthDecimals; ++decimals) {
    const auto [end, error] = std::to_chars(text, text + sizeof text, length, std::chars_format::fixed, decimals);
    // A number whose digits do not fit the buffer, such as 1e300, gives an error and is written as
    // "0.0".
    if (error != std::errc())
      return "0.0";
    if (decimals == kMaxLengthDecimals || readsBackAs(text, end, length))
      return std::string(text, end);
  }
  return "0.0";
}

std::string PVNewLineDashController::nameForPattern(const Pattern& pattern, std::int64_t count)
{
  std::string name = std::to_string(count);
  // Lengths 5, 0, 3 with a count of 3 give "3 5.0 0.0 3.0". The second bound keeps a larger count
  // from reading past the pattern.
  for (std::int64_t i = 0; i < count && i < static_cast<std::int64_t>(kCellCount); ++i)
    name.append(" ").append(lengthText(pattern[static_cast<std::size_t>(i)]));
  return name;
}

// --- Panel ------------------------------------------------------------------------------------------

void PVNewLineDashController::displayPanel()
{
  if (!panel_)
    return;
  resetForm();
  panel_->makeKeyAndOrderFront();
}

void PVNewLineDashController::resetForm()
{
  // The cells are not read back after their text is set, so the pattern and the count are zeroed
  // here too.
  pattern_.fill(0);
  count_ = 0;
  for (QLineEdit* c : cells_)
    if (c)
      c->setText("0");
  showPreview();
}

void PVNewLineDashController::handleLineDashForm(platform::gui::ActionSender*)
{
  for (std::size_t i = kCellCount; i-- > 0;) {
    if (!cells_[i])
      continue;
    const std::optional<double> typed = parseTypedNumber(cells_[i]->text());
    // Lengths are zero or more: anything else would make no dash.
    if (typed && *typed >= 0) {
      pattern_[i] = *typed;
    } else {
      pattern_[i] = 0;
      cells_[i]->setText("0");
    }
  }
  // Counted after every cell has been read, and before the preview, which builds its name from the
  // count.
  count_ = countOfPattern(pattern_);
  showPreview();
}

void PVNewLineDashController::showPreview()
{
  if (!exampleView_)
    return;
  // Stays empty when no length is positive or the name yields no dash. The view is updated either
  // way, so an earlier pattern does not linger.
  std::vector<double> shown;
  if (count_ > 0)
    if (const std::optional<PVLineDash> dash = PVLineDash::withName(nameForPattern(pattern_, count_)))
      shown = dash->segmentArray();
  exampleView_->setExampleLineDash(shown);
}

void PVNewLineDashController::okButtonAction(platform::gui::ActionSender*)
{
  // The cells as they stand, also one still being typed into.
  handleLineDashForm(nullptr);
  PVLineDashManager* manager = PVSettingsHub::shared().lineDashManager();
  const PVActiveCanvas* canvas = PVActiveCanvasSource::activeCanvas();
  // With no positive length nothing is added, yet the panel still closes. The document gets the
  // name the manager returns, not the one passed in, and an empty answer leaves its dash alone.
  if (count_ > 0 && manager) {
    const std::string name = manager->addLineDashWithName(nameForPattern(pattern_, count_));
    if (!name.empty() && canvas && canvas->toolContext())
      canvas->toolContext()->setLineDashName(name);
  }
  if (panel_)
    panel_->orderOut();
}

void PVNewLineDashController::cancelButtonAction(platform::gui::ActionSender*)
{
  if (panel_)
    panel_->orderOut();
}
