#pragma once
// The settings hub: the one place where graphics, the model and the views
// ask for application-wide settings and shared objects (screen resolution,
// rendering quality, colour preferences, the registry and colour table in
// which graphics being made or read are numbered and coloured...).
//
// Callers ask for a value for the length of one call and keep nothing it
// returns. The application installs its implementation at start-up (which
// answers for the active canvas); tests install a fake. The model never
// reaches "up" to the application itself.
//
// Settings come from user defaults. Some are read once when the hub is made
// and take effect at the next launch (screen resolution, pick trap, undo
// levels, tablet mode, the `defaults` snapshot); the others are read anew at
// every call.
//
// The current serial-number registry and colour table are kept here for
// every implementation: the graphics that tools and commands make are
// numbered and coloured in them. Callers bracket such work with push/pop;
// pushes nest (each pop restores the value current before its push). A pop
// without a push makes the current value none. Readers of documents,
// brushes, pastes and drops do not look here: they hand the registry and
// table down in their reading context (PVContextInfo).

#include "graphics/paint/PVSoftEdgeInfo.h"
#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UserDefaults;
}

class PVObjectSerialNumRegistry;
class PVColorwayManager;
class PVArrowheadManager;
class PVLineDashManager;
class PVMultiPathBrushShader;
class PVFileReadTextSystem;

// Posted (any object) after the user chose another unit of length: views
// that show lengths read unitsScaleFactor() again.
inline constexpr const char* kPVUnitsChanged = "PVUnitsChanged";

class PVSettingsHub {
public:
  // The settings taken once at launch that new tool contexts, brushes and
  // text views start from: the seven colour preferences ("Background Color",
  // "Temp Graphics Color", "Attention Color", "Guideline Color", "Text Hilite
  // Color", "Stroke Color", "Fill Color") and "Max LineWidth".
  struct Snapshot {
    std::map<std::string, platform::Color> colors;
    double maxLineWidth = 2.0;
    // Nothing for a key that is not one of the seven.
    std::optional<platform::Color> color(const std::string& key) const;
  };

  // Registers the program's defaults in `userDefaults` (kept, not owned; it
  // must outlive the hub) and reads the launch-time values from it.
  // `backingScaleFactor` is the main screen's (2 on a double-density screen).
  explicit PVSettingsHub(platform::UserDefaults& userDefaults, double backingScaleFactor = 1);
  // On the process's user defaults.
  PVSettingsHub();
  virtual ~PVSettingsHub();
  PVSettingsHub(const PVSettingsHub&) = delete;
  PVSettingsHub& operator=(const PVSettingsHub&) = delete;

  // The installed hub. Until one is installed, a hub on the process's user
  // defaults is answered.
  static PVSettingsHub& shared();
  // Installs `hub` (not owned; it must outlive its installation); nullptr
  // restores the built-in default hub.
  static void install(PVSettingsHub* hub);

  // The registered defaults of every setting the program stores.
  static void registerDefaults(platform::UserDefaults& userDefaults);

  // --- Launch-time values ----------------------------------------------------
  // Dots per inch of the screen ("Screen DPI"); a stored value that is not a
  // positive number reads as 100.
  virtual double screenDPI() const { return screenDPI_; }
  // Half the pick square in device pixels: "Half Pick Trap" times the
  // screen's backing scale factor, truncated.
  virtual std::int64_t pickHalfTrap() const { return pickHalfTrap_; }
  // Pixels per point of the main screen (2 on a double-density screen);
  // off-screen images that stand for the screen are drawn at this scale.
  double backingScaleFactor() const { return backingScaleFactor_; }
  std::int64_t viewingUndoLevels() const { return viewingUndoLevels_; }
  std::int64_t drawingUndoLevels() const { return drawingUndoLevels_; }
  const Snapshot& defaults() const { return defaults_; }

