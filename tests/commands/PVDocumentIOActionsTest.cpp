/*
 * Checks the two ways a document takes on a colour profile from a file. Matching converts its
 * colours and photos into the profile's space; assigning keeps the samples of photos that share
 * the profile's model and converts the others, after asking once. The fixture opens a generic RGB
 * document in a window and writes a printer and a display profile to a temporary folder; the cases
 * run an action and read the model, the window title and the undo history. Expected inks for a
 * chosen intent come from lcms2 directly. That intent lives in the process's user defaults, so a
 * case that sets it must clear it again.
 */
#include "io/PVDocumentIOActions.h"

#include "canvas/window/PVGraphicsDocumentController.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDesign.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"
#include "platform/system/UserDefaults.h"
#include "platform/color/Profile.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/windows/Window.h"
#include "platform/images/Bitmap.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"

#include "platform/gui/DialogScript.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using pellmark::testing::DialogScript;

namespace {

// Rewrites a profile with another device class and description, so that the cases can recognise it
// by name.
std::vector<std::uint8_t> describedProfileBytes(const std::vector<std::uint8_t>& bytes, cmsProfileClassSignature deviceClass,
                                                const char* description)
{
  cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  cmsSetDeviceClass(h, deviceClass);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", description);
  cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
  cmsUInt32Number size = 0;
  // With no buffer, lcms2 reports just the size it needs; the second call then fills a vector of
  // that length.
  cmsSaveProfileToMem(h, nullptr, &size);
  std::vector<std::uint8_t> out(size);
  cmsSaveProfileToMem(h, out.data(), &size);
  cmsCloseProfile(h);
  return out;
}

// A printer profile whose paper is not the illuminant's white, so that the
// absolute intent gives other inks than the relative one.
std::vector<std::uint8_t> tintedPaperPrinterBytes()
{
  std::vector<std::uint8_t> bytes = describedProfileBytes(platform::ColorProfile::builtInCMYKData(),
                                                         cmsSigOutputClass, "Test Tinted Printer");
  cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  // Z is 0.70 where the D50 illuminant has about 0.82, so the paper is yellowish. The absolute
  // intent takes this white into account, while the relative one maps white to the paper whatever
  // its tint, which separates the two results.
  const cmsCIEXYZ paper{0.90, 0.93, 0.70};
  cmsWriteTag(h, cmsSigMediaWhitePointTag, &paper);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(h, nullptr, &size);
  bytes.resize(size);
  cmsSaveProfileToMem(h, bytes.data(), &size);
  cmsCloseProfile(h);
  return bytes;
}

// lcms2's own conversion of an RGB colour into a CMYK profile (inks 0 to 1).
std::vector<double> lcmsCMYKOf(const platform::Color& rgb, const std::vector<std::uint8_t>& target, int intent)
{
  const auto& source = rgb.colorSpace()->iccProfileData();
  cmsHPROFILE from = cmsOpenProfileFromMem(source.data(), static_cast<cmsUInt32Number>(source.size()));
  cmsHPROFILE to = cmsOpenProfileFromMem(target.data(), static_cast<cmsUInt32Number>(target.size()));
  cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_DBL, to, TYPE_CMYK_DBL, intent, cmsFLAGS_NOCACHE);
  const double in[3] = {rgb.component(0), rgb.component(1), rgb.component(2)};
  // Stays zero if lcms2 cannot build the transform, so a failure shows up as four empty inks and
  // not as stray memory.
  double out[4] = {};
  if (t) {
    cmsDoTransform(t, in, out, 1);
    cmsDeleteTransform(t);
  }
  cmsCloseProfile(from);
  cmsCloseProfile(to);
  // lcms2 gives CMYK doubles in percent, while a platform colour counts inks from 0 to 1: 50
  // becomes 0.5.
  return {out[0] / 100, out[1] / 100, out[2] / 100, out[3] / 100};
}

// The stored preference for the length of a case; the program's settings
// hub reads the process's user defaults.
class ScopedIntentPreference {
public:
  explicit ScopedIntentPreference(std::int64_t intent)
  {
    platform::UserDefaults::standardUserDefaults().setInteger("ColorMatchRenderingIntent", intent);
  }
  ~ScopedIntentPreference()
  {
    // Removes the key and does not put back an earlier value, so two of these must not overlap:
    // the inner one would end the outer one's preference.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("ColorMatchRenderingIntent");
  }
  // A copy would remove the key in its own destructor while the first object still relied on it.
  ScopedIntentPreference(const ScopedIntentPreference&) = delete;
  ScopedIntentPreference& operator=(const ScopedIntentPreference&) = delete;
};

