#pragma once
// The document as a file: its design, colour model and colour space,
// swatches, the twelve document brushes, file information, print
// information and the saved window state, written to and read from one
// binary property list ("PellmarkFile2"), and the older generation
// ("PellmarkFile") read and upgraded when saved.
//
// This half stands without a window. What the window adds reaches it
// through small interfaces: the view state to save, the alerts the user
// sees and the Save As panel. Without them the document writes back the
// view state it read and shows nothing.

#include "model/PVDesign.h"
#include "model/PVDocumentColorInfo.h"
#include "model/PVFileExportContext.h"
#include "model/PVPrintInfo.h"
#include "model/PVViewState.h"

#include "graphics/services/PVContextInfo.h"

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/drawing/ImageContext.h"
#include "platform/plist/PlistNode.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/ProblemReport.h"
#include "platform/runtime/Result.h"
#include "platform/values/BezierPath.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

class PVArrowheadManager;
class PVBrush;
class PVGradientFill;
class PVObjectSerialNumRegistry;
class PVProgress;
class PVTextObjectTextSystem;

// Posted (object: the document) before a save, an export or a print reads
// the design: editors end the object they edit. A save that writes the
// document's file says so under PVWillWriteDocumentFileKey (a bool): only
// then does the file hold the step that ending makes.
inline constexpr char PVDocumentWillSaveExportOrPrint[] = "PVDocumentWillSaveExportOrPrint";
inline constexpr char PVWillWriteDocumentFileKey[] = "PVWillWriteDocumentFile";

inline constexpr char kPellmarkFileType[] = "PellmarkFile2";
inline constexpr char kOlderPellmarkFileType[] = "PellmarkFile";

// The window's state at the moment of saving.
class PVViewStateProvider {
public:
  virtual ~PVViewStateProvider() = default;
  virtual PVViewState viewStateToSave() const = 0;
};

// What the user is told, and the Save As panel. Every method does nothing
// (or declines) unless overridden.
class PVDocumentAlerts {
public:
  virtual ~PVDocumentAlerts() = default;
  // A modal alert with one "OK" button.
  virtual void showAlert(const std::string& /*title*/, const std::string& /*message*/) {}
  // The fonts the file names that are not installed, one text: heading,
  // then one line per font.
  virtual void showMissingFonts(const std::string& /*message*/) {}
  // Values that were damaged and replaced or skipped while reading, one
  // report; the alert words each entry with its place.
  virtual void showReadProblems(const platform::ProblemReport& /*problems*/) {}
  virtual void showSaveFailed(const std::string& /*reason*/) {}
  // The Save As panel, starting with `suggestedPath`; nothing when cancelled.
  virtual std::optional<std::string> chooseSavePath(const std::string& /*suggestedPath*/) { return std::nullopt; }
};

class PVGraphicsDocument : public PVDocumentColorInfo {
public:
  static constexpr std::size_t kNumDocumentBrushes = 12;
  static constexpr double kFileGeneration = 2.1;
  static constexpr char kCreatedBy[] = "Pellmark 1.4.1";

  using Swatch = std::variant<platform::Color, std::shared_ptr<PVGradientFill>>;
  // Swatches are dropped where the palette shows them, which for a long
  // list is mostly near its front: a deque takes them there without
  // shifting the rest.
  using SwatchList = std::deque<Swatch>;
  using BrushSlots = std::array<std::shared_ptr<PVBrush>, kNumDocumentBrushes>;

  // A new document: a new design in generic RGB, no file, no swatches.
  PVGraphicsDocument();
  ~PVGraphicsDocument() override;
  PVGraphicsDocument(const PVGraphicsDocument&) = delete;
  PVGraphicsDocument& operator=(const PVGraphicsDocument&) = delete;

  // --- Colour --------------------------------------------------------------------
  platform::ColorSpacePtr documentColorSpace() const override { return documentColorSpace_; }
  std::int64_t documentColorModel() const override { return documentColorModel_; }
  // A CMYK space makes the model CMYK, an RGB space RGB; others keep it.
  void setDocumentColorSpace(platform::ColorSpacePtr space);

