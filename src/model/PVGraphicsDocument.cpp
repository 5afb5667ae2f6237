#include "model/PVGraphicsDocument.h"

#include "model/PVPrintArguments.h"

#include "geometry/KeyedArchiving.h"
#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVPictureConversionBatch.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"
#include "graphics/services/PVProgress.h"
#include "graphics/services/PVSettingsHub.h"
#include "graphics/text/PVTextObjectTextSystem.h"

#include "platform/runtime/DebugLog.h"
#include "platform/system/FileBytes.h"
#include "platform/system/MappedFile.h"
#include "platform/text/FontManager.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/plist/OpenedPlist.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/plist/PlistTreeWriter.h"
#include "platform/system/Workspace.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

constexpr char kPrimitiveCountKey[] = "k043";   // integer: how many graphics the document holds
constexpr char kBrushesKey[] = "k057";          // array: the document's brushes
constexpr char kFontNamesKey[] = "k066";        // array: the names of the fonts the text is set in
constexpr char kArrowheadsKey[] = "k067";       // dictionary: the user arrowheads the paths use
constexpr char kPaperWidthKey[] = "k069";       // real: the paper's width
constexpr char kPaperHeightKey[] = "k070";      // real: the paper's height
constexpr char kOrientationKey[] = "k071";      // integer: the print orientation, 0 portrait, 1 landscape
constexpr char kViewStateKey[] = "k072";        // dictionary: what the file keeps of its window
constexpr char kColorModelKey[] = "k089";       // integer: the document's colour model
constexpr char kSwatchesKey[] = "k114";         // array: the swatches, colours and gradients
constexpr char kColorSpaceKey[] = "k120";       // data: the archived document colour space
constexpr char kLaterGenerationKey[] = "k129";  // real: set by later versions whose files this one cannot read
constexpr char kCreatedByKey[] = "FileCreatedBy:";       // string: the program and version that wrote the file
constexpr char kFileTitleKey[] = "File Title";           // string: the file information's title
constexpr char kFileArtistKey[] = "File Artist";         // string: the file information's artist
constexpr char kFileCopyrightKey[] = "File Copyright";   // string: the file information's copyright
constexpr char kFileCommentsKey[] = "File Comments";     // string: the file information's comments
constexpr char kFileGenerationKey[] = "FileGeneration";  // real: the file format's generation; 1.0 when absent

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool isOneOfTheDocumentTypes(const std::string& type)
{
  return type == kPellmarkFileType || type == kOlderPellmarkFileType;
}

bool isPositiveLength(double value) { return std::isfinite(value) && value > 0; }

void reportDamaged(platform::ProblemReport& problems, const std::string& what)
{
  problems.report("The " + what + " stored in the file is damaged; the default was used.");
}

}  // namespace

PVGraphicsDocument::PVGraphicsDocument()
    : registry_(std::make_shared<PVObjectSerialNumRegistry>()),
      documentColorSpace_(platform::ColorSpace::genericRGB()),
      design_(std::make_unique<PVDesign>(this))
{
  initPrintArguments();
  initializeFileExportContext();
}

PVGraphicsDocument::~PVGraphicsDocument() = default;

PVTextObjectTextSystem* PVGraphicsDocument::textObjectTextSystem()
{
  if (!textObjectTextSystem_)
    textObjectTextSystem_ = PVTextObjectTextSystem::create();
  return textObjectTextSystem_.get();
}

void PVGraphicsDocument::setDocumentColorSpace(platform::ColorSpacePtr space)
{
  if (!space)
    return;
  documentColorSpace_ = std::move(space);
  if (documentColorSpace_->model() == platform::ColorSpaceModel::CMYK)
    documentColorModel_ = kCMYK;
  else if (documentColorSpace_->model() == platform::ColorSpaceModel::RGB)
    documentColorModel_ = kRGB;
}

void PVGraphicsDocument::initPrintArguments()
{
  printArguments_ = defaultPrintArguments();
}