std::vector<std::uint8_t> srgbProfileBytes()
{
  cmsHPROFILE h = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(h, nullptr, &size);
  std::vector<std::uint8_t> out(size);
  cmsSaveProfileToMem(h, out.data(), &size);
  cmsCloseProfile(h);
  return out;
}

// A 4 × 3 photograph in `space` with a different value in every sample.
std::shared_ptr<PVFullColorBitmapGraphic> photoIn(const platform::ColorSpacePtr& space)
{
  std::optional<platform::Bitmap> bitmap = platform::Bitmap::create(4, 3, space, false);
  // EXPECT, because ASSERT returns without a value and this function has one to return.
  EXPECT_TRUE(bitmap);
  // The first sample is 17 + 23 = 40, the tenth 247 and the eleventh 270, which wraps to 14 in
  // eight bits. As 23 is odd, no value comes back before 256 steps, far more than the 36 RGB or 48
  // CMYK samples here.
  std::uint8_t value = 17;
  for (std::uint8_t& sample : bitmap->mutableData())
    sample = value += 23;
  return PVFullColorBitmapGraphic::withImage(platform::Image::withBitmap(std::move(*bitmap)));
}

// Refers into the graphic's present image, so the cases call it again after a match, an
// assignment, an undo or a redo.
const platform::Bitmap& bitmapOf(const PVFullColorBitmapGraphic& graphic) { return *graphic.image().firstBitmap(); }

std::vector<std::uint8_t> samplesOf(const PVFullColorBitmapGraphic& graphic)
{
  auto data = bitmapOf(graphic).data();
  return {data.begin(), data.end()};
}

class PVDocumentIOActionsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    pellmark::testing::guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    folder_ = platform::TemporaryFolder::create("io-profiles");
    cmykPrinter = write("printer.icc", describedProfileBytes(platform::ColorProfile::builtInCMYKData(),
                                                              cmsSigOutputClass, "Test CMYK Printer"));
    rgbDisplay = write("display.icc", describedProfileBytes(srgbProfileBytes(), cmsSigDisplayClass, "Test RGB Display"));
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);  // the window brings the undoer and tool context
    // Set straight on the model, before any action exists, so it leaves no undo step; the cases
    // rely on an empty history at the start.
    document->graphicsDocument().setDocumentColorSpace(platform::ColorSpace::genericRGB());
  }
  void TearDown() override
  {
    document.reset();
    platform::setResourceFolderOverride({});
  }

  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes)
  {
    const std::string path = folder_->path() + "/" + name;
    // The unnamed stream is closed at the end of this statement, so the file is complete when its
    // path is handed to an action.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  PVGraphicsDocument& model() const { return document->graphicsDocument(); }
  std::shared_ptr<PVFullColorBitmapGraphic> place(std::shared_ptr<PVFullColorBitmapGraphic> photo)
  {
    model().design().creationLayer()->addGraphic(photo);
    return photo;
  }
  platform::UndoManager& history() const { return document->undoer()->undoManager(); }
  std::string title() const { return document->window()->title(); }

  std::optional<platform::TemporaryFolder> folder_;
  std::string cmykPrinter, rgbDisplay;
  std::unique_ptr<PVGraphicsDocumentController> document;
};

}  // namespace