  // --- Live values -------------------------------------------------------------
  // A stored colour that cannot be read answers the registered default.
  platform::Color guidelineColor() const;
  platform::Color tmpGraphicsColor() const;
  platform::Color attentionColor() const;
  float draggedObjectsOpacity() const;
  // 0 inches, 1 centimetres, 2 points, 3 millimetres.
  std::int64_t units() const;
  // Points to the unit: 1/72, 2.54/72, 1, 25.4/72; 1 for any other unit.
  double unitsScaleFactor() const;
  // 0 follows "Antialiased Rendering", 1 forces antialiasing on, 2 off.
  // Exporters set a code around their work; other codes read as 0.
  void setForceAntialiasedRendering(std::uint8_t code) { forceAntialiasedRendering_ = code; }
  bool antialiasedRendering() const;
  // "ColorMatchRenderingIntent" (see platform::renderingIntentFromInteger).
  std::int64_t renderingIntent() const;
  void setRenderingIntent(std::int64_t intent);
  // "ShouldMatchImages": 1 never, 2 ask, anything else always.
  std::int64_t shouldMatchImages() const;
  void setShouldMatchImages(std::int64_t choice);

  // While one drawing runs on several threads, the live values drawing
  // reads (guidelineColor(), renderingIntent()) are answered from a copy
  // taken when the scope begins: user defaults are not read from several
  // threads at once, and every tile sees the same values. Made and ended
  // on the thread that starts the drawing, outside it; scopes nest.
  struct DrawingValues {
    platform::Color guidelineColor;
    std::int64_t renderingIntent = 0;
  };
  class DrawingValuesScope {
  public:
    explicit DrawingValuesScope(PVSettingsHub& hub);
    ~DrawingValuesScope();
    DrawingValuesScope(const DrawingValuesScope&) = delete;
    DrawingValuesScope& operator=(const DrawingValuesScope&) = delete;

  private:
    PVSettingsHub& hub_;
    std::optional<DrawingValues> previous_;
  };

  // --- Computed values -------------------------------------------------------
  static platform::Color defaultReadoutSpriteBackgroundColor();
  // 2 generic grey, 1 generic CMYK, anything else generic RGB.
  static platform::ColorSpacePtr defaultWorkingSpaceForColorModel(std::int64_t model);
  // The process's private scratch folder; nothing when it cannot be made.
  static std::optional<std::string> tmpFileDirectory();

  // --- The active canvas -----------------------------------------------------
  // One screen pixel in drawing units; 1 without an active canvas.
  virtual double currentMainViewPixelWidth() const { return 1; }
  // Dash and gap length of selection highlights in drawing units (10 screen
  // pixels); 10 without an active canvas.
  virtual double scaledHiliteDashLength() const { return 10; }

  // --- Importable file types ---------------------------------------------------
  // Extensions without the dot, compared exactly, case included. The
  // application answers them from the decoders it has; none here.
  virtual std::vector<std::string> importableImageExtensions() const { return {}; }
  // The image extensions less the PDF and PostScript ones.
  virtual std::vector<std::string> importableBitmapExtensions() const { return {}; }
  virtual std::vector<std::string> importablePDFExtensions() const { return {}; }
  virtual std::vector<std::string> importablePostScriptExtensions() const { return {}; }

  // --- Settings with setters ---------------------------------------------------
  // 0 to 4; soft-edge shades are drawn from 2 on.
  std::uint64_t renderingQuality() const { return renderingQuality_; }
  void setRenderingQuality(std::uint64_t quality) { renderingQuality_ = quality; }
  bool cursorChangesLockedOut() const { return cursorChangesLockedOut_; }
  void setCursorChangesLockedOut(bool locked) { cursorChangesLockedOut_ = locked; }
  // Whether CMYK JPEG data must be inverted before it is written, so that
  // readers show it right; the application's start-up probe finds out.
  bool invertCMYKJpegsBeforeWriting() const { return invertCMYKJpegsBeforeWriting_; }
  void setInvertCMYKJpegsBeforeWriting(bool invert) { invertCMYKJpegsBeforeWriting_ = invert; }
  // Read at launch from "Mouse And Trackball"; the menu command switches it.
  bool tabletAndTrackball() const { return tabletAndTrackball_; }
  void setTabletAndTrackball(bool on) { tabletAndTrackball_ = on; }
  std::int64_t numVisibleDocuments() const { return numVisibleDocuments_; }
  void incrementNumVisibleDocuments() { ++numVisibleDocuments_; }
  void decrementNumVisibleDocuments() { --numVisibleDocuments_; }
  // Bracket edits of many colours so that the design-colours palette
  // rebuilds once; the application forwards them to the palette.
  virtual void freezeColorUIUpdates() {}
  virtual void thawColorUIUpdates() {}

