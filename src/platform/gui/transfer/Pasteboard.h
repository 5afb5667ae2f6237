#pragma once
// A pasteboard: the general one over the window system's clipboard, or the
// one of a single drag. Data is declared by type, then written per type;
// readers ask for the types present and read what they want.
//
// Types are our names; on the window system they travel as MIME types so
// that other programs understand them: PDF, TIFF, PostScript, text and file
// names under their usual types (TIFF reads take PNG and JPEG too, TIFF
// writes add PNG), colours as Qt's colour type plus a private type that
// keeps the colour space and components, and every other type as
// "application/x-pellmark-" + the name, holding a binary property list.
//
// What a pasteboard holds comes from outside (another program, or a drop):
// property lists are read within the limits below and a malformed one reads
// as absent.

#include "platform/color/Color.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/plist/PlistValue.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace platform::gui {

inline const char* const kPDFPboardType = "NSPDFPboardType";
inline const char* const kTIFFPboardType = "NSTIFFPboardType";
inline const char* const kPostScriptPboardType = "NSPostScriptPboardType";
inline const char* const kStringPboardType = "NSStringPboardType";
// A property list: an array of absolute paths of local files.
inline const char* const kFilenamesPboardType = "NSFilenamesPboardType";
inline const char* const kColorPboardType = "NSColorPboardType";

// Bounds for property lists read from a pasteboard.
inline constexpr PlistLimits kPasteboardPlistLimits{std::size_t(1) << 28, 64, std::size_t(1) << 22};

class Pasteboard {
public:
  ~Pasteboard();
  Pasteboard(const Pasteboard&) = delete;
  Pasteboard& operator=(const Pasteboard&) = delete;

  // The clipboard's pasteboard; needs the Qt application.
  static Pasteboard& general();
  // An empty pasteboard for a drag this process is about to start.
  static std::shared_ptr<Pasteboard> forDrag();
  // The data a drop delivered, read only. Nothing is copied: the pasteboard
  // is valid while Qt's event is.
  static std::shared_ptr<Pasteboard> forDropData(const QMimeData* data);

  // The MIME type a type travels as.
  static std::string mimeTypeForType(const std::string& type);

  // --- Writing --------------------------------------------------------------------
  // Clears the pasteboard and declares what will be written; answers the
  // new change count.
  int declareTypes(const std::vector<std::string>& types);
  // False for a type not declared, a pasteboard that is not ours to write
  // (a drop, or a clipboard another program has taken since), or a value
  // that cannot be written.
  bool setData(const PlistData& data, const std::string& type);
  bool setPropertyList(const PlistValue& value, const std::string& type);
  bool setString(const std::string& string, const std::string& type);
  bool setColor(const Color& color);

  // --- Reading ---------------------------------------------------------------------
  // The types present, in the order they were declared (or offered).
  const std::vector<std::string>& types() const;
  bool hasType(const std::string& type) const;
  // The first of `wanted` present.
  std::optional<std::string> availableTypeFromArray(const std::vector<std::string>& wanted) const;
  std::optional<PlistData> dataForType(const std::string& type) const;
  std::optional<PlistValue> propertyListForType(const std::string& type) const;
  // The absolute paths of the file list; other entries are skipped.
  std::vector<std::string> filenames() const;
  std::optional<std::string> stringForType(const std::string& type) const;
  std::optional<Color> color() const;
  // Whether an image can be made from what is here (PDF, TIFF and the other
  // bitmaps, PostScript, or files).
  bool canReadImage() const;

  // Counts every change of the clipboard, ours and other programs'. A drag
  // pasteboard counts its declarations.
  int changeCount() const { return changeCount_; }

  // Whether this is the data of a drag this process started: only then do
  // in-process references on it mean anything.
  bool isInProcess() const;

  // The data object Qt carries (the drag's, or the drop's).
  QMimeData* mimeData() const;

private:
  enum class Kind { General, Drag, Drop };
  class Data;

  explicit Pasteboard(Kind kind);
  QMimeData* writableData() const;
  void clipboardChanged();
  void recache() const;

  Kind kind_;
  QPointer<QMimeData> data_;          // ours (drag, general) or a drop's
  std::unique_ptr<QMimeData> owned_;  // a drag's data before Qt takes it
  int changeCount_ = 0;
  mutable bool cacheValid_ = false;
  mutable std::vector<std::string> types_;
  mutable bool canReadImage_ = false;

  friend class DragSession;
  // Hands the data object to Qt's drag.
  QMimeData* releaseDataForDrag();
};

}  // namespace platform::gui