void PVGraphicsDocument::setPageBoundsPaths()
{
  printInfo.orientPaper();
  platform::Size paper = printInfo.paperSize();
  platform::Rect imageable = printInfo.imageablePageBounds();
  const double scale = printInfo.divisorScale();
  if (scale != 1) {
    paper = {paper.width / scale, paper.height / scale};
    imageable = {imageable.minX() / scale, imageable.minY() / scale, imageable.width() / scale,
                 imageable.height() / scale};
  }
  pageBoundsPath_ = platform::BezierPath::withRect({0, 0, paper.width, paper.height});
  pageBoundsPath_->setLineWidth(1);
  pageMarginsPath_ = platform::BezierPath::withRect(imageable);
  pageMarginsPath_.setLineWidth(1);
  pageMarginsPath_.setLineDash({1, 1}, 0);
}

const platform::BezierPath& PVGraphicsDocument::pageBoundsPath()
{
  if (!pageBoundsPath_)
    setPageBoundsPaths();
  return *pageBoundsPath_;
}

const platform::BezierPath& PVGraphicsDocument::pageMarginsPath()
{
  if (!pageBoundsPath_)
    setPageBoundsPaths();
  return pageMarginsPath_;
}

void PVGraphicsDocument::setFontAvailability(std::function<bool(const std::string&)> isAvailable)
{
  fontIsAvailable_ = std::move(isAvailable);
}

void PVGraphicsDocument::beginProgress(double step, const std::string& label1, const std::string& label2)
{
  if (progressPanel_)
    progressPanel_->beginProgressPanelWithIncrement(step, label1, label2);
}

void PVGraphicsDocument::endProgress()
{
  if (progressPanel_)
    progressPanel_->endProgressPanel();
}

// --- Writing -------------------------------------------------------------------

PVViewState PVGraphicsDocument::viewStateToSave() const
{
  if (viewStateProvider_)
    return viewStateProvider_->viewStateToSave();
  return savedViewState_.value_or(PVViewState{});
}

std::optional<platform::PlistArray> PVGraphicsDocument::propertyListRepresentationOfSwatches() const
{
  if (swatches_.empty())
    return std::nullopt;
  platform::PlistArray array;
  for (const auto& swatch : swatches_) {
    if (const auto* color = std::get_if<platform::Color>(&swatch))
      array.emplace_back(archiveColor(*color));
    else if (const auto& fill = std::get<std::shared_ptr<PVGradientFill>>(swatch))
      array.emplace_back(fill->propertyListRepresentation());
  }
  return array;
}

void PVGraphicsDocument::postWillWriteFile()
{
  platform::NotificationCenter::defaultCenter().post(PVDocumentWillSaveExportOrPrint, this,
                                                     {{PVWillWriteDocumentFileKey, true}});
}

std::optional<platform::PlistDictionary> PVGraphicsDocument::propertyListRepresentationOfType(const std::string& type)
{
  if (type != kPellmarkFileType)
    return std::nullopt;
  postWillWriteFile();
  platform::PlistValue document =
      platform::PlistTreeWriter::build([this](platform::PlistWriter& out) { return writeDocument(out); });
  return std::move(*document.asDictionary());
}

