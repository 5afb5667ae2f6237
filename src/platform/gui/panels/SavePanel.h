#pragma once
// The panel that asks where to save: Qt's own (non-native) file dialog, alike
// on every desktop, able to hold an accessory widget and to refuse OK. Answers
// 1 for OK, 0 for Cancel. The folder last chosen in any panel is where the
// next one opens unless it is given another.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

namespace platform::gui {

class Window;

inline constexpr int kPanelOKButton = 1;
inline constexpr int kPanelCancelButton = 0;

// One choice of the panel's file-type list: "Pellmark documents (*.pl2)".
struct FileTypeFilter {
  std::string description;
  std::vector<std::string> extensions;  // without dots
};

class SavePanel {
public:
  using Completion = std::function<void(int code)>;
  // Asked with the chosen path when OK is pressed; false keeps the panel open.
  using Check = std::function<bool(const std::string& path)>;

  SavePanel();
  virtual ~SavePanel();
  SavePanel(const SavePanel&) = delete;
  SavePanel& operator=(const SavePanel&) = delete;

  void setTitle(const std::string& title) { title_ = title; }
  void setPrompt(const std::string& prompt) { prompt_ = prompt; }
  // Without a dot; appended to a name given without an extension.
  void setRequiredFileType(const std::string& extension) { requiredType_ = extension; }
  const std::string& requiredFileType() const { return requiredType_; }
  void setDirectory(const std::string& directory) { directory_ = directory; }
  std::string directory() const;
  void setNameFieldValue(const std::string& name) { proposedName_ = name; }
  // Shown below the file list; the panel takes it.
  void setAccessoryView(QWidget* accessory) { accessory_ = accessory; }
  QWidget* accessoryView() const { return accessory_; }
  // The file-type list, the first one chosen; none leaves the panel's own.
  void setFileTypeFilters(std::vector<FileTypeFilter> filters) { filters_ = std::move(filters); }
  void setCheck(Check check) { check_ = std::move(check); }

  int runModal();
  // Blocks `window` only; `completion` gets 1 or 0 once the panel is gone.
  // The panel must live until then.
  void beginSheetForWindow(Window& window, Completion completion);

  // The path chosen at the last OK, with the required extension.
  const std::string& filename() const { return filename_; }

  // The folder panels open in next.
  static std::string lastDirectory();
  // Panels open next where a document was just opened or saved, however
  // it was chosen.
  static void setLastDirectory(const std::string& directory);

protected:
  virtual bool isOpenPanel() const { return false; }
  virtual void configure(QFileDialog& dialog) const;
  virtual void takeAnswer(QFileDialog& dialog);
  std::string withRequiredType(const std::string& path) const;
  bool hasFileTypeFilters() const { return !filters_.empty(); }
  void applyFileTypeFilters(QFileDialog& dialog) const;

private:
  QFileDialog* makeDialog(QWidget* parent);
  void finish(QFileDialog& dialog, int result);
  std::vector<std::string> texts() const;

  std::string title_;
  std::string prompt_;
  std::string requiredType_;
  std::string directory_;
  std::string proposedName_;
  QWidget* accessory_ = nullptr;
  std::vector<FileTypeFilter> filters_;
  Check check_;
  std::string filename_;
};

}  // namespace platform::gui