  // --- Contents --------------------------------------------------------------------
  PVDesign& design() const { return *design_; }
  // The text stack in which text objects are edited in place, made on first
  // need; none while no editor is installed.
  PVTextObjectTextSystem* textObjectTextSystem();
  const std::shared_ptr<PVObjectSerialNumRegistry>& objectSerialNumRegistry() const { return registry_; }
  SwatchList& swatches() { return swatches_; }
  BrushSlots& documentBrushes() { return documentBrushes_; }
  std::string fileTitle, fileArtist, fileCopyright, fileComments;
  PVPrintInfo printInfo;
  // The name shown while saving.
  std::string actualFilename = "Untitled";

  // --- Printing ----------------------------------------------------------------------
  // Puts the print arguments back to their defaults.
  void initPrintArguments();
  platform::PlistDictionary& printArguments() { return printArguments_; }
  const platform::PlistDictionary& printArguments() const { return printArguments_; }
  // Rebuilds the paper and printable-area paths from the print information,
  // first turning the paper to its orientation (and keeping that), both in
  // drawing points: divided by the print scale.
  void setPageBoundsPaths();
  // The paper at the origin, a line 1 wide; made on first request.
  const platform::BezierPath& pageBoundsPath();
  // The printable area, dashed (1, 1).
  const platform::BezierPath& pageMarginsPath();

  // --- Export ------------------------------------------------------------------------
  // Puts the export choices back to their defaults.
  void initializeFileExportContext() { fileExportContext_ = PVFileExportContext{}; }
  // The one record every export option view of this document edits.
  PVFileExportContext* fileExportContext() { return &fileExportContext_; }

  // --- File ------------------------------------------------------------------------
  const std::string& fileType() const { return fileType_; }
  const std::string& filePath() const { return filePath_; }

  // --- Window side -----------------------------------------------------------------
  void setViewStateProvider(PVViewStateProvider* provider) { viewStateProvider_ = provider; }
  void setAlerts(PVDocumentAlerts* alerts) { alerts_ = alerts; }
  void setProgressPanel(PVProgress* panel) { progressPanel_ = panel; }
  // Which fonts are installed; the platform's font list unless set.
  void setFontAvailability(std::function<bool(const std::string&)> isAvailable);
  // The arrowheads a read adds the file's own to and a save takes the user
  // arrowheads from: the application's set (the settings hub's, made on
  // first need) unless set. A document with a set of its own reads and
  // saves without touching the application's.
  void setArrowheadManager(std::shared_ptr<PVArrowheadManager> arrowheads) { arrowheads_ = std::move(arrowheads); }
  // The read window state, until the window applies it.
  const std::optional<PVViewState>& savedViewState() const { return savedViewState_; }
  void clearSavedViewState() { savedViewState_.reset(); }

  // --- Reading results ---------------------------------------------------------------
  bool doa() const { return doa_; }
  bool showNewDocumentSheet() const { return showNewDocumentSheet_; }
  bool missingFonts() const { return missingFonts_; }
  const std::string& missingFontsErrorMessageString() const { return missingFontsMessage_; }
  const platform::ProblemReport& readProblems() const { return readProblems_; }

  // --- Writing ---------------------------------------------------------------------
  // The whole file as one dictionary; posts PVDocumentWillSaveExportOrPrint
  // first. Nothing for a type other than "PellmarkFile2".
  std::optional<platform::PlistDictionary> propertyListRepresentationOfType(const std::string& type);
  // The file's bytes; empty for another type or when serializing failed.
  std::vector<std::uint8_t> dataRepresentationOfType(const std::string& type);
  // The stored swatch array; nothing without swatches.
  std::optional<platform::PlistArray> propertyListRepresentationOfSwatches() const;

  // Replaces the file at `path` atomically; on failure, with the reason, the
  // file there is untouched. Does not change the document's path.
  platform::Result<void> writeToFile(const std::string& path);
  // The user's Save. A document of the older generation is moved to its
  // path followed by "2" first and saved there as "PellmarkFile2"; when that
  // name is taken or the move fails, the Save As panel is asked for another
  // name instead. A document without a file goes to the Save As panel too.
  // Failures are shown through the alerts; answers whether the file was
  // written.
  bool saveDocument();
  // Writes to `path` and makes it the document's file, of the current type;
  // the file then gets the design's picture as its icon.
  bool saveDocumentTo(const std::string& path);
  // The icon a saved file shows: the visible layers fitted together into
  // 128 × 128 points over the design's background, guidelines as the window
  // shows them, framed in black. Nothing when the image cannot be made.
  std::unique_ptr<platform::ImageContext> previewIcon() const;