platform::PlistRef PVGraphicsDocument::writeDocument(platform::PlistWriter& out)
{
  // A fresh context gives this save empty font and arrowhead name sets.
  PVContextInfo context;
  context.progressPanel = progressPanel_;
  const std::int64_t primitiveCount = design_->primitiveCount();
  beginProgress(0.9 / static_cast<double>(primitiveCount + 1), platform::localized("Saving File:"),
                actualFilename + ".pl2");

  // The graphics first: writing them gathers the fonts and arrowheads
  // that the entries after them list.
  platform::PlistRefDictionary dict = design_->propertyListEntries(out, context);
  auto put = [&dict, &out](const char* key, platform::PlistValue value) { dict[key] = out.write(std::move(value)); };
  put(kCreatedByKey, kCreatedBy);
  put(kColorModelKey, documentColorModel_);
  put(kColorSpaceKey, archiveColorSpace(documentColorSpace_));
  put(kPrimitiveCountKey, primitiveCount);

  platform::PlistArray fontNames;
  for (const auto& name : context.fontNamesSet)  // sorted: equal documents give equal files
    fontNames.emplace_back(name);
  put(kFontNamesKey, std::move(fontNames));

  put(kArrowheadsKey, arrowheadManager().propertyListForNonSystemArrowHeadsIn(context.arrowNamesSet));
  if (auto swatches = propertyListRepresentationOfSwatches())
    put(kSwatchesKey, std::move(*swatches));

  put(kOrientationKey, printInfo.orientation);
  put(kPaperWidthKey, printInfo.paperWidth);
  put(kPaperHeightKey, printInfo.paperHeight);
  put(kFileTitleKey, fileTitle);
  put(kFileArtistKey, fileArtist);
  put(kFileCopyrightKey, fileCopyright);
  put(kFileCommentsKey, fileComments);

  platform::PlistArray brushes;
  for (std::size_t slot = 0; slot < documentBrushes_.size(); ++slot) {
    if (!documentBrushes_[slot])
      continue;
    brushes.emplace_back(static_cast<std::int64_t>(slot));
    brushes.emplace_back(documentBrushes_[slot]->propertyListRepresentation());
  }
  put(kBrushesKey, std::move(brushes));
  put(kViewStateKey, viewStateToSave().propertyListRepresentation());
  put(kFileGenerationKey, kFileGeneration);
  endProgress();
  return out.writeDictionary(dict);
}

std::uint64_t PVGraphicsDocument::objectEstimate() const
{
  // A graphic is its dictionary and a handful of values of its own (its
  // path's points, a few numbers): some six objects, since keys and most
  // numbers are shared with other graphics. A document with more starts
  // again with wider references, which costs at most the writing of the
  // objects the narrower ones could name (see BinaryPlistWriter). Counted
  // from what a reopened design has too, so that it saves to the same bytes
  // again.
  constexpr std::uint64_t kObjectsPerItem = 6;
  constexpr std::uint64_t kDocumentObjects = 256;
  const PVColorwayManager& table = *design_->colorwayManager();
  const auto items = static_cast<std::uint64_t>(design_->primitiveCount()) +
                     static_cast<std::uint64_t>(table.numColorsInColorway() * table.numColorways()) +
                     swatches_.size() + documentBrushes_.size();
  return kObjectsPerItem * items + kDocumentObjects;
}

std::vector<std::uint8_t> PVGraphicsDocument::dataRepresentationOfType(const std::string& type)
{
  if (type != kPellmarkFileType)
    return {};
  postWillWriteFile();
  auto result = platform::toBinary([this](platform::PlistWriter& out) { return writeDocument(out); }, objectEstimate(),
                                   platform::kWholeDesignLimits);
  return result.ok() ? std::move(result).value() : std::vector<std::uint8_t>{};
}

platform::Result<void> PVGraphicsDocument::writeToFile(const std::string& path)
{
  postWillWriteFile();
  // Read back with the same limits: nothing is written that the reader would refuse.
  return platform::writeBinaryFile(
      path, [this](platform::PlistWriter& out) { return writeDocument(out); }, objectEstimate(),
      platform::kWholeDesignLimits);
}

bool PVGraphicsDocument::saveDocumentTo(const std::string& path)
{
  if (platform::Result<void> written = writeToFile(path); !written) {
    if (alerts_)
      alerts_->showSaveFailed("The document could not be saved to \"" + path + "\": " + written.error());
    return false;
  }
  filePath_ = path;
  fileType_ = kPellmarkFileType;
  setPreviewIconOfFile(path);
  return true;
}

