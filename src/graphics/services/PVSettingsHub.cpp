/*
 * Gives the rest of the program its preferences and the registry and colour table in current use.
 * The constructor registers the built-in defaults first and then reads some values into members,
 * while other getters ask the user defaults on each call. `shared` answers the installed hub or,
 * without one, a default hub made on demand. A `DrawingValuesScope` freezes the guideline colour
 * and the rendering intent while it lives. The current registry and the current colour table each
 * have a stack, so nested work can put its own in place and bring the former one back.
 */
#include "graphics/services/PVSettingsHub.h"

#include "geometry/KeyedArchiving.h"
#include "platform/values/Geometry.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/UserDefaults.h"

#include <array>
#include <cmath>

namespace {

// Not owned. Null means that `shared` falls back on the default hub.
PVSettingsHub* installedHub = nullptr;

PVSettingsHub& defaultHub()
{
  // Made on the first call rather than at program start, so the user defaults are first read when
  // a hub is needed.
  static PVSettingsHub hub;
  return hub;
}

// Holds a function instead of a finished colour, so no colour is made during static
// initialisation.
struct ColorDefault {
  const char* key;
  platform::Color (*make)();
};

// The seven colour preferences, as the snapshot lists them.
const std::array<ColorDefault, 7> kColorDefaults{{
    {"Background Color", [] { return platform::Color::calibratedHSB(0, 0, 1); }},
    {"Temp Graphics Color", [] { return platform::Color::calibratedHSB(0.62, 0.47, 1); }},
    {"Attention Color", [] { return platform::Color::calibratedHSB(0, 1, 1); }},
    {"Guideline Color", [] { return platform::Color::calibratedHSB(0.5, 1, 0.7); }},
    {"Text Hilite Color", [] { return platform::Color::calibratedRGB(0.862, 0.78, 0.965, 0.75); }},
    {"Stroke Color", [] { return platform::Color::calibratedHSB(0, 0, 0); }},
    {"Fill Color", [] { return platform::Color::calibratedRGB(0.698, 0.059, 0.388); }},
}};

// A key that is not in the table gives black, so callers get a drawable colour for any name.
platform::Color defaultColor(const std::string& key)
{
  for (const auto& d : kColorDefaults) {
    if (key == d.key)
      return d.make();
  }
  return platform::Color::black();
}

constexpr double kDefaultScreenDPI = 100;

}  // namespace

std::optional<platform::Color> PVSettingsHub::Snapshot::color(const std::string& key) const
{
  auto it = colors.find(key);
  if (it == colors.end())
    return std::nullopt;
  return it->second;
}

// Colours are registered in archived form because `colorPreference` reads them as data and
// unarchives them. They come from the same table that `defaultColor` searches, so both ways lead
// to the same default.
void PVSettingsHub::registerDefaults(platform::UserDefaults& userDefaults)
{
  using Value = platform::UserDefaults::Value;
  std::map<std::string, Value> colors;
  for (const auto& d : kColorDefaults)
    colors.emplace(d.key, Value{archiveColor(d.make())});
  userDefaults.registerDefaults(colors);
  userDefaults.registerDefaults({
      {"View Undo Levels", Value{std::int64_t{10}}},
      {"Draw Undo Levels", Value{std::int64_t{10}}},
      {"Max LineWidth", Value{2.0}},
      {"Screen DPI", Value{kDefaultScreenDPI}},
      {"Dragged Objects Opacity", Value{0.7}},
      {"Half Pick Trap", Value{5.0}},
      {"Mouse And Trackball", Value{false}},
      {"Units", Value{std::int64_t{0}}},
      {"Antialiased Rendering", Value{true}},
      {"Mailer Program", Value{std::string("Mail")}},
      {"PVToolButtonBar shouldDock", Value{true}},
      {"PVViewPalette shouldDock", Value{true}},
      {"PVFirstTime", Value{true}},
      {"PVFontImagesExist", Value{false}},
      {"Initial Window Size", Value{platform::stringFromSize({968, 700})}},
      {"Open Images Under Cursor", Value{false}},
      {"NewDocumentColorModel", Value{std::int64_t{0}}},
      {"NewDocumentColorModelChoice", Value{std::int64_t{0}}},
      {"ColorMatchRenderingIntent", Value{std::int64_t{3}}},
      {"ShouldMatchImages", Value{std::int64_t{1}}},
  });
}