  // --- Reading ---------------------------------------------------------------------
  // Reads a file of either generation. A failure, with the reason, when the
  // type is not a document type or the file is unreadable (then doa() is set
  // too); a success when the document is to be made, also for a file of a
  // later generation, which is refused with an alert and doa() set.
  platform::Result<void> readFromFile(const std::string& path, const std::string& type);
  // The same for a file's bytes already in memory; `shownName` is what the
  // progress panel names. Leaves the document's path as it was.
  platform::Result<void> readFromData(std::span<const std::uint8_t> bytes, const std::string& type,
                                      const std::string& shownName);
  // Applies a decoded file dictionary; every value is checked and a damaged
  // one keeps its default and is reported in readProblems().
  void readDesignFromDictionary(const platform::PlistDictionary& dict);
  // The same with the design's layers given apart from `dict` (which then
  // need not hold them), read one graphic at a time.
  void readDesign(const platform::PlistDictionary& dict, const platform::PlistNode& layers);
  void loadSwatchesFromPropertyListArray(const platform::PlistArray& array, PVContextInfo& context);

private:
  PVViewState viewStateToSave() const;
  // PVDocumentWillSaveExportOrPrint for a write of the document's file.
  void postWillWriteFile();
  // Hands the whole file to `out`, graphic by graphic, and answers its top
  // dictionary; the file's writers run it.
  platform::PlistRef writeDocument(platform::PlistWriter& out);
  // How many objects the file is expected to hold at most, so that its
  // references are sized once.
  std::uint64_t objectEstimate() const;
  void setPreviewIconOfFile(const std::string& path) const;
  void readFonts(const platform::PlistDictionary& dict, platform::ProblemReport& problems);
  void readArrowheads(const platform::PlistDictionary& dict, PVContextInfo& context,
                      platform::ProblemReport& problems);
  void readColorSpace(const platform::PlistDictionary& dict, platform::ProblemReport& problems);
  void readFileInformation(const platform::PlistDictionary& dict, platform::ProblemReport& problems);
  PVArrowheadManager& arrowheadManager();
  void readPrintInfo(const platform::PlistDictionary& dict, platform::ProblemReport& problems);
  void readBrushes(const platform::PlistDictionary& dict, platform::ProblemReport& problems,
                   platform::ReadBudget& budget);
  void readViewState(const platform::PlistDictionary& dict, platform::ProblemReport& problems);
  void beginProgress(double step, const std::string& label1, const std::string& label2);
  void endProgress();

  std::shared_ptr<PVObjectSerialNumRegistry> registry_;
  platform::ColorSpacePtr documentColorSpace_;
  std::int64_t documentColorModel_ = kRGB;
  std::unique_ptr<PVDesign> design_;
  std::unique_ptr<PVTextObjectTextSystem> textObjectTextSystem_;
  SwatchList swatches_;
  BrushSlots documentBrushes_;
  std::string fileType_ = kPellmarkFileType;
  std::string filePath_;
  std::optional<PVViewState> savedViewState_;
  PVViewStateProvider* viewStateProvider_ = nullptr;
  PVDocumentAlerts* alerts_ = nullptr;
  PVProgress* progressPanel_ = nullptr;
  std::shared_ptr<PVArrowheadManager> arrowheads_;
  std::function<bool(const std::string&)> fontIsAvailable_;
  bool doa_ = false;
  bool showNewDocumentSheet_ = true;
  bool missingFonts_ = false;
  std::string missingFontsMessage_;
  platform::ProblemReport readProblems_;
  platform::PlistDictionary printArguments_;
  std::optional<platform::BezierPath> pageBoundsPath_;
  PVFileExportContext fileExportContext_;
  platform::BezierPath pageMarginsPath_;
};
