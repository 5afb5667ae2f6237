#pragma once
// The context handed unchanged down every reader and writer of graphics
// below a document, a brush, a paste or a drop: the registry that numbers
// the graphics read, the colour table their colours are found in, the
// arrowhead set a file's own arrowheads join, the document's colour space,
// the file's generation and the progress panel to advance. The reader at
// the top fills what it has once; readers below it take these from here and
// never from the settings hub, so that two reads at once, or a brush read
// inside a document read, cannot reach into each other's tables. What is
// left empty stays unused: without a registry graphics take no serial
// numbers, without a colour table colorway colours stay plain.
//
// A document read spends one budget (`budget`): the bytes its pictures
// decompress to and their pixels, and the time their conversions take,
// counted across all of them. Its EPS pictures are converted side by side
// once their list is read (PVPictureConversionBatch).
//
// Readers of files meet damaged and foreign data. What they skip or repair
// they note in `problems`, so the user sees one report at the end instead
// of an alert per object.

#include "graphics/services/PVProgress.h"

#include "geometry/ColorArchiveCache.h"
#include "geometry/SavedColorArchives.h"

#include "platform/color/ColorSpace.h"
#include "platform/runtime/ProblemReport.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/ReadBudget.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

class PVArrowheadManager;
class PVColorwayManager;
class PVFullColorBitmapGraphic;
class PVObjectSerialNumRegistry;

// An EPS picture read while a PVPictureConversionBatch is open, waiting for
// its conversion, and the place it was found in.
struct PVWaitingConversion {
  std::shared_ptr<PVFullColorBitmapGraphic> picture;
  std::vector<platform::ProblemPlace> place;
};

// A placed picture read from its stored bytes, whose archive was that long.
struct PVPictureRead {
  std::int64_t archiveLength = 0;
  std::shared_ptr<const PVFullColorBitmapGraphic> graphic;
};

// Orders stored pictures by length, then bytes: pictures of different
// lengths are told apart without reading them. Found by any bytes.
struct PVPictureBytesOrder {
  using is_transparent = void;
  bool operator()(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) const
  {
    if (a.size() != b.size())
      return a.size() < b.size();
    return !a.empty() && std::memcmp(a.data(), b.data(), a.size()) < 0;
  }
};

// The first placement of an EPS picture converted while a document is
// read, and what its conversion reported.
struct PVEPSConversion {
  std::shared_ptr<const PVFullColorBitmapGraphic> picture;
  std::vector<std::string> problems;
};

struct PVContextInfo {
  // "DocumentColorSpace": the colour space of the document being read; none
  // when the reader does not know it (gradients then take their own).
  platform::ColorSpacePtr documentColorSpace;
  // Damaged or dangling values that were replaced or skipped while reading.
  platform::ProblemReport problems;
  PVProgress* progressPanel = nullptr;  // not owned; none: no steps
  // Reading: what the pictures read may still take, of the process's
  // default limits unless the reader sets others.
  platform::ReadBudget budget{};
  // Reading: the EPS pictures waiting to be converted together when the
  // outermost of the open batches closes, and how many batches are open.
  std::vector<PVWaitingConversion> waitingConversions{};
  int openConversionBatches = 0;
  // Reading: the first graphic read of each placed PDF picture, by its
  // stored bytes: a picture placed many times is opened, tried and masked
  // once, and its placements share what that made.
  std::map<platform::PlistData, PVPictureRead, PVPictureBytesOrder> pdfPicturesRead{};
  // Reading: the EPS pictures converted so far, by their EPS data: a
  // picture placed many times is converted once, and its placements share
  // what that made.
  std::map<std::vector<std::uint8_t>, PVEPSConversion, PVPictureBytesOrder> epsConversions{};
  // Reading: numbers the graphics read; none gives them no numbers.
  std::shared_ptr<PVObjectSerialNumRegistry> serialNumRegistry = nullptr;
  // Reading: the table stored colour indexes name and colorway colours are
  // kept in; none leaves colorway colours without a table.
  std::shared_ptr<PVColorwayManager> colorTable = nullptr;
  // Reading: the set the arrowheads a file brings join (the document's);
  // none keeps them out.
  PVArrowheadManager* arrowheads = nullptr;  // not owned
  // Reading: the plain colours read so far, by their archives' bytes; the
  // graphics of a file share few colours among many copies.
  ColorArchiveCache colorArchives{};
  // The file's generation marker (1.0 for a file that has none); nothing
  // outside a document read.
  std::optional<double> fileGeneration = std::nullopt;
  // Writing: the names of the arrowheads the graphics written so far use;
  // the document file stores the user arrowheads among them.
  std::set<std::string, std::less<>> arrowNamesSet{};
  // Writing: the names of the fonts the text written so far was set in;
  // the document file stores them.
  std::set<std::string, std::less<>> fontNamesSet{};
  // Writing: the plain colours archived so far, for the graphics that use
  // them again.
  SavedColorArchives savedColorArchives{};

  // One step per graphic read or written; nothing without a panel.
  void incrementProgressPanel()
  {
    if (progressPanel)
      progressPanel->incrementProgressPanel();
  }
  void reportProblem(std::string problem) { problems.report(std::move(problem)); }
};