PVSettingsHub::PVSettingsHub() : PVSettingsHub(platform::UserDefaults::standardUserDefaults()) {}

PVSettingsHub::PVSettingsHub(platform::UserDefaults& userDefaults, double backingScaleFactor)
    : userDefaults_(userDefaults)
{
  // Must come before the reads below, which count on a default being registered for each key.
  registerDefaults(userDefaults_);
  // A scale that is zero, negative or not finite is stored as 1.
  backingScaleFactor_ = std::isfinite(backingScaleFactor) && backingScaleFactor > 0 ? backingScaleFactor : 1;

  const double dpi = userDefaults_.doubleForKey("Screen DPI");
  // Lengths on screen are divided by the resolution: zero or a negative
  // value would make every view and shadow scale meaningless.
  screenDPI_ = std::isfinite(dpi) && dpi > 0 ? dpi : kDefaultScreenDPI;
  pickHalfTrap_ = static_cast<std::int64_t>(std::trunc(userDefaults_.doubleForKey("Half Pick Trap") * backingScaleFactor));
  // The undo levels and the trackball choice are copied once here, unlike `units` or
  // `draggedObjectsOpacity`, which look up the preference on each call.
  viewingUndoLevels_ = userDefaults_.integerForKey("View Undo Levels");
  drawingUndoLevels_ = userDefaults_.integerForKey("Draw Undo Levels");
  tabletAndTrackball_ = userDefaults_.boolForKey("Mouse And Trackball");

  // Goes through `colorPreference`, so a readable stored colour wins over the built-in one and the
  // snapshot has an entry for each of the seven keys.
  for (const auto& d : kColorDefaults)
    defaults_.colors.insert_or_assign(d.key, colorPreference(d.key));
  defaults_.maxLineWidth = userDefaults_.doubleForKey("Max LineWidth");
}

PVSettingsHub::~PVSettingsHub() = default;

PVSettingsHub& PVSettingsHub::shared()
{
  return installedHub ? *installedHub : defaultHub();
}

// The hub remains the caller's and must outlive its time as the installed one. Passing null brings
// the default hub back.
void PVSettingsHub::install(PVSettingsHub* hub)
{
  installedHub = hub;
}

// Missing data and data that cannot be unarchived both end at the built-in colour, so callers need
// no failure case.
platform::Color PVSettingsHub::colorPreference(const std::string& key) const
{
  if (auto data = userDefaults_.dataForKey(key)) {
    if (auto color = unarchiveColor(*data))
      return *color;
  }
  // Only damaged stored data gets here; the default keeps the views drawable.
  return defaultColor(key);
}

// Inside a `DrawingValuesScope` this answers the captured colour and skips the lookup and
// unarchiving.
platform::Color PVSettingsHub::guidelineColor() const
{
  if (drawingValues_)
    return drawingValues_->guidelineColor;
  return colorPreference("Guideline Color");
}

platform::Color PVSettingsHub::tmpGraphicsColor() const
{
  return colorPreference("Temp Graphics Color");
}

platform::Color PVSettingsHub::attentionColor() const
{
  return colorPreference("Attention Color");
}

float PVSettingsHub::draggedObjectsOpacity() const
{
  return static_cast<float>(userDefaults_.doubleForKey("Dragged Objects Opacity"));
}

std::int64_t PVSettingsHub::units() const
{
  return userDefaults_.integerForKey("Units");
}

// Factor from points, 72 to the inch, to the chosen unit. A length of 72 becomes 1 for choice 0,
// 2.54 for choice 1 and 25.4 for choice 3; any other choice, 2 included, leaves it at 72.
double PVSettingsHub::unitsScaleFactor() const
{
  switch (units()) {
  case 0:
    return 1.0 / 72;
  case 1:
    return 2.54 / 72;
  case 3:
    return 25.4 / 72;
  default:
    return 1.0;
  }
}

// A forced setting of 1 or 2 overrides the preference; any other value lets the preference decide.
bool PVSettingsHub::antialiasedRendering() const
{
  switch (forceAntialiasedRendering_) {
  case 1:
    return true;
  case 2:
    return false;
  default:
    return userDefaults_.boolForKey("Antialiased Rendering");
  }
}