TEST_F(PVDocumentIOActionsTest, MatchingToACMYKProfileConvertsAndOneUndoRestoresAll)
{
  const auto photo = place(photoIn(platform::ColorSpace::genericRGB()));
  const std::vector<std::uint8_t> rgbSamples = samplesOf(*photo);
  const auto rgbSpace = model().documentColorSpace();
  const platform::Color flat = *platform::Color::fromComponents(rgbSpace, {0.2, 0.5, 0.7, 1});
  // This colour object belongs to the design's table and is changed in place by a match, so the
  // same pointer shows the colour before, after and once undone.
  const std::shared_ptr<PVColor> tableColor = model().design().colorwayManager()->pvColorForNSColor(flat);
  PVDocumentIOActions actions(*document);
  ASSERT_NE(title().find(" - RGB"), std::string::npos);

  ASSERT_TRUE(actions.matchDocumentToProfileAtPath(cmykPrinter));
  // Table colours convert at the preferred intent, perceptual unless chosen.
  const platform::Color expected =
      *flat.colorUsingColorSpace(model().documentColorSpace(), platform::RenderingIntent::Perceptual);
  ASSERT_TRUE(platform::sameColorSpace(tableColor->nsColor().colorSpace(), model().documentColorSpace()));
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(tableColor->nsColor().component(i), expected.component(i), 1e-6) << i;
  EXPECT_EQ(model().documentColorModel(), PVDocumentColorInfo::kCMYK);
  EXPECT_EQ(PVDocumentIOActions::fixedUpDocumentColorSpaceName(model()), "Test CMYK Printer");
  EXPECT_NE(title().find(" - CMYK"), std::string::npos) << title();
  EXPECT_EQ(bitmapOf(*photo).colorSpaceModel(), platform::ColorSpaceModel::CMYK);
  const std::vector<std::uint8_t> cmykSamples = samplesOf(*photo);
  EXPECT_EQ(history().undoActionName(), "Match Document to Profile");

  ASSERT_TRUE(history().undo());
  EXPECT_TRUE(platform::sameColorSpace(model().documentColorSpace(), rgbSpace));
  EXPECT_EQ(model().documentColorModel(), PVDocumentColorInfo::kRGB);
  // Byte equality is the point here: the originals have to be kept, since converting back from
  // CMYK could round samples to other values.
  EXPECT_EQ(samplesOf(*photo), rgbSamples);
  EXPECT_EQ(tableColor->nsColor(), flat);
  EXPECT_NE(title().find(" - RGB"), std::string::npos) << title();
  // Nothing may be left to undo, or the colour space, the photo and the table colour would have
  // been spread over several steps.
  EXPECT_FALSE(history().canUndo());

  ASSERT_TRUE(history().redo());
  EXPECT_EQ(model().documentColorModel(), PVDocumentColorInfo::kCMYK);
  EXPECT_EQ(samplesOf(*photo), cmykSamples);
  EXPECT_NE(title().find(" - CMYK"), std::string::npos) << title();
}

