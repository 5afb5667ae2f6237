#pragma once
// The brushes of one library folder, in the order the file system gives
// them; each remembers the file it was read from. Subfolders, other files,
// files over 64 MB and files that are no sound brush are skipped without a
// word. Each row's 64 × 64 thumbnail and sample stroke are made once, when
// the library is read: the table asks for them at every paint.
//
// A folder is read within one budget of memory and time, whatever it holds:
// brush files can claim images of gigabytes each, and a folder of a few
// such files would otherwise take minutes and more memory than the machine
// has. A brush the budget refused anything for, and every brush after the
// time ran out, is listed by its file's name as unreadable, without a brush:
// it cannot be chosen or dragged, and a user brush can still be deleted.
//
// System brushes cannot be deleted; a user brush goes to the trash, and
// stays listed (its file untouched) when the trash refuses it.

#include "platform/runtime/ReadBudget.h"

#include <QImage>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class PVBrush;

namespace platform::gui {
class Pasteboard;
}

class PVBrushLibrary {
public:
  static constexpr char kSenderClass[] = "PVBrushLibrary";
  static constexpr int kThumbnailSide = 64;
  static constexpr int kDragImageSide = 32;

  // What reading one library folder may take in all; real brushes need a
  // small part of it.
  static constexpr platform::ReadBudget::Limits kReadLimits{std::uint64_t{256} << 20, 20};

  PVBrushLibrary();

  void loadBrushLibraryFromDirectory(const std::string& folder, platform::ReadBudget::Limits limits = kReadLimits);

  std::size_t count() const { return rows_.size(); }
  // Column 0: the thumbnail, 1: the stroke image (QImage); 2: the name.
  QVariant objectValue(int column, std::size_t row) const;
  QImage dragImageForRow(std::size_t row) const;
  // Starts a drag of `row`: a copy of its brush, kept alive until
  // dragEnded(), goes on `pasteboard` as the library's. False for no row.
  bool writeRowToPasteboard(std::size_t row, platform::gui::Pasteboard& pasteboard);
  void dragEnded() { draggedCopy_.reset(); }
  // Nothing for a row listed as unreadable.
  std::shared_ptr<PVBrush> brushAtIndex(std::size_t index) const;
  // Asks, then moves the brush's file to the trash; true when it went.
  bool deleteBrushAtIndex(std::size_t index);

private:
  struct Row {
    std::shared_ptr<PVBrush> brush;  // none when unreadable
    std::string file;
    QImage thumbnail;
    QImage strokeImage;
    QString name;
  };

  void addUnreadableRow(const std::string& file);

  std::vector<Row> rows_;
  std::shared_ptr<PVBrush> draggedCopy_;
};