std::int64_t PVSettingsHub::renderingIntent() const
{
  if (drawingValues_)
    return drawingValues_->renderingIntent;
  return userDefaults_.integerForKey("ColorMatchRenderingIntent");
}

// The former values are saved before new ones are set. In a nested scope the two getters still see
// the outer scope's values, so the inner scope captures those again and does not pick up a
// preference changed in between.
PVSettingsHub::DrawingValuesScope::DrawingValuesScope(PVSettingsHub& hub)
    : hub_(hub), previous_(hub.drawingValues_)
{
  hub.drawingValues_ = DrawingValues{hub.guidelineColor(), hub.renderingIntent()};
}

// Puts back what was there before, either an outer scope's values or none. Scopes on one hub must
// therefore end in the reverse order of their making.
PVSettingsHub::DrawingValuesScope::~DrawingValuesScope()
{
  hub_.drawingValues_ = previous_;
}

// Writes only the preference. While a `DrawingValuesScope` is open, `renderingIntent` goes on
// answering the captured value.
void PVSettingsHub::setRenderingIntent(std::int64_t intent)
{
  userDefaults_.setInteger("ColorMatchRenderingIntent", intent);
}

std::int64_t PVSettingsHub::shouldMatchImages() const
{
  return userDefaults_.integerForKey("ShouldMatchImages");
}

void PVSettingsHub::setShouldMatchImages(std::int64_t choice)
{
  userDefaults_.setInteger("ShouldMatchImages", choice);
}

platform::Color PVSettingsHub::defaultReadoutSpriteBackgroundColor()
{
  return platform::Color::calibratedHSB(0.6, 0.3, 0.98, 1);
}

// Model 1 gives CMYK and 2 gives grey; 0 and any unknown number give RGB.
platform::ColorSpacePtr PVSettingsHub::defaultWorkingSpaceForColorModel(std::int64_t model)
{
  switch (model) {
  case 2:
    return platform::ColorSpace::genericGray();
  case 1:
    return platform::ColorSpace::genericCMYK();
  default:
    return platform::ColorSpace::genericRGB();
  }
}

std::optional<std::string> PVSettingsHub::tmpFileDirectory()
{
  return platform::TemporaryFolder::processFolderPath();
}

// Replaces the current registry without touching the saved ones, so a later pop still brings back
// what the matching push put aside.
void PVSettingsHub::setCurrentSerialNumRegistry(std::shared_ptr<PVObjectSerialNumRegistry> registry)
{
  currentRegistry_ = std::move(registry);
}

// The current registry is saved even when it is null, so that each push has exactly one pop. It
// must be moved away before the next line overwrites it.
void PVSettingsHub::pushSerialNumRegistry(std::shared_ptr<PVObjectSerialNumRegistry> registry)
{
  savedRegistries_.push_back(std::move(currentRegistry_));
  currentRegistry_ = std::move(registry);
}

// With A current, pushing B and popping once brings A back. One more pop finds nothing saved and
// leaves no current registry instead of failing.
void PVSettingsHub::popSerialNumRegistry()
{
  if (savedRegistries_.empty()) {
    currentRegistry_.reset();
    return;
  }
  currentRegistry_ = std::move(savedRegistries_.back());
  savedRegistries_.pop_back();
}

void PVSettingsHub::setCurrentColorwayManager(std::shared_ptr<PVColorwayManager> manager)
{
  currentColorway_ = std::move(manager);
}

// Works like the registry stack but on its own: pushing a colour table does not push a registry,
// so a caller that changes both must push and pop both.
void PVSettingsHub::pushColorwayManager(std::shared_ptr<PVColorwayManager> manager)
{
  savedColorways_.push_back(std::move(currentColorway_));
  currentColorway_ = std::move(manager);
}

void PVSettingsHub::popColorwayManager()
{
  // A pop without a matching push clears the current table, since calling `back` on an empty
  // vector would be undefined.
  if (savedColorways_.empty()) {
    currentColorway_.reset();
    return;
  }
  currentColorway_ = std::move(savedColorways_.back());
  savedColorways_.pop_back();
}