TEST_F(PVDocumentIOActionsTest, MatchConvertsTableGradientAndToolColoursAtThePreferredIntent)
{
  // The preference's 1 means absolute, whereas lcms2's own number 1 is its relative intent, so the
  // setting has to be translated before it reaches lcms2. The case fails if it is passed through
  // unchanged.
  const ScopedIntentPreference absolute(1);
  const std::vector<std::uint8_t> printerBytes = tintedPaperPrinterBytes();
  const std::string printer = write("tinted.icc", printerBytes);
  const auto rgb = model().documentColorSpace();
  auto colour = [&](double r, double g, double b) { return *platform::Color::fromComponents(rgb, {r, g, b, 1}); };
  PVDesign& design = model().design();
  const std::shared_ptr<PVColor> tableColor = design.colorwayManager()->pvColorForNSColor(colour(0.2, 0.5, 0.7));
  // One gradient on table colours, one of its own.
  std::vector<std::shared_ptr<PVGraphic>> shapes;
  {
    // The design's colour table is current just while the two fills are built; the block ends that
    // before the match runs.
    const ScopedColorwayManager table(design.colorwayManager());
    for (const bool nonColorway : {false, true}) {
      PVPathGraphic::Attributes box;
      box.path = platform::BezierPath::withRect({0, 0, 50, 50});
      box.isClosed = true;
      box.isNonColorway = nonColorway;
      box.specialFill = std::make_shared<PVGradientFill>(colour(0.9, 0.1, 0.3), colour(0.1, 0.8, 0.4),
                                                         platform::Point{0, 0}, platform::Point{50, 0},
                                                         PVGradientFill::kAxial, rgb, nonColorway);
      shapes.push_back(PVPathGraphic::make(box));
      design.creationLayer()->addGraphic(shapes.back());
    }
  }
  PVToolContext& tools = *document->toolContext();
  tools.setStrokeColor(colour(0.6, 0.3, 0.1));
  tools.setFillColor(colour(0.3, 0.9, 0.8));
  const platform::Color oldStroke = tools.strokeColor();
  // Held as a pointer: undo has to put back this very gradient object, not an equal one.
  const auto oldToolGradient = tools.gradientFill();
  // Every colour the match converts, each with its colour before.
  auto colours = [&] {
    // The order is fixed (table colour, stroke, fill, then the stops of the tool's gradient and of
    // both shapes), so the same index means the same colour before and after. The fills are
    // fetched anew at each call, because a match may replace the objects.
    std::vector<platform::Color> all{tableColor->nsColor(), tools.strokeColor(), tools.fillColor()};
    std::vector<std::shared_ptr<PVSpecialFill>> fills{tools.gradientFill()};
    for (const auto& shape : shapes)
      fills.push_back(shape->specialFill());
    for (const auto& fill : fills)
      for (const auto& stop : std::dynamic_pointer_cast<PVGradientFill>(fill)->gradientColors())
        all.push_back(stop->nsColor());
    return all;
  };
  const std::vector<platform::Color> before = colours();
  PVDocumentIOActions actions(*document);

  ASSERT_TRUE(actions.matchDocumentToProfileAtPath(printer));
  const std::vector<platform::Color> after = colours();
  ASSERT_EQ(after.size(), before.size());
  // Counts the colours whose inks clearly differ between the two intents. Without it the
  // comparison below could pass on colours for which the choice of intent makes no difference.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(after[i].colorSpaceModel(), platform::ColorSpaceModel::CMYK);
    const std::vector<double> expected = lcmsCMYKOf(before[i], printerBytes, INTENT_ABSOLUTE_COLORIMETRIC);
    const std::vector<double> relative = lcmsCMYKOf(before[i], printerBytes, INTENT_RELATIVE_COLORIMETRIC);
    bool intentsDiffer = false;
    for (std::size_t c = 0; c < 4; ++c) {
      EXPECT_NEAR(after[i].component(c), expected[c], 1e-6) << c;
      // A gap over 0.001 is a thousand times the 0.000001 allowed above, so for these colours a
      // match at the relative intent could not pass.
      intentsDiffer = intentsDiffer || std::abs(expected[c] - relative[c]) > 1e-3;
    }
    differing += intentsDiffer ? 1 : 0;
  }
  // Only black may come out alike at both intents.
  EXPECT_GE(differing, after.size() - 1);

  ASSERT_TRUE(history().undo());
  EXPECT_EQ(colours(), before);
  EXPECT_EQ(tools.strokeColor(), oldStroke);
  EXPECT_EQ(tools.gradientFill(), oldToolGradient);
  ASSERT_TRUE(history().redo());
  EXPECT_EQ(colours(), after);
}

TEST_F(PVDocumentIOActionsTest, AssigningAsksOnceThenMatchesOtherModelsAndReinterpretsTheRest)
{
  // Two photos of the other model, so that asking once per photo would open two dialogs and fail
  // the count below.
  const auto cmykPhoto = place(photoIn(platform::ColorSpace::genericCMYK()));
  place(photoIn(platform::ColorSpace::genericCMYK()));
  const auto rgbPhoto = place(photoIn(platform::ColorSpace::genericRGB()));
  const std::vector<std::uint8_t> rgbSamples = samplesOf(*rgbPhoto);
  PVDocumentIOActions actions(*document);

  {
    DialogScript dialogs;
    dialogs.click("Cancel");
    EXPECT_FALSE(actions.assignProfileAtPath(rgbDisplay));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].at(0), "Mismatched Color Model");
  }
  EXPECT_FALSE(history().canUndo());
  EXPECT_TRUE(platform::sameColorSpace(model().documentColorSpace(), platform::ColorSpace::genericRGB()));
  EXPECT_EQ(bitmapOf(*cmykPhoto).colorSpaceModel(), platform::ColorSpaceModel::CMYK);

  DialogScript dialogs;
  dialogs.click("OK");
  ASSERT_TRUE(actions.assignProfileAtPath(rgbDisplay));
  EXPECT_EQ(dialogs.shown.size(), 1u);
  const auto newSpace = model().documentColorSpace();
  EXPECT_EQ(newSpace->localizedName(), "Test RGB Display");
  EXPECT_EQ(PVDocumentIOActions::fixedUpDocumentColorSpaceName(model()), "Test RGB Display");
  EXPECT_EQ(bitmapOf(*cmykPhoto).colorSpaceModel(), platform::ColorSpaceModel::RGB);
  // The RGB photo keeps its numbers and takes the new profile, so its look may shift; the CMYK
  // photo above could not be reinterpreted as RGB and was converted.
  EXPECT_EQ(samplesOf(*rgbPhoto), rgbSamples);
  EXPECT_TRUE(std::ranges::equal(bitmapOf(*rgbPhoto).profileData(), newSpace->iccProfileData()));
  EXPECT_EQ(history().undoActionName(), "Assign Profile");

  ASSERT_TRUE(history().undo());
  EXPECT_TRUE(platform::sameColorSpace(model().documentColorSpace(), platform::ColorSpace::genericRGB()));
  EXPECT_EQ(bitmapOf(*cmykPhoto).colorSpaceModel(), platform::ColorSpaceModel::CMYK);
  EXPECT_TRUE(std::ranges::equal(bitmapOf(*rgbPhoto).profileData(), platform::ColorSpace::genericRGB()->iccProfileData()));
}

