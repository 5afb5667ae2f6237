#pragma once
// What the export option views share: they edit the document's export
// record in place and show what it exports (the selection, an area typed
// in, the page or the drawing), with its lengths in the user's unit. The
// bitmap and the vector views build on it; the save panel asks isValid()
// before it takes the user's OK.

#include "canvas/window/PVAccessoryView.h"

#include "platform/gui/controls/common/NumberFormat.h"
#include "platform/runtime/NotificationCenter.h"

#include <functional>
#include <optional>
#include <string>

class PVGraphicsDocument;
class PVSelectionList;
struct PVFileExportContext;
class QCheckBox;
class QComboBox;
class QLineEdit;

class PVWriteAccessoryView : public PVAccessoryView {
public:
  // Tags of the area fields, alike in every view.
  enum AreaFieldTag : int { kWidthTag = 0, kHeightTag = 1, kOriginXTag = 2, kOriginYTag = 3 };

  ~PVWriteAccessoryView() override;

  // Binds the view to the document's export record, then validates.
  // `selection` may be none; both must outlive the view.
  void setDocument(PVGraphicsDocument& document, const PVSelectionList* selection);
  PVGraphicsDocument* document() const { return document_; }
  PVFileExportContext* exportContext() const { return exportContext_; }

  // Shows the record and works out the area it exports.
  void validate() override;

  // The control actions.
  void handleExportWhatPopUp();
  // Stores what was typed into the field with `tag`, then validates.
  void handleTextField(int tag);
  void handleDrawBackgroundCheckBox();

  void unitsChanged();
  void enableAreaTextFields(bool enable);
  // Items of the what-pop-up by tag: the selection only with a selection.
  using PVAccessoryView::validateMenuItem;
  bool validateMenuItem(int tag) const;
  // Stores a value typed but not yet entered, as leaving its field would.
  void commitEditing();

  const OutletTable& outletTable() const override;

protected:
  PVWriteAccessoryView();

  PVFileExportContext& record() const { return *exportContext_; }
  double unitsScaleFactor() const { return unitsScaleFactor_; }
  const std::optional<platform::gui::NumberFormat>& lengthFormat() const { return lengthFormat_; }
  // The background box shows the opposite of the record: ticked leaves it out.
  void showDrawBackground() const;
  // The warning that keeps the save panel open; texts already localized.
  static void refuseChoice(const std::string& message, const std::string& informative);
  // A length in points shown in the user's unit.
  void showLength(QLineEdit* field, double points) const;
  // What a field holds as it stands, read as the user's unit shows it.
  std::optional<double> typedValue(const QLineEdit* field) const;

  void awakeFromInterface() override;
  // Connects a field to handleTextField() with `tag`.
  void connectField(QLineEdit* field, int tag);
  // Connects a box's clicks to `handler`.
  void connectCheckBox(QCheckBox* box, std::function<void()> handler);

  // The field with `tag`; none for an unknown tag.
  virtual QLineEdit* fieldWithTag(int tag) const;
  virtual int marginTag() const = 0;
  // Stores a typed value into the record; the area fields and the margin
  // are stored here, the others by the view that has them.
  virtual void storeTypedValue(int tag, double value);
  // The view's own switches, shown before the area.
  virtual void showSwitches() {}
  // The view's own lengths, shown after the area's.
  virtual void showOtherLengths() {}
  // The pattern of a unit's number format; a view may look it up.
  virtual std::string lengthPattern(std::int64_t unit, const char* pattern) const;

  QLineEdit* widthTextField_ = nullptr;
  QLineEdit* heightTextField_ = nullptr;
  QLineEdit* originXTextField_ = nullptr;
  QLineEdit* originYTextField_ = nullptr;
  QLineEdit* marginTextField_ = nullptr;
  QComboBox* exportWhatPopUp_ = nullptr;
  // Not every format has a background to leave out.
  QCheckBox* drawBackgroundCheckBox_ = nullptr;

private:
  void enableExportWhatItems();
  // Stores a field's text into the record without showing the record again.
  void storeTypedText(int tag);

  PVGraphicsDocument* document_ = nullptr;
  const PVSelectionList* selection_ = nullptr;
  PVFileExportContext* exportContext_ = nullptr;
  double unitsScaleFactor_ = 1;
  std::optional<platform::gui::NumberFormat> lengthFormat_;
  platform::ObserverToken unitsObserver_;
};