std::unique_ptr<platform::ImageContext> PVGraphicsDocument::previewIcon() const
{
  const double side = platform::Workspace::kIconSize;
  const platform::Rect frame(0, 0, side, side);
  auto icon = platform::ImageContext::create(frame.size);
  if (!icon)
    return nullptr;
  const std::shared_ptr<PVColor>& background = design_->backgroundColor();
  icon->setFillColor(background ? background->nsColor() : platform::Color::white());
  icon->fillRect(frame);
  // One box for every layer keeps the layers in register with each other.
  const platform::Rect visibleBox = design_->bbox();
  const bool guidelines = viewStateToSave().guidelinesShown;
  PVDrawOptions options = PVDrawingContext::currentOptions();
  options.suppressShadows = false;
  for (const auto& layer : design_->graphicsLayers()) {
    if (!layer->visible())
      continue;
    auto image = layer->imageOfListAtFixedSize(frame.size, 1.1, std::nullopt, guidelines, true, options, visibleBox,
                                               true, documentColorSpace_);
    if (image && image->firstBitmap())
      icon->drawBitmap(*image->firstBitmap(), frame);
  }
  platform::BezierPath border = platform::BezierPath::withRect(frame);
  border.setLineWidth(1);
  icon->setStrokeColor(platform::Color::black());
  icon->strokePath(border);
  return icon;
}

// An icon that cannot be made or stored costs the user nothing: the file
// shows its type's icon instead, so nothing is reported.
void PVGraphicsDocument::setPreviewIconOfFile(const std::string& path) const
{
  auto icon = previewIcon();
  if (!icon)
    return;
  const std::vector<std::uint8_t> rows = icon->rgbaRows();
  if (auto stored = platform::Workspace::setIconForFile(rows, icon->pixelsWide(), icon->pixelsHigh(), path); !stored)
    platform::debugLog("no icon for the saved file: " + stored.error());
}

bool PVGraphicsDocument::saveDocument()
{
  std::string target = filePath_;
  if (!filePath_.empty() && fileType_ == kOlderPellmarkFileType) {
    // The upgraded file takes the old one's name followed by "2". Another
    // file of that name is never overwritten: the user picks a name instead.
    const std::string upgraded = filePath_ + "2";
    std::error_code ec;
    const bool taken = std::filesystem::exists(std::filesystem::symlink_status(upgraded, ec));
    if (!taken) {
      std::filesystem::rename(filePath_, upgraded, ec);
      if (!ec) {
        filePath_ = upgraded;
        target = upgraded;
      } else {
        target.clear();
      }
    } else {
      target.clear();
    }
  }
  if (target.empty()) {
    auto chosen = alerts_ ? alerts_->chooseSavePath(filePath_.empty() ? actualFilename + ".pl2" : filePath_ + "2")
                          : std::nullopt;
    if (!chosen || chosen->empty())
      return false;
    target = *chosen;
  }
  return saveDocumentTo(target);
}

// --- Reading -------------------------------------------------------------------

platform::Result<void> PVGraphicsDocument::readFromFile(const std::string& path, const std::string& type)
{
  // The file is read where it lies, and let go once the design stands.
  std::optional<platform::MappedFile> file;
  if (isOneOfTheDocumentTypes(type)) {
    platform::Result<platform::MappedFile> mapped =
        platform::MappedFile::open(path, platform::kWholeDesignLimits.maxBytes);
    if (!mapped) {
      showNewDocumentSheet_ = false;
      readProblems_.clear();
      doa_ = true;
      return mapped.failure();
    }
    file = std::move(mapped).value();
  }
  const std::span<const std::uint8_t> bytes = file ? file->bytes() : std::span<const std::uint8_t>();
  if (platform::Result<void> read = readFromData(bytes, type, fileNameOf(path)); !read)
    return read;
  if (file && file->cutShort()) {
    // Another program cut the file short while it was read: what was read
    // past its new end was zeros, so the design stands on lost bytes.
    doa_ = true;
    return platform::Failure{"the file was cut short by another program while it was read"};
  }
  if (!doa_) {
    filePath_ = path;
    actualFilename = std::filesystem::path(path).stem().string();
    // A save of this document that was killed part-way left its temporary
    // file beside it; nothing else would ever remove it.
    platform::removeStaleTemporaryFiles(path);
  }
  return {};
}

