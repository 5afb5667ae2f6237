#pragma once
// The panel that asks for existing files to open, limited to the given
// extensions.

#include "platform/gui/panels/SavePanel.h"

#include <vector>

namespace platform::gui {

class OpenPanel : public SavePanel {
public:
  // Without dots; empty allows every file. Named filters, when given, are
  // offered instead.
  void setAllowedFileTypes(std::vector<std::string> extensions) { allowed_ = std::move(extensions); }
  void setAllowsMultipleSelection(bool flag) { multiple_ = flag; }
  // The files chosen at the last OK.
  const std::vector<std::string>& filenames() const { return filenames_; }

protected:
  bool isOpenPanel() const override { return true; }
  void configure(QFileDialog& dialog) const override;
  void takeAnswer(QFileDialog& dialog) override;

private:
  std::vector<std::string> allowed_;
  bool multiple_ = false;
  std::vector<std::string> filenames_;
};

}  // namespace platform::gui