TEST_F(PVDocumentIOActionsTest, AProfileThatCannotBeOpenedChangesNothing)
{
  PVDocumentIOActions actions(*document);
  // The first path names no file; the second holds a readable profile, but a CMYK one for an RGB
  // document. Both end in the same message with the path under it.
  for (const std::string& path : {folder_->path() + "/gone.icc", cmykPrinter}) {
    SCOPED_TRACE(path);
    DialogScript dialogs;
    dialogs.click("OK");
    // Assigning needs a profile of the document's model; the printer's is not.
    EXPECT_FALSE(actions.assignProfileAtPath(path));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].at(0), "The profile could not be opened.");
    EXPECT_EQ(dialogs.shown[0].at(1), path);
  }
  DialogScript dialogs;
  dialogs.click("OK");
  // Matching accepts a profile of another model, so here just the absent file is tried.
  EXPECT_FALSE(actions.matchDocumentToProfileAtPath(folder_->path() + "/gone.icc"));
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_FALSE(history().canUndo());
  EXPECT_TRUE(platform::sameColorSpace(model().documentColorSpace(), platform::ColorSpace::genericRGB()));
}

TEST_F(PVDocumentIOActionsTest, GenericSpacesAreNamedAsTheirProfilesAreDescribed)
{
  EXPECT_EQ(PVDocumentIOActions::fixedUpDocumentColorSpaceName(model()), "Generic RGB Profile");
  model().setDocumentColorSpace(platform::ColorSpace::genericCMYK());
  EXPECT_EQ(PVDocumentIOActions::fixedUpDocumentColorSpaceName(model()), "Generic CMYK Profile");
  // A grey space leaves the model as it was.
  model().setDocumentColorSpace(platform::ColorSpace::genericGray());
  EXPECT_EQ(model().documentColorModel(), PVDocumentColorInfo::kCMYK);
}

TEST_F(PVDocumentIOActionsTest, TheMenuItemsActionReachesTheDocumentsActionsWithItsPath)
{
  // A slot shared by the whole process, reached by reference. It is filled just while the
  // controller is constructed, so the constructor has to be the one to use it, and is emptied
  // before other controllers are made.
  auto& make = PVGraphicsDocumentController::services().makeDocumentIOActions;
  make = [](PVGraphicsDocumentController& d) { return std::make_unique<PVDocumentIOActions>(d); };
  auto withActions = std::make_unique<PVGraphicsDocumentController>();
  make = nullptr;
  withActions->makeWindowControllers();
  ASSERT_NE(withActions->window(), nullptr);
  platform::gui::Responder* next = withActions->nextResponder();
  ASSERT_NE(next, nullptr);

  platform::gui::MenuItem item("Test CMYK Printer", "matchDocumentToProfile:");
  // The item carries the path as its represented object; the action's name alone does not say
  // which profile is meant.
  item.setRepresentedObject(cmykPrinter);
  ASSERT_TRUE(next->performAction(item.action(), &item));
  EXPECT_EQ(withActions->graphicsDocument().documentColorModel(), PVDocumentColorInfo::kCMYK);
}
