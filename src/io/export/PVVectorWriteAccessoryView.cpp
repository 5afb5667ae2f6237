/*
 * Adds tiled output to the shared export options: a switch, a tile size and an overlap. The base
 * class drives it through virtual hooks: fieldWithTag() finds a field, storeTypedValue() writes
 * the record in points, and showSwitches() and showOtherLengths() display it during validate().
 * isValid() judges the text in the fields instead of the record, because typed text may not have
 * been stored yet.
 */
#include "io/export/PVVectorWriteAccessoryView.h"

#include "model/PVFileExportContext.h"

#include "platform/runtime/Localization.h"

#include <QCheckBox>
#include <QLineEdit>

PVVectorWriteAccessoryView::~PVVectorWriteAccessoryView() = default;

const platform::gui::InterfaceOwner::OutletTable& PVVectorWriteAccessoryView::outletTable() const
{
  using T = PVVectorWriteAccessoryView;
  static const OutletTable table(&PVWriteAccessoryView::outletTable(),
                                 {{"tileWidthTextField", OutletTable::member(&T::tileWidthTextField_)},
                                  {"tileHeightTextField", OutletTable::member(&T::tileHeightTextField_)},
                                  {"overlapTextField", OutletTable::member(&T::overlapTextField_)},
                                  {"tilePrintCheckBox", OutletTable::member(&T::tilePrintCheckBox_)}});
  return table;
}

void PVVectorWriteAccessoryView::awakeFromInterface()
{
  PVWriteAccessoryView::awakeFromInterface();
  connectField(tileHeightTextField_, kTileHeightTag);
  connectField(tileWidthTextField_, kTileWidthTag);
  connectField(overlapTextField_, kOverlapTag);
  connectCheckBox(tilePrintCheckBox_, [this] { handleTilePrintCheckBox(); });
}

// The base class's commitEditing() walks the tags from 0 to marginTag(), here 10, so a new field
// needs a tag below that and a case here; otherwise its pending text is not stored.
QLineEdit* PVVectorWriteAccessoryView::fieldWithTag(int tag) const
{
  switch (tag) {
  case kTileHeightTag:
    return tileHeightTextField_;
  case kTileWidthTag:
    return tileWidthTextField_;
  case kOverlapTag:
    return overlapTextField_;
  default:
    return PVWriteAccessoryView::fieldWithTag(tag);
  }
}

void PVVectorWriteAccessoryView::storeTypedValue(int tag, double value)
{
  const double points = value / unitsScaleFactor();
  switch (tag) {
  case kTileHeightTag:
    record().tileSize.height = points;
    return;
  case kTileWidthTag:
    record().tileSize.width = points;
    return;
  case kOverlapTag:
    record().tileOverlap = points;
    return;
  default:
    // The value is passed on as typed, because the base class divides by the units factor itself;
    // passing the points would divide twice.
    PVWriteAccessoryView::storeTypedValue(tag, value);
  }
}

void PVVectorWriteAccessoryView::showSwitches()
{
  if (tilePrintCheckBox_)
    tilePrintCheckBox_->setChecked(record().tilePrint);
  showDrawBackground();
}

void PVVectorWriteAccessoryView::showOtherLengths()
{
  const PVFileExportContext& settings = record();
  const std::pair<QLineEdit*, double> tileFields[] = {{tileWidthTextField_, settings.tileSize.width},
                                                      {tileHeightTextField_, settings.tileSize.height},
                                                      {overlapTextField_, settings.tileOverlap}};
  for (const auto& [field, points] : tileFields) {
    if (!field)
      continue;
    // Without tiles the fields show nothing to edit.
    if (settings.tilePrint)
      showLength(field, points);
    else
      field->setText(" ");
    // An unmodified field is skipped by commitEditing() and by the editing handler, so the blank
    // is not taken for typed text.
    field->setModified(false);
    field->setEnabled(settings.tilePrint);
  }
}

void PVVectorWriteAccessoryView::handleTilePrintCheckBox()
{
  if (!exportContext() || !tilePrintCheckBox_)
    return;
  record().tilePrint = tilePrintCheckBox_->isChecked();
  // Showing the record again fills and enables the tile fields, or blanks and disables them.
  validate();
}

bool PVVectorWriteAccessoryView::isValid() const
{
  if (!exportContext())
    return false;
  // A missing field or text that is no number counts as 0 and so is refused.
  const auto positive = [this](const QLineEdit* field) { return typedValue(field).value_or(0) > 0; };
  const bool area = positive(widthTextField_) && positive(heightTextField_);
  // Tile fields are read only with tiles on; with tiles off they hold a blank, which would fail
  // the test.
  const bool tiles = !record().tilePrint || (positive(tileWidthTextField_) && positive(tileHeightTextField_));
  if (!area || !tiles) {
    refuseChoice(platform::localized("Zero Area"),
                 platform::localized("You have requested an area with zero width\nor zero height or a tile with "
                                     "zero width or zero height"));
    return false;
  }
  // Tiles that overlap by their whole size never advance: no pages at all.
  if (record().tilePrint && !tileOverlapFits()) {
    refuseChoice(platform::localized("Invalid Tiles"),
                 platform::localized("The overlap must be smaller than the tile width and height."));
    return false;
  }
  return true;
}

bool PVVectorWriteAccessoryView::tileOverlapFits() const
{
  const PVFileExportContext& settings = record();
  const double factor = unitsScaleFactor();
  // Text that is no number leaves the record's value in force.
  const double overlap = typedValue(overlapTextField_).value_or(settings.tileOverlap * factor);
  const double width = typedValue(tileWidthTextField_).value_or(0);
  const double height = typedValue(tileHeightTextField_).value_or(0);
  // Both sides must be larger than the overlap: tiles of 100 by 80 with an overlap of 80 would
  // advance 20 across but 0 down.
  return overlap >= 0 && overlap < width && overlap < height;
}
