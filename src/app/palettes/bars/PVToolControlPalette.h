#pragma once
// The palette that shows the option panel of the active canvas's current
// tool: it maps the tool type to a control set by class name, hands the
// set the canvas's tool context, stacks the set into its content and takes
// the stacked size with its top edge kept, and validates the panel while
// it is on screen. It follows tool switches and tool-context changes of
// the canvas it serves, and the panels' own requests to lay out or
// validate again. A tool type without a set (a pushed tool, a set not
// registered) detaches the panel shown and keeps the frame.
//
// Every layout ends with the set installing its tool info in the context,
// on screen or not: tools read their options from it.

#include "app/palettes/framework/PVPaletteController.h"

#include <QPointer>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PVToolContext;
class PVToolControlSet;
class PVToolControlPaletteContentView;
class QWidget;

class PVToolControlPalette : public PVPaletteController {
public:
  static PVToolControlPalette& sharedPalette();
  static bool exists();

  PVToolControlPalette();
  ~PVToolControlPalette() override;

  // Tool type → control set class name.
  static const std::map<std::uint64_t, std::string>& toolControlSets();

  // Validates the panel, only while the palette is on screen.
  void validate() override;
  // Shows the panel of tool type `type`: a new type ends the old set and
  // begins the new one first.
  void setTool(std::uint64_t type);
  // Stacks the current tool's panel again and sizes the palette to it.
  void layoutPalette();

  void setView(const PVActiveCanvas* canvas) override;
  void newOwningView(const PVActiveCanvas* canvas) override;
  void owningViewResigned(const PVActiveCanvas* canvas) override;

  PVToolControlSet* currentToolControlSet() const { return currentToolControlSet_; }
  std::uint64_t currentToolType() const { return currentToolType_; }
  PVToolControlPaletteContentView* contentView() const { return contentView_; }

protected:
  void awakeFromPalette() override;

private:
  PVToolContext* owningContext() const;
  void layOutOnce();
  void contentResized();
  void observeOwningView(const PVActiveCanvas& canvas);
  void stopObservingOwningView();

  bool once_ = false;
  PVToolControlSet* currentToolControlSet_ = nullptr;
  std::uint64_t currentToolType_ = 0;
  PVToolControlPaletteContentView* contentView_ = nullptr;
  // The interface file's layout, shown until the first panel.
  QPointer<QWidget> placeholder_;
  // A layout or validation asked for while laying out runs once after it.
  bool layingOut_ = false;
  bool layoutAgain_ = false;
  // The size of the rows stacked by the last layout.
  platform::Size stackedSize_;

  platform::ObserverToken needsLayout_;
  platform::ObserverToken needsValidation_;
  platform::ObserverToken palettesHidUnhid_;
  platform::ObserverToken colorwayColorChanged_;
  platform::ObserverToken resized_;
  std::vector<platform::ObserverToken> owningViewObservers_;
};