platform::Result<void> PVGraphicsDocument::readFromData(std::span<const std::uint8_t> bytes, const std::string& type,
                                                        const std::string& shownName)
{
  showNewDocumentSheet_ = false;
  readProblems_.clear();
  if (!isOneOfTheDocumentTypes(type))
    return platform::Failure{"\"" + type + "\" is not a document type"};
  beginProgress(0, platform::localized("Reading File:"), shownName);

  // A binary file is checked whole, then decoded a graphic at a time as the
  // design is built from it.
  const platform::OpenedPlist opened(bytes, platform::kWholeDesignLimits);
  const platform::PlistNode root = opened.root();
  if (!root.isDictionary()) {
    endProgress();
    doa_ = true;
    return platform::Failure{opened.ok() ? "the file holds no document"
                                         : "the file is not a document: " + opened.error()};
  }
  enum class Found { Design, LaterGeneration, NoDesign };
  const Found found = root.readDictionary({PVDesign::kLayersKey}, [&](const platform::PlistDictionary& dict) {
    // A later generation may store its design otherwise: it is told so
    // before anything else is looked for.
    if (auto later = dict.number(kLaterGenerationKey); later && *later >= 2)
      return Found::LaterGeneration;
    if (!PVDesign::holdsStoredLayers(root))
      return Found::NoDesign;
    readDesign(dict, root.entry(PVDesign::kLayersKey));
    return Found::Design;
  });
  if (found == Found::NoDesign) {
    endProgress();
    doa_ = true;
    return platform::Failure{"the file is a property list without a design's layers"};
  }
  if (found == Found::LaterGeneration) {
    if (alerts_)
      alerts_->showAlert(platform::localized("Cannot Read File"),
                         platform::localized("This file was created with a later version of Pellmark and cannot be "
                                             "opened with this version."));
    endProgress();
    doa_ = true;
    return {};
  }
  fileType_ = type;
  endProgress();
  if (alerts_ && missingFonts_)
    alerts_->showMissingFonts(missingFontsMessage_);
  if (alerts_ && !readProblems_.empty())
    alerts_->showReadProblems(readProblems_);
  return {};
}

void PVGraphicsDocument::readFonts(const platform::PlistDictionary& dict, platform::ProblemReport& problems)
{
  missingFontsMessage_ = platform::localized("The following font(s) are not available and will be substituted:\n");
  missingFonts_ = false;
  const auto* names = dict.array(kFontNamesKey);
  if (!names) {
    if (dict.value(kFontNamesKey))
      reportDamaged(problems, "list of fonts");
    return;
  }
  std::set<std::string> available;
  if (!fontIsAvailable_) {
    for (auto& name : platform::FontManager::availableFonts())
      available.insert(std::move(name));
  }
  for (const auto& entry : *names) {
    const auto* name = entry.asString();
    if (!name) {
      reportDamaged(problems, "font name");
      continue;
    }
    const bool installed = fontIsAvailable_ ? fontIsAvailable_(*name) : available.contains(*name);
    if (installed)
      continue;
    missingFonts_ = true;
    // The name is appended as text, never used as a format.
    missingFontsMessage_ += "\n";
    missingFontsMessage_ += *name;
  }
}