  // --- Shared objects ----------------------------------------------------------
  PVSoftEdgeInfo& softEdgeInfo() { return softEdgeInfo_; }
  // Made by the code that owns each kind, then kept here for the process.
  PVArrowheadManager* arrowheadManager() const { return arrowheadManager_.get(); }
  void setArrowheadManager(std::shared_ptr<PVArrowheadManager> manager) { arrowheadManager_ = std::move(manager); }
  PVLineDashManager* lineDashManager() const { return lineDashManager_.get(); }
  void setLineDashManager(std::shared_ptr<PVLineDashManager> manager) { lineDashManager_ = std::move(manager); }
  PVMultiPathBrushShader* multiPathBrushShader() const { return multiPathBrushShader_.get(); }
  void setMultiPathBrushShader(std::shared_ptr<PVMultiPathBrushShader> shader)
  {
    multiPathBrushShader_ = std::move(shader);
  }
  PVFileReadTextSystem* fileReadTextSystem() const { return fileReadTextSystem_.get(); }
  void setFileReadTextSystem(std::shared_ptr<PVFileReadTextSystem> system) { fileReadTextSystem_ = std::move(system); }

  // --- Current registry and colour table ---------------------------------
  std::shared_ptr<PVObjectSerialNumRegistry> currentSerialNumRegistry() const { return currentRegistry_; }
  void setCurrentSerialNumRegistry(std::shared_ptr<PVObjectSerialNumRegistry> registry);
  void pushSerialNumRegistry(std::shared_ptr<PVObjectSerialNumRegistry> registry);
  void popSerialNumRegistry();

  std::shared_ptr<PVColorwayManager> currentColorwayManager() const { return currentColorway_; }
  void setCurrentColorwayManager(std::shared_ptr<PVColorwayManager> manager);
  void pushColorwayManager(std::shared_ptr<PVColorwayManager> manager);
  void popColorwayManager();

protected:
  platform::UserDefaults& userDefaults() const { return userDefaults_; }

private:
  platform::Color colorPreference(const std::string& key) const;

  platform::UserDefaults& userDefaults_;
  double screenDPI_ = 100;
  double backingScaleFactor_ = 1;
  std::int64_t pickHalfTrap_ = 5;
  std::int64_t viewingUndoLevels_ = 10;
  std::int64_t drawingUndoLevels_ = 10;
  Snapshot defaults_;
  std::int64_t numVisibleDocuments_ = 0;
  std::uint8_t forceAntialiasedRendering_ = 0;
  bool cursorChangesLockedOut_ = false;
  bool invertCMYKJpegsBeforeWriting_ = false;
  std::uint64_t renderingQuality_ = 3;
  bool tabletAndTrackball_ = false;

  PVSoftEdgeInfo softEdgeInfo_;
  std::shared_ptr<PVArrowheadManager> arrowheadManager_;
  std::shared_ptr<PVLineDashManager> lineDashManager_;
  std::shared_ptr<PVMultiPathBrushShader> multiPathBrushShader_;
  std::shared_ptr<PVFileReadTextSystem> fileReadTextSystem_;

  std::optional<DrawingValues> drawingValues_;
  std::shared_ptr<PVObjectSerialNumRegistry> currentRegistry_;
  std::vector<std::shared_ptr<PVObjectSerialNumRegistry>> savedRegistries_;
  std::shared_ptr<PVColorwayManager> currentColorway_;
  std::vector<std::shared_ptr<PVColorwayManager>> savedColorways_;
};

// Brackets a decoder's work: pushes on construction, pops on destruction.
class ScopedSerialNumRegistry {
public:
  explicit ScopedSerialNumRegistry(std::shared_ptr<PVObjectSerialNumRegistry> registry)
  {
    PVSettingsHub::shared().pushSerialNumRegistry(std::move(registry));
  }
  ~ScopedSerialNumRegistry() { PVSettingsHub::shared().popSerialNumRegistry(); }
  ScopedSerialNumRegistry(const ScopedSerialNumRegistry&) = delete;
  ScopedSerialNumRegistry& operator=(const ScopedSerialNumRegistry&) = delete;
};

class ScopedColorwayManager {
public:
  explicit ScopedColorwayManager(std::shared_ptr<PVColorwayManager> manager)
  {
    PVSettingsHub::shared().pushColorwayManager(std::move(manager));
  }
  ~ScopedColorwayManager() { PVSettingsHub::shared().popColorwayManager(); }
  ScopedColorwayManager(const ScopedColorwayManager&) = delete;
  ScopedColorwayManager& operator=(const ScopedColorwayManager&) = delete;
};
