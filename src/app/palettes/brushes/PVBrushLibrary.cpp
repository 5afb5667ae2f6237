/*
 * Reads a folder of brush files into rows that a table shows column by column, and lends, copies
 * or deletes brushes by row index. Each load replaces all the rows, so an index holds only until
 * the next load or deletion. A row whose file could not be read within the limits has a file and a
 * name but no brush, which is why the drag methods test for one while deletion needs just the
 * file.
 */
#include "app/palettes/brushes/PVBrushLibrary.h"

#include "platform/gui/controls/images/PointSizedImages.h"
#include "app/palettes/brushes/PVBrushLibraryFolders.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"
#include "platform/system/WorkspaceServices.h"

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
using platform::localized;

namespace {

// The extension must match exactly, including case. A size that cannot be read rejects the file
// instead of throwing, and a file of exactly the maximum size passes. Rejected files get no row at
// all.
bool isBrushFile(const PVBrushLibraryFolders::Entry& entry)
{
  if (entry.isFolder || fs::path(entry.path).extension() != std::string(".") + PVBrushLibraryFolders::kBrushExtension)
    return false;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(entry.path, error);
  return !error && size <= PVBrushLibraryFolders::kMaxBrushFileSize;
}

void showTrashFailure(const std::string& message, const std::string& reason)
{
  platform::gui::Alert alert;
  alert.setMessageText(message);
  alert.setInformativeText(reason);
  alert.setAlertStyle(platform::gui::AlertStyle::Critical);
  alert.runModal();
}

}  // namespace

PVBrushLibrary::PVBrushLibrary()
{
  rows_.reserve(10);
}

void PVBrushLibrary::loadBrushLibraryFromDirectory(const std::string& folder, platform::ReadBudget::Limits limits)
{
  rows_.clear();
  draggedCopy_.reset();
  platform::ReadBudget budget(limits);
  const auto start = std::chrono::steady_clock::now();
  // Reading stops when either the time since this load began or the budget's conversion time runs
  // out. The steady clock keeps changes to the system time from affecting it.
  const auto timeLeft = [&] {
    return std::chrono::steady_clock::now() - start < std::chrono::duration<double>(limits.conversionSeconds) &&
           budget.conversionTimeLeft();
  };
  for (const PVBrushLibraryFolders::Entry& entry : PVBrushLibraryFolders::entriesOf(folder)) {
    if (!isBrushFile(entry))
      continue;
    if (!timeLeft()) {
      // The loop goes on instead of ending, so the remaining brush files are still listed, though
      // none is opened.
      addUnreadableRow(entry.path);
      continue;
    }
    // One budget serves the whole folder, so its count carries over between files. If it stood at
    // 2 and reads 3 afterwards, this file was refused and gets an unreadable row; if still 2, a
    // failed read is skipped without a row.
    const std::uint64_t refusalsBefore = budget.refusals();
    auto read = PVBrush::brushFromFile(entry.path, nullptr, &budget);
    if (budget.refusals() != refusalsBefore) {
      addUnreadableRow(entry.path);
      continue;
    }
    if (!read)
      continue;
    std::shared_ptr<PVBrush> brush = std::move(read.value());
    brush->setSupportingFile(entry.path);
    Row row;
    row.file = entry.path;
    // Both images are made once at load, so objectValue only returns stored ones while the table
    // paints.
    row.thumbnail = platform::gui::qImageAtPointSize(brush->makeThumbnailSized({kThumbnailSide, kThumbnailSide}));
    row.strokeImage = platform::gui::qImageAtPointSize(brush->strokeImage());
    row.name = QString::fromStdString(brush->brushName().value_or(std::string()));
    // Moved last, because the images and the name are taken from the brush first.
    row.brush = std::move(brush);
    rows_.push_back(std::move(row));
  }
}

void PVBrushLibrary::addUnreadableRow(const std::string& file)
{
  Row row;
  row.file = file;
  row.name = QString::fromStdString(fs::path(file).stem().string() + " " + localized("(unreadable)"));
  rows_.push_back(std::move(row));
}

QVariant PVBrushLibrary::objectValue(int column, std::size_t row) const
{
  if (row >= rows_.size())
    return {};
  switch (column) {
  case 0:
    return rows_[row].thumbnail;
  case 1:
    return rows_[row].strokeImage;
  case 2:
    return rows_[row].name;
  default:
    return {};
  }
}

QImage PVBrushLibrary::dragImageForRow(std::size_t row) const
{
  if (row >= rows_.size() || !rows_[row].brush)
    return {};
  return platform::gui::qImageAtPointSize(rows_[row].brush->makeThumbnailSized({kDragImageSide, kDragImageSide}));
}

bool PVBrushLibrary::writeRowToPasteboard(std::size_t row, platform::gui::Pasteboard& pasteboard)
{
  if (row >= rows_.size() || !rows_[row].brush)
    return false;
  std::shared_ptr<PVBrush> copy = rows_[row].brush->copyMe();
  if (!copy || !PVBrushPboard::write(pasteboard, copy, kSenderClass, true))
    return false;
  // Kept until the next successful drag or the next load; a failed write leaves the previous copy
  // in place.
  draggedCopy_ = std::move(copy);
  return true;
}

std::shared_ptr<PVBrush> PVBrushLibrary::brushAtIndex(std::size_t index) const
{
  // This is the row's own brush, not a copy, so a caller must copy it before changing it.
  // Unreadable rows and indexes past the end give null.
  return index < rows_.size() ? rows_[index].brush : nullptr;
}

bool PVBrushLibrary::deleteBrushAtIndex(std::size_t index)
{
  if (index >= rows_.size())
    return false;
  const std::string file = rows_[index].file;
  // A row without a file is refused in the same way as a system brush.
  if (file.empty() || PVBrushLibraryFolders::isSystemBrush(file)) {
    platform::gui::Alert alert;
    alert.setMessageText(localized("System Brush"));
    alert.setInformativeText(localized("Cannot Delete System Brush"));
    alert.setAlertStyle(platform::gui::AlertStyle::Critical);
    alert.runModal();
    return false;
  }
  platform::gui::Alert ask;
  ask.setMessageText(localized("Deleting Brush"));
  ask.setInformativeText(fs::path(file).stem().string() + " " + localized("will be moved to the trash."));
  ask.setAlertStyle(platform::gui::AlertStyle::Informational);
  ask.addButtonWithTitle(localized("OK"));
  ask.addButtonWithTitle(localized("Cancel"));
  if (ask.runModal() != platform::gui::kAlertFirstButtonReturn)
    return false;
  std::string reason;
  if (!platform::Workspace::moveToTrash(file, &reason)) {
    showTrashFailure(localized("Deleting Brush"), reason);
    return false;
  }
  // Erased only once the file is in the trash, so a failure keeps the row. Later rows move up:
  // after row 1 of 3 goes, the former row 2 is row 1.
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}