PVArrowheadManager& PVGraphicsDocument::arrowheadManager()
{
  PVArrowheadManager* manager = arrowheads_.get();
  if (!manager) {
    // Asked anew each time: the application may replace its set.
    PVSettingsHub& hub = PVSettingsHub::shared();
    if (!hub.arrowheadManager())
      hub.setArrowheadManager(std::make_shared<PVArrowheadManager>());
    manager = hub.arrowheadManager();
  }
  // System arrowheads come first, so a file cannot take one of their names.
  if (manager->arrowheadNames().empty())
    manager->loadSystemArrowheads();
  return *manager;
}

void PVGraphicsDocument::readArrowheads(const platform::PlistDictionary& dict, PVContextInfo& context,
                                        platform::ProblemReport& problems)
{
  const auto* arrowheads = dict.dictionary(kArrowheadsKey);
  if (!arrowheads) {
    if (dict.value(kArrowheadsKey))
      reportDamaged(problems, "list of arrowheads");
    return;
  }
  if (context.arrowheads)
    context.arrowheads->addArrowheadsFromPropertyList(*arrowheads, &problems);
}

void PVGraphicsDocument::readColorSpace(const platform::PlistDictionary& dict, platform::ProblemReport& problems)
{
  auto model = dict.integer(kColorModelKey);
  if (model && (*model == kRGB || *model == kCMYK))
    documentColorModel_ = *model;
  else {
    documentColorModel_ = kRGB;
    if (dict.value(kColorModelKey))
      reportDamaged(problems, "colour model");
  }
  platform::ColorSpacePtr space;
  if (const auto* data = dict.data(kColorSpaceKey))
    space = unarchiveColorSpace(*data);
  if (!space && dict.value(kColorSpaceKey))
    reportDamaged(problems, "colour space");
  documentColorSpace_ = nullptr;
  setDocumentColorSpace(space ? space : platform::ColorSpace::genericRGB());
}

void PVGraphicsDocument::readFileInformation(const platform::PlistDictionary& dict, platform::ProblemReport& problems)
{
  auto text = [&](const char* key) {
    if (const auto* value = dict.string(key))
      return *value;
    if (dict.value(key))
      reportDamaged(problems, std::string("\"") + key + "\"");
    return std::string();
  };
  fileTitle = text(kFileTitleKey);
  fileArtist = text(kFileArtistKey);
  fileCopyright = text(kFileCopyrightKey);
  fileComments = text(kFileCommentsKey);
}

void PVGraphicsDocument::readPrintInfo(const platform::PlistDictionary& dict, platform::ProblemReport& problems)
{
  if (!dict.value(kOrientationKey))
    return;
  auto orientation = dict.integer(kOrientationKey);
  auto width = dict.number(kPaperWidthKey);
  auto height = dict.number(kPaperHeightKey);
  if (!orientation || (*orientation != 0 && *orientation != 1) || !width || !height || !isPositiveLength(*width) ||
      !isPositiveLength(*height)) {
    reportDamaged(problems, "print setting");
    return;
  }
  printInfo.orientation = *orientation;
  printInfo.paperWidth = *width;
  printInfo.paperHeight = *height;
  pageBoundsPath_.reset();
}

void PVGraphicsDocument::readBrushes(const platform::PlistDictionary& dict, platform::ProblemReport& problems,
                                     platform::ReadBudget& budget)
{
  documentBrushes_ = {};
  const auto* entries = dict.array(kBrushesKey);
  if (!entries) {
    if (dict.value(kBrushesKey))
      reportDamaged(problems, "list of brushes");
    return;
  }
  // Pairs of slot and brush; an odd last entry is ignored.
  for (std::size_t i = 0; i + 1 < entries->size(); i += 2) {
    auto slot = (*entries)[i].asInteger();
    const auto* brushDict = (*entries)[i + 1].asDictionary();
    if (!slot || *slot < 0 || *slot >= static_cast<std::int64_t>(kNumDocumentBrushes) || !brushDict) {
      reportDamaged(problems, "document brush");
      continue;
    }
    platform::ProblemReport::Place inBrush(problems, "brush", static_cast<std::size_t>(*slot) + 1);
    auto brush = PVBrush::brushFromPropertyList(*brushDict, &problems, &budget);
    if (brush)
      documentBrushes_[static_cast<std::size_t>(*slot)] = std::move(brush).value();
    else
      problems.report(brush.error());
  }
}

void PVGraphicsDocument::readViewState(const platform::PlistDictionary& dict, platform::ProblemReport& problems)
{
  const auto* viewState = dict.dictionary(kViewStateKey);
  if (!viewState) {
    if (dict.value(kViewStateKey))
      reportDamaged(problems, "window state");
    return;
  }
  platform::ProblemReport::Place inWindowState(problems, "window state");
  savedViewState_ = PVViewState::fromPropertyList(*viewState, design_->colorwayManager()->numColorways(), problems);
}

void PVGraphicsDocument::readDesignFromDictionary(const platform::PlistDictionary& dict)
{
  readDesign(dict, platform::PlistNode(dict.value(PVDesign::kLayersKey)));
}

void PVGraphicsDocument::readDesign(const platform::PlistDictionary& dict, const platform::PlistNode& layers)
{
  // Everything read is numbered in this document's registry and its
  // arrowheads join this document's set; the design adds its colour table.
  PVContextInfo context;
  context.serialNumRegistry = registry_;
  context.arrowheads = &arrowheadManager();
  context.progressPanel = progressPanel_;

  platform::ProblemReport problems;
  readFonts(dict, problems);
  readArrowheads(dict, context, problems);
  readColorSpace(dict, problems);
  readFileInformation(dict, problems);
  readPrintInfo(dict, problems);

  std::int64_t primitiveCount = 0;
  if (auto count = dict.integer(kPrimitiveCountKey); count && *count >= 0)
    primitiveCount = *count;
  else if (dict.value(kPrimitiveCountKey))
    reportDamaged(problems, "object count");
  if (progressPanel_)
    progressPanel_->resetProgressPanelWithIncrement(1.0 / (static_cast<double>(primitiveCount) + 1));

  context.documentColorSpace = documentColorSpace_;
  context.fileGeneration = 1.0;
  if (auto generation = dict.number(kFileGenerationKey); generation && std::isfinite(*generation))
    context.fileGeneration = *generation;
  else if (dict.value(kFileGenerationKey))
    reportDamaged(problems, "file generation");

  {
    // The EPS pictures of every layer wait until the whole design is read,
    // then are converted side by side rather than layer by layer.
    PVPictureConversionBatch pictures(context);
    design_ = PVDesign::loadDesignFromPropertyListRepresentation(dict, layers, context, this);
  }

  // Gradient swatches take colours of the design's table, so they are read
  // once the table exists, with it in the context.
  swatches_.clear();
  if (const auto* swatches = dict.array(kSwatchesKey)) {
    context.colorTable = design_->colorwayManager();
    loadSwatchesFromPropertyListArray(*swatches, context);
  } else if (dict.value(kSwatchesKey)) {
    reportDamaged(problems, "list of swatches");
  }
  readBrushes(dict, problems, context.budget);
  readViewState(dict, problems);

  problems.append(context.problems);
  readProblems_ = std::move(problems);
}

void PVGraphicsDocument::loadSwatchesFromPropertyListArray(const platform::PlistArray& array,
                                                           PVContextInfo& context)
{
  swatches_.clear();
  for (const auto& entry : array) {
    if (const auto* data = entry.asData()) {
      if (auto color = unarchiveColor(*data))
        swatches_.emplace_back(*color);
      else
        context.reportProblem("A colour swatch stored in the file is damaged and was skipped.");
    } else if (const auto* dict = entry.asDictionary()) {
      if (auto fill = PVGradientFill::loadFromPropertyListRepresentation(*dict, context))
        swatches_.emplace_back(std::move(fill));
    } else {
      context.reportProblem("A swatch stored in the file is neither a colour nor a gradient and was skipped.");
    }
  }
}
