// Colours, gradients, images and files dropped on a shown canvas, through
// the platform's drag events: drags from other programs come as drop data
// without a source, our own as drags this process runs. Checked against the
// graphics' fills, the undo stack, the notifications posted and the
// graphics placed.

#include "ToolCommandFixtures.h"

#include "commands/PVDropNotifications.h"
#include "commands/PVGraphicViewDragAndDropHandler.h"

#include "canvas/interfaces/PVCursorMagnifierSink.h"
#include "canvas/interfaces/PVDragMagnifier.h"
#include "canvas/interfaces/PVGradientPboardType.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/display/PVDisplayListView.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVGradientFill.h"

#include "platform/gui/DialogScript.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/transfer/InProcessObjects.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/images/ImageDecoder.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"
#include "support/ColorFixtures.h"
#include "support/ImageFixtures.h"
#include "support/PDFFixtures.h"
#include "support/TestPaths.h"
#include "support/gui/ScriptedDrag.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <cairo-pdf.h>
#include <sys/stat.h>

#include <fstream>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::gui::DragSession;
using platform::gui::Pasteboard;
using DropBytes = std::vector<std::uint8_t>;
using GraphicPtr = std::shared_ptr<PVGraphic>;

// The alert's second text is compared with this exactly, line break included, so a change of
// wording or of where the line breaks fails the case for unreadable files.
constexpr char kCannotImportText[] =
    "Couldn't open the file. It may be corrupt or a file\nformat that the program doesn't recognize.";

// An RGB picture of `width` × `height` pixels as PNG bytes.
DropBytes dropPNG(int width, int height)
{
  // The rows hold three bytes per pixel, all with the value 200, so a 10 × 10 picture takes 300
  // bytes and comes out an even light grey.
  imagefixtures::PNGDescription png;
  png.width = width;
  png.height = height;
  png.colorType = 2;  // RGB
  png.rows.assign(static_cast<std::size_t>(width * height * 3), 200);
  return imagefixtures::writePNG(png);
}

// An RGB picture as TIFF bytes. Every sample is 90, and there are three per pixel, so 24 × 16
// needs 1152 of them.
DropBytes dropTIFF(int width, int height)
{
  imagefixtures::TIFFLayout tiff;
  tiff.width = width;
  tiff.height = height;
  tiff.samples.assign(static_cast<std::size_t>(width * height * 3), 90);
  return imagefixtures::writeTIFF(tiff);
}

// Cairo calls this with each piece of the stream, in order and as often as it likes, so the bytes
// are appended rather than assigned. Any status but success would put the surface into an error
// state and leave the PDF incomplete.
cairo_status_t appendDropPDF(void* closure, const unsigned char* data, unsigned int length)
{
  static_cast<DropBytes*>(closure)->insert(static_cast<DropBytes*>(closure)->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A one-page PDF of `width` × `height` points painted green all over (a
// placed PDF's box is what it paints).
DropBytes dropPDF(double width, double height)
{
  // The surface writes into this vector through its address, so the vector has to exist until the
  // surface is destroyed.
  DropBytes pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendDropPDF, &pdf, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0.6, 0);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  // The context holds a reference to the surface, so it goes first. Destroying the surface then
  // finishes the document, which writes the remaining bytes and the trailer. Returning `pdf` any
  // earlier would hand out a truncated file.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return pdf;
}

// Takes the characters only; no terminating zero gets into the file or drop data.
DropBytes textBytesOf(const std::string& text) { return DropBytes(text.begin(), text.end()); }

// The bounding box, 30 × 20 with its corner at the origin, is the size the cases expect of the
// placed graphic. The rectangle painted fills exactly that box.
const std::string kDropEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 30 20\n"
                             "1 0 0 setrgbcolor 0 0 30 20 rectfill showpage\n";

// This QByteArray constructor makes a deep copy, so the result does not depend on `bytes`
// afterwards.
QByteArray qBytes(const DropBytes& bytes)
{
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The margins of 0.05 leave room for rounding and conversion between colour spaces. Alpha is not
// looked at, so a half transparent red passes too, and a missing colour counts as not red.
bool nearlyRed(const std::optional<Color>& color)
{
  if (!color)
    return false;
  const platform::RGBA rgba = color->toRGBA();
  return rgba.red > 0.95 && rgba.green < 0.05 && rgba.blue < 0.05;
}

// The source of our own drags in these cases.
class CopySource : public platform::gui::DraggingSource {
public:
  // The argument is ignored: the same copy operation is offered whether or not the drag stays
  // inside the process.
  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool) override
  {
    return platform::gui::kDragOperationCopy;
  }
};

// Files dropped through the import layer, but PostScript goes through a
// converter that counts its conversions, or through none at all.
class CountingServices : public PVClipboardIOServices {
public:
  // Holds its owner by reference, because the converter is handed away as a unique pointer while
  // the case reads the records from the services object. That object must therefore outlive each
  // converter.
  class Converter : public PVPostScriptFileConverter {
  public:
    explicit Converter(CountingServices& owner) : owner_(owner) {}
    std::optional<platform::Image> imageWithPDFFromPSFile(const std::string& path) override
    {
      // The path and the state of the progress panel are noted before the conversion gives its
      // result, so entry i of both lists belongs to the same file. The file itself is never read:
      // each path gives the picture in `standIn`.
      owner_.converted.push_back(path);
      owner_.progressShownWhileConverting.push_back(progressPanelShown());
      return PVClipboardIOServices::shared().imageWithPDFFile(owner_.standIn);
    }

  private:
    CountingServices& owner_;
  };

  std::unique_ptr<PVPostScriptFileConverter> postScriptFileConverter(std::function<void()>) override
  {
    // Counted before the check, so requests that are refused are included. The case without a
    // converter relies on this to see two requests.
    ++convertersAsked;
    if (!canConvert)
      return nullptr;
    return std::make_unique<Converter>(*this);
  }

  // Whether a shown window says the images are being imported.
  static bool progressPanelShown()
  {
    // Hidden windows are skipped, so a panel that exists but has been closed does not count. The
    // label has to match to the last character, full stop included.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible())
        for (const QLabel* label : window->findChildren<QLabel*>())
          if (label->text() == "Importing Images.")
            return true;
    return false;
  }

  // Set to false to answer requests with no converter at all.
  bool canConvert = true;
  int convertersAsked = 0;
  // One entry per conversion, in step with `converted`.
  std::vector<bool> progressShownWhileConverting;
  std::vector<std::string> converted;
  std::string standIn;  // the PDF each conversion gives
};

// A magnifier palette standing in for the application's: the canvas feeds
// it while it is attached.
class RecordingMagnifier : public PVDragMagnifier, public PVCursorMagnifierSink {
public:
  void attachToView(const PVActiveCanvas* canvas) override
  {
    // The interface hands over a const canvas, while registering a sink changes the canvas, hence
    // the cast. Once registered, this object gets the canvas's pictures through setImage().
    attachedTo = const_cast<PVActiveCanvas*>(canvas);
    attachedTo->setCursorMagnifier(this);
    ++attaches;
  }
  void detachFromView() override
  {
    // Detaching without a canvas is tolerated but still counted, so a surplus detach shows up as a
    // difference between `detaches` and `attaches`.
    if (attachedTo)
      attachedTo->setCursorMagnifier(nullptr);
    attachedTo = nullptr;
    ++detaches;
  }
  void setImage(const QImage& image) override { images.push_back(image); }

  PVActiveCanvas* attachedTo = nullptr;
  int attaches = 0;
  int detaches = 0;
  std::vector<QImage> images;
};

// A tool that takes colour drags, as the gradient tool does.
class ColourTakingTool : public PVTool {
public:
  static constexpr std::uint64_t kType = 30;
  // Sets the type that the registration and setTool() also use, so that currentToolType() can be
  // compared with the same constant.
  ColourTakingTool() { toolType_ = kType; }
  bool toolIsDragDestination() const override { return true; }
  // Only the colour type is listed. A gradient drag therefore passes this tool by and is left to
  // the canvas's own handling.
  std::vector<std::string> pboardTypesForTool() const override { return {platform::gui::kColorPboardType}; }
  platform::gui::DragOperation toolDraggingUpdated(platform::gui::DraggingInfo&) override
  {
    ++updates();
    return platform::gui::kDragOperationCopy;
  }
  bool toolPerformDragOperation(platform::gui::DraggingInfo&) override
  {
    ++drops();
    return true;
  }
  // The engine's tool comes out of a factory, so the case has no instance to ask. The counts are
  // shared by all instances for that reason, and they outlast a case, so a user has to reset them
  // first.
  static int& updates()
  {
    static int count = 0;
    return count;
  }
  static int& drops()
  {
    static int count = 0;
    return count;
  }
};

// A box at (40, 40) of 80 × 60, filled blue and stroked black 8 wide, on
// the creation layer of an RGB document.
class CanvasDropsTest : public ToolCommandTest {
protected:
  // The box spans x 40 to 120 and y 40 to 100. Its stroke is 8 wide and centred on the edge, so on
  // the left it covers x 36 to 44, with this point in its middle. (80, 70) is the centre of the
  // box, well clear of the stroke, and (250, 170) lies outside both.
  static constexpr Point kOnStroke{40, 70};
  static constexpr Point kInside{80, 70};
  static constexpr Point kEmpty{250, 170};

  void SetUp() override
  {
    ToolCommandTest::SetUp();
    colorInfo.space = platform::ColorSpace::genericRGB();
    design.setBackgroundColor(Color::white());
    PVPathGraphic::Attributes attributes = filledRect({40, 40, 80, 60}, Color::deviceRGB(0, 0, 1));
    attributes.strokeColor = Color::black();
    attributes.lineWidth = 8;
    box = add(attributes);
    canvas->display();
    // The observers are added last, so nothing posted while the box is set up and first displayed
    // gets counted. Each is tied to one sender, the canvas or this design, and notifications from
    // other objects are not recorded.
    attributeChanges_ = platform::NotificationCenter::defaultCenter().addObserver(
        PVAttributeChangedByDragAndDrop, canvas, [this](const platform::Notification&) { ++attributeChanges; });
    designChangeAreas_ = platform::NotificationCenter::defaultCenter().addObserver(
        PVDesignChanged, &design,
        [this](const platform::Notification& n) { postedAreas.push_back(designChangeDamageArea(n)); });
  }

  void TearDown() override
  {
    // The observers' callbacks capture `this`, so they go before the fixture is taken down. The
    // drag loop and the magnifier finder are set through static functions and can hold references
    // to a finished case's locals, so both are cleared for the next case.
    attributeChanges_.reset();
    designChangeAreas_.reset();
    DragSession::setDragLoop({});
    PVDragMagnifier::installFinder({});
    ToolCommandTest::TearDown();
  }

  PVGraphicViewDragAndDropHandler& handler() const
  {
    // An unchecked cast: it holds only while the canvas's drop handler is of this class.
    return static_cast<PVGraphicViewDragAndDropHandler&>(*canvas->dropHandler());
  }
  // The null view stands for the window, whose coordinates the scripted drags and DraggingInfo
  // use.
  Point inWindow(Point at) const { return canvas->convertPointToView(at, nullptr); }

  // Another program's drag of `data` to `at` (canvas coordinates), let go
  // there unless `drop` is false; answers whether the drop was taken.
  bool dropForeign(const QMimeData& data, Point at, bool drop = true)
  {
    // The drag takes two steps, the first 3 to the left of the target and the second on it, so the
    // handler sees an update before the one that decides. Being taken means that the delivered
    // action is anything but Qt::IgnoreAction.
    const Point end = inWindow(at);
    return ScriptedDrag::deliver(*window, {{end.x - 3, end.y}, end}, data, Qt::CopyAction, drop) != Qt::IgnoreAction;
  }

  // Our own drag of what `write` puts on its pasteboard, to `at`.
  bool dropOwn(const std::function<void(Pasteboard&)>& write, Point at)
  {
    // The installed loop replaces the platform's own and delivers the drag's data to the window in
    // script. It notes the outcome in `taken`, which stays false if the loop is never run.
    const Point end = inWindow(at);
    bool taken = false;
    DragSession::setDragLoop([&](QDrag& drag, Qt::DropActions actions) {
      const Qt::DropAction action = ScriptedDrag::deliver(*window, {{end.x - 3, end.y}, end}, *drag.mimeData(), actions);
      taken = action != Qt::IgnoreAction;
      return action;
    });
    auto pasteboard = Pasteboard::forDrag();
    // The pasteboard is filled before the drag starts, since the loop delivers what the drag
    // carries at that moment.
    write(*pasteboard);
    platform::gui::Event down = eventAtWindowPoint(EventType::LeftMouseDown, {5, 5});
    // Passing a source is what makes this our own drag, in contrast to dropForeign(), which
    // delivers bare data.
    CopySource source;
    DragSession::dragImage(*content, QImage(4, 4, QImage::Format_ARGB32), {5, 5}, down, pasteboard, &source, false);
    // The loop captures this call's locals by reference, so it must not stay installed after the
    // return.
    DragSession::setDragLoop({});
    return taken;
  }

  static std::unique_ptr<QMimeData> colourData(const QColor& colour)
  {
    auto data = std::make_unique<QMimeData>();
    data->setColorData(colour);
    return data;
  }

  // Drag information for calling the handler directly.
  platform::gui::DraggingInfo infoAt(const QMimeData& data, Point at) const
  {
    // The pasteboard is made from the address of `data`, so callers keep the data in a variable
    // that lives at least as long as the information. Pointer and dragged image are given the same
    // location, so there is no offset between them.
    platform::gui::DraggingInfo info;
    info.draggingPasteboard = Pasteboard::forDropData(&data);
    info.draggingLocation = inWindow(at);
    info.draggedImageLocation = info.draggingLocation;
    return info;
  }

  std::shared_ptr<PVGradientFill> horizontalGradient() const
  {
    return std::make_shared<PVGradientFill>(Color::deviceRGB(1, 0, 0), Color::deviceRGB(0, 0, 1), Point{0, 0},
                                            Point{10, 0}, 0, platform::ColorSpace::genericRGB(), true);
  }

  // The fixture's box is entry 0, so the first graphic that a drop places is entry 1.
  std::vector<GraphicPtr> onCreationLayer() const { return design.creationLayer()->getGraphics(); }
  // Covers everything since SetUp(): one earlier undoable step or posted change in the same case
  // makes it false. Cases that use it must not have had a successful drop before, unless they
  // cleared the records and undid the step.
  bool nothingRecorded() const { return !document.undo->canUndo() && postedAreas.empty() && attributeChanges == 0; }

  std::shared_ptr<PVPathGraphic> box;
  int attributeChanges = 0;
  // One entry per design change posted. A null entry means that the change asked for a full redraw
  // instead of naming an area.
  std::vector<std::shared_ptr<PVDamageArea>> postedAreas;

private:
  platform::ObserverToken attributeChanges_;
  platform::ObserverToken designChangeAreas_;
};

// --- Colours ------------------------------------------------------------------------------------

TEST_F(CanvasDropsTest, RedChangesTheStrokeTheFillOrTheBackgroundInOneUndoStep)
{
  // `changed` reads the property anew at each call, so the same function gives the colour before
  // the drop, after it and after the undo.
  struct Case {
    const char* name;
    Point at;
    const char* step;
    std::function<std::optional<Color>()> changed;
    bool fullRedraw;
  };
  const std::vector<Case> cases{
      {"stroke", kOnStroke, "Change Color", [&] { return box->strokeColor(); }, false},
      {"fill", kInside, "Change Fill", [&] { return box->fillColor(); }, false},
      {"background", kEmpty, "Change Background Color",
       [&] { return std::optional<Color>(design.backgroundColor()->nsColor()); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Color> before = c.changed();
    // The records are cleared for each round, so the counts of exactly one below belong to this
    // drop alone.
    postedAreas.clear();
    attributeChanges = 0;
    // Half transparent: the background takes it opaque.
    EXPECT_TRUE(dropForeign(*colourData(QColor(255, 0, 0, 128)), c.at));
    const std::optional<Color> after = c.changed();
    EXPECT_TRUE(nearlyRed(after));
    ASSERT_TRUE(after);
    // The document's space is RGB, and the colour that arrives has to be in that model whichever
    // part it lands on.
    EXPECT_EQ(after->colorSpace()->model(), platform::ColorSpaceModel::RGB);
    if (c.fullRedraw) {
      EXPECT_EQ(after->alphaComponent(), 1.0);
    }
    EXPECT_EQ(document.undo->undoActionName(), c.step);
    ASSERT_EQ(postedAreas.size(), 1u);
    // A background change concerns the whole canvas and posts no area, while a stroke or fill
    // change posts the area it touched.
    EXPECT_EQ(postedAreas[0] == nullptr, c.fullRedraw);
    EXPECT_EQ(attributeChanges, 1);
    expectCanvasMatchesRedraw();

    // One undo must restore the old colour and leave nothing more to undo, which shows that the
    // drop made a single step. It also gives the next round the original design.
    ASSERT_TRUE(document.undo->undo());
    EXPECT_EQ(c.changed(), before);
    EXPECT_FALSE(document.undo->canUndo());
  }
}

TEST_F(CanvasDropsTest, ACMYKDocumentTakesTheColourInItsSpace)
{
  // Switched after SetUp(), so the box keeps its RGB blue until the drop. The dropped red is RGB
  // as well, so a CMYK fill can only come from converting it.
  colorInfo.space = platform::ColorSpace::genericCMYK();
  EXPECT_TRUE(dropForeign(*colourData(Qt::red), kInside));
  ASSERT_TRUE(box->fillColor());
  EXPECT_EQ(box->fillColor()->colorSpace()->model(), platform::ColorSpaceModel::CMYK);
  EXPECT_EQ(document.undo->undoActionName(), "Change Fill");
}

TEST_F(CanvasDropsTest, AColourThatCannotReachTheDocumentsSpaceIsRefused)
{
  colorInfo.space = inputOnlyRGBSpace();
  // A null space would mean that the profile could not be made, and the refusal below would then
  // prove nothing.
  ASSERT_NE(colorInfo.space, nullptr);
  const std::optional<platform::Color> fillBefore = box->fillColor();
  EXPECT_FALSE(dropForeign(*colourData(Qt::red), kInside));
  EXPECT_EQ(box->fillColor(), fillBefore);
  EXPECT_FALSE(document.undo->canUndo());
}

TEST_F(CanvasDropsTest, ImagesGuidelinesAndLockedGraphicsRefuseColours)
{
  // `make` runs inside the loop, so each graphic exists only in its own round.
  struct Case {
    const char* name;
    std::function<GraphicPtr()> make;
  };
  const std::vector<Case> cases{
      {"full-colour image",
       [&] {
         auto image = PVFullColorBitmapGraphic::withImage(*platform::decodeImageData(dropPNG(40, 40)));
         // Moves the 40 × 40 picture to where the two boxes of the other rounds are, x 150 to 190
         // and y 60 to 100. The drop at (170, 80) then hits the middle in each round.
         image->xformMe(platform::AffineTransform::translation(150, 60), kXformTranslateAndResetBounds);
         return image;
       }},
      {"guideline",
       [&] {
         auto line = PVPathGraphic::make(filledRect({150, 60, 40, 40}, Color::deviceRGB(0, 1, 0)));
         line->setIsGuideline(true);
         return line;
       }},
      {"locked", [&] {
         auto locked = PVPathGraphic::make(filledRect({150, 60, 40, 40}, Color::deviceRGB(0, 1, 0)));
         locked->setLocked(true);
         return locked;
       }},
  };
  // Guidelines are picked where the active view shows them.
  canvas->setGuidelinesVisible(true);
  PVDisplayListView::setActiveView(&canvas->displayListView());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GraphicPtr graphic = c.make();
    design.creationLayer()->addGraphic(graphic);
    canvas->display();
    const std::optional<Color> fill = graphic->fillColor();
    const auto red = colourData(Qt::red);
    EXPECT_FALSE(dropForeign(*red, {170, 80}));
    // Called directly, the drop after a refusing update changes nothing.
    platform::gui::DraggingInfo info = infoAt(*red, {170, 80});
    // The update refuses, yet the handler still remembers the graphic under the pointer. The drop
    // that follows must refuse by itself and not act merely because a graphic is known.
    EXPECT_EQ(handler().draggingUpdated(info), platform::gui::kDragOperationNone);
    EXPECT_EQ(handler().currentGraphic(), graphic);
    EXPECT_FALSE(handler().performDragOperation(info));
    EXPECT_EQ(graphic->fillColor(), fill);
    EXPECT_TRUE(nothingRecorded());
    // The next graphic goes to the same place, so this one has to be gone before it can be the one
    // picked there.
    design.creationLayer()->removeGraphic(*graphic);
  }
  // The active view is set through a static function and outlasts the case, while the canvas
  // behind it does not.
  PVDisplayListView::setActiveView(nullptr);
}

TEST_F(CanvasDropsTest, AGraphicDeletedOrLockedSinceTheLastUpdateIsNotChanged)
{
  // Each change happens between the last update and the drop, when the handler already holds the
  // box as its target.
  const std::vector<std::pair<const char*, std::function<void()>>> meanwhile{
      {"deleted", [&] { box->deleteMe(); }},
      {"locked", [&] { box->setLocked(true); }},
      {"layer locked", [&] { design.creationLayer()->setLocked(true); }},
  };
  for (const auto& [name, change] : meanwhile) {
    SCOPED_TRACE(name);
    const auto red = colourData(Qt::red);
    platform::gui::DraggingInfo info = infoAt(*red, kInside);
    // The update has to accept the box first. Only then does the refusal below show that the drop
    // checks the graphic again, rather than repeating an earlier no.
    ASSERT_EQ(handler().draggingUpdated(info), platform::gui::kDragOperationCopy);
    ASSERT_EQ(handler().currentGraphic(), box);
    change();
    EXPECT_FALSE(handler().performDragOperation(info));
    EXPECT_FALSE(nearlyRed(box->fillColor()));
    EXPECT_TRUE(nothingRecorded());
    // Only the round that deleted the box needs to bring it back. The locks are taken off in every
    // round, which changes nothing where none was set.
    if (box->resourcesReleased())
      box->undeleteMe();
    box->setLocked(false);
    design.creationLayer()->setLocked(false);
  }
}

TEST_F(CanvasDropsTest, AColourOnAMotifChangesEveryInstanceAndRedrawsTheWholeStroke)
{
  auto motif = PVGroupGraphic::make();
  auto square = PVPathGraphic::make(filledRect({0, 0, 20, 20}, Color::deviceRGB(0, 1, 0)));
  motif->addGraphic(square);
  // The stroke follows a level line from (150, 120) to (250, 120) and repeats the 20 × 20 motif
  // along it.
  platform::BezierPath centre;
  centre.moveTo({150, 120});
  centre.lineTo({250, 120});
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kObject);
  const auto stroke = PVObjectBrushGraphic::make({motif}, {150, 120, 250, 120, 0, 0, 1, 1}, 2, centre, std::nullopt,
                                                 brush, 0, 1, true);
  ASSERT_TRUE(stroke);
  design.creationLayer()->addGraphic(stroke);
  canvas->display();
  // (10, 10) is the middle of the square in the motif's own coordinates. The first instance's
  // transform gives the place where that point is drawn. Rounding it to whole coordinates for the
  // drop shifts it by at most half a unit on each axis.
  const Point onFirst = stroke->instanceTransform(0).value().transformPoint({10, 10});

  EXPECT_TRUE(dropForeign(*colourData(Qt::red), {std::round(onFirst.x), std::round(onFirst.y)}));
  // The colour is looked up on the motif's square, which the instances share, and not on a copy
  // belonging to the instance that was hit.
  EXPECT_TRUE(nearlyRed(square->fillColor()));
  EXPECT_EQ(document.undo->undoActionName(), "Change Fill");
  ASSERT_EQ(postedAreas.size(), 1u);
  ASSERT_TRUE(postedAreas[0]);
  // Starts from the first rectangle, so that no empty one at the origin enters the union; joining
  // the first one again changes nothing. The union has to hold the whole stroke, because instances
  // far from the pointer change colour as well.
  Rect damaged = postedAreas[0]->damageRects().front();
  for (const Rect& r : postedAreas[0]->damageRects())
    damaged = platform::unionRect(damaged, r);
  EXPECT_TRUE(platform::containsRect(damaged, stroke->bbox()));
  expectCanvasMatchesRedraw();
}

// --- Gradients ----------------------------------------------------------------------------------

TEST_F(CanvasDropsTest, AGradientFitsAClosedPathKeepingItsAngleAndIsRefusedElsewhere)
{
  const auto fill = horizontalGradient();
  const auto writeFill = [&](Pasteboard& pasteboard) { PVGradientPboard::writeGradient(pasteboard, fill); };
  const std::optional<Color> blue = box->fillColor();
  // Two targets that refuse a gradient: an open line, hit at its middle (200, 150), and a closed
  // path marked as belonging to a text group, hit at its middle (220, 60).
  auto open = add(strokedLine({{150, 150}, {250, 150}}, Color::black(), 10));
  auto glyph = PVPathGraphic::make(filledRect({200, 40, 40, 40}, Color::black()));
  glyph->setOwnerIsTextGroup(true);
  design.creationLayer()->addGraphic(glyph);
  canvas->display();

  EXPECT_FALSE(dropOwn(writeFill, {200, 150}));
  EXPECT_FALSE(dropOwn(writeFill, {220, 60}));
  EXPECT_TRUE(nothingRecorded());

  EXPECT_TRUE(dropOwn(writeFill, kInside));
  const auto gradient = std::dynamic_pointer_cast<PVGradientFill>(box->specialFill());
  ASSERT_TRUE(gradient);
  // The box gets a gradient of its own, fitted to it. The dragged one, from x 0 to 10, lies wholly
  // outside the box, which begins at x 40.
  EXPECT_NE(gradient, fill);
  const Rect fitted = box->bbox();
  // Equal y values mean that the level angle was kept, and the rising x means that red still comes
  // before blue. Both ends have to lie within the box's bounds, give or take rounding.
  EXPECT_NEAR(gradient->startPoint().y, gradient->endPoint().y, 1e-9);
  EXPECT_LT(gradient->startPoint().x, gradient->endPoint().x);
  EXPECT_GE(gradient->startPoint().x, fitted.minX() - 1e-9);
  EXPECT_LE(gradient->endPoint().x, fitted.maxX() + 1e-9);
  EXPECT_EQ(document.undo->undoActionName(), "Change Fill");
  EXPECT_EQ(attributeChanges, 1);
  ASSERT_TRUE(document.undo->undo());
  // fillType() is 1 for the plain colour here and becomes 2 once a gradient has been taken.
  EXPECT_EQ(box->fillType(), 1u);
  EXPECT_EQ(box->fillColor(), blue);
}

TEST_F(CanvasDropsTest, GradientsFromElsewhereOrWithUnknownTokensAreRefused)
{
  const auto fill = horizontalGradient();
  // The very bytes of our own drag, delivered as another program's data.
  auto pasteboard = Pasteboard::forDrag();
  // Writing the gradient for real gives data in the right formats. What differs from an accepted
  // drag is only that it now arrives without a source.
  ASSERT_TRUE(PVGradientPboard::writeGradient(*pasteboard, fill));
  QMimeData foreign;
  for (const QString& format : pasteboard->mimeData()->formats())
    foreign.setData(format, pasteboard->mimeData()->data(format));
  EXPECT_FALSE(dropForeign(foreign, kInside));
  platform::gui::DraggingInfo info = infoAt(foreign, kInside);
  // Calls the colour drop directly, without an update before it, so the refusal has to come from
  // this step itself.
  EXPECT_FALSE(handler().colorPerformDragOperation(info));

  // Our own drag whose token names nothing.
  const auto unknownToken = [](Pasteboard& own) {
    // The type is declared before its property list is set. The entry is well formed, but its
    // number stands for no gradient that was written, so the lookup finds nothing.
    own.declareTypes({PVGradientPboardType});
    own.setPropertyList(PlistValue(PlistDictionary{{PVPboardGradientKey, PlistValue(std::int64_t{987654321})}}),
                        PVGradientPboardType);
  };
  EXPECT_FALSE(dropOwn(unknownToken, kInside));
  EXPECT_EQ(box->fillType(), 1u);
  EXPECT_TRUE(nothingRecorded());
}

TEST_F(CanvasDropsTest, AToolTakingColoursGetsColourDragsButNotGradientOnes)
{
  PVScopedToolRegistration registration(ColourTakingTool::kType, [] { return std::make_unique<ColourTakingTool>(); });
  engine->setTool(ColourTakingTool::kType);
  ASSERT_EQ(engine->currentToolType(), ColourTakingTool::kType);
  // The counts are static and could still hold values from an earlier run in this process.
  ColourTakingTool::updates() = ColourTakingTool::drops() = 0;

  EXPECT_TRUE(dropForeign(*colourData(Qt::red), kInside));
  EXPECT_GE(ColourTakingTool::updates(), 1);
  EXPECT_EQ(ColourTakingTool::drops(), 1);
  // The tool took the drop, so the canvas must not colour the box as well.
  EXPECT_FALSE(nearlyRed(box->fillColor()));

  const auto fill = horizontalGradient();
  EXPECT_TRUE(dropOwn([&](Pasteboard& pasteboard) { PVGradientPboard::writeGradient(pasteboard, fill); }, kInside));
  // Still 1 from the colour drop: the gradient went to the box and not to the tool.
  EXPECT_EQ(ColourTakingTool::drops(), 1);
  EXPECT_EQ(box->fillType(), 2u);
  // Leaves the tool while its type is still registered, as the registration ends with this scope.
  engine->setTool(PVToolRegistry::kMoveAndPickTool);
}

// --- Images -------------------------------------------------------------------------------------

TEST_F(CanvasDropsTest, DraggedImagesLandWithTheirCornerAtTheDragImage)
{
  struct Case {
    const char* name;
    const char* type;
    DropBytes bytes;
    platform::Size size;
  };
  const std::vector<Case> cases{
      {"TIFF", platform::gui::kTIFFPboardType, dropTIFF(24, 16), {24, 16}},
      {"PDF", platform::gui::kPDFPboardType, dropPDF(30, 20), {30, 20}},
      {"PostScript", platform::gui::kPostScriptPboardType, textBytesOf(kDropEPS), {30, 20}},
  };
  const Point at{150, 90};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData data;
    data.setData(QString::fromStdString(Pasteboard::mimeTypeForType(c.type)), qBytes(c.bytes));
    EXPECT_TRUE(dropForeign(data, at));
    // The box and the one new graphic. The undo at the end of each round brings the count back to
    // one, so entry 1 is the dropped picture every time.
    ASSERT_EQ(onCreationLayer().size(), 2u);
    const Rect placed = onCreationLayer()[1]->pathBbox();
    EXPECT_NEAR(placed.minX(), at.x, 1e-6);
    EXPECT_NEAR(placed.minY(), at.y, 1e-6);
    // The size is allowed to be half a unit off, while the corner has to match the drop point
    // almost exactly.
    EXPECT_NEAR(placed.width(), c.size.width, 0.5);
    EXPECT_NEAR(placed.height(), c.size.height, 0.5);
    EXPECT_EQ(document.undo->undoActionName(), "Paste");
    ASSERT_TRUE(document.undo->undo());
    EXPECT_EQ(onCreationLayer().size(), 1u);
  }
}

TEST_F(CanvasDropsTest, WithGridSnappingADraggedImageLandsOnTheGrid)
{
  // With a spacing of 10, x 153 goes down to 150 and y 87 goes up to 90, so both directions of
  // rounding are covered.
  grid.setHorizontalSpacing(10);
  grid.setSnapToGrid(true);
  QMimeData data;
  data.setData(QString::fromStdString(Pasteboard::mimeTypeForType(platform::gui::kTIFFPboardType)),
               qBytes(dropTIFF(20, 20)));
  EXPECT_TRUE(dropForeign(data, {153, 87}));
  ASSERT_EQ(onCreationLayer().size(), 2u);
  EXPECT_EQ(onCreationLayer()[1]->pathBbox().origin, Point(150, 90));
}

TEST_F(CanvasDropsTest, AnEntryThatGivesNoImageOrAStringAlonePlacesNothing)
{
  // It begins like a PDF but has no content that could be read, so its type is accepted and only
  // the reading fails.
  QMimeData damagedPDF;
  damagedPDF.setData(QString::fromStdString(Pasteboard::mimeTypeForType(platform::gui::kPDFPboardType)),
                     qBytes(textBytesOf("%PDF-1.4 not really")));
  QMimeData text;
  text.setText("just words");
  for (const QMimeData* data : {&damagedPDF, &text}) {
    EXPECT_FALSE(dropForeign(*data, {150, 90}));
    // The same data again, straight to the drop without an update, which has to refuse it too.
    platform::gui::DraggingInfo info = infoAt(*data, {150, 90});
    EXPECT_FALSE(handler().performDragOperation(info));
  }
  EXPECT_EQ(onCreationLayer().size(), 1u);
  EXPECT_TRUE(nothingRecorded());
}

TEST_F(CanvasDropsTest, OverALockedCreationLayerEveryDropThatMakesGraphicsIsRefused)
{
  const platform::TemporaryFolder folder = platform::TemporaryFolder::create("drops").value();
  const std::string png = folder.path() + "/a.png";
  {
    const DropBytes bytes = dropPNG(8, 8);
    // The inner block closes the stream, so the file is complete before any drop reads it.
    std::ofstream out(png, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  QMimeData tiff;
  tiff.setData(QString::fromStdString(Pasteboard::mimeTypeForType(platform::gui::kTIFFPboardType)),
               qBytes(dropTIFF(8, 8)));
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(png))});
  // Locked only now, after the data is ready. Image data and files both become new graphics on
  // this layer, so both have to be refused, at the update as well as at the drop.
  design.creationLayer()->setLocked(true);
  for (const QMimeData* data : {&tiff, &files}) {
    EXPECT_FALSE(dropForeign(*data, {150, 90}));
    platform::gui::DraggingInfo info = infoAt(*data, {150, 90});
    EXPECT_EQ(handler().draggingUpdated(info), platform::gui::kDragOperationNone);
    EXPECT_FALSE(handler().performDragOperation(info));
  }
  EXPECT_EQ(onCreationLayer().size(), 1u);
  EXPECT_TRUE(nothingRecorded());
}

// --- Files --------------------------------------------------------------------------------------

class CanvasFileDropsTest : public CanvasDropsTest {
protected:
  void SetUp() override
  {
    CanvasDropsTest::SetUp();
    folder_.emplace(platform::TemporaryFolder::create("drops").value());
    // These lists sort the dropped files into PDF and PostScript by extension. Both spellings of
    // "pdf" and "eps" are given.
    auto& hub = static_cast<FakeHub&>(installed.hub());
    hub.pdfExtensions = {"pdf", "PDF"};
    hub.postScriptExtensions = {"eps", "EPS", "ps"};
  }
  void TearDown() override
  {
    // A case may have installed services that lived on its own stack and are gone by now, so the
    // shared ones are put back before the rest is taken down.
    PVClipboardServices::install(&PVClipboardIOServices::shared());
    CanvasDropsTest::TearDown();
  }

  // Gives back the full path. The stream closes on return, so the file is complete for the caller.
  std::string write(const std::string& name, const DropBytes& bytes)
  {
    const std::string path = folder_->path() + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  bool dropFiles(const std::vector<std::string>& paths, Point at)
  {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    return dropForeign(data, at);
  }

  std::vector<Point> placedOrigins() const
  {
    // Skips entry 0, the fixture's box, and gives the corners in the order the graphics lie on the
    // layer.
    std::vector<Point> origins;
    for (std::size_t i = 1; i < onCreationLayer().size(); ++i)
      origins.push_back(onCreationLayer()[i]->pathBbox().origin);
    return origins;
  }

  std::optional<platform::TemporaryFolder> folder_;
};

TEST_F(CanvasFileDropsTest, ThreeImagesLandDiagonallyInOnePasteStep)
{
  const std::vector<std::string> paths{write("a.png", dropPNG(10, 10)), write("b.png", dropPNG(12, 8)),
                                       write("c.png", dropPNG(6, 6))};
  DialogScript script;  // any alert fails the case
  EXPECT_TRUE(dropFiles(paths, {100, 60}));
  EXPECT_TRUE(script.shown.empty());
  // Each picture lies 18 further right and down than the one before: x 100, 118, 136 and y 60, 78,
  // 96. The pictures differ in size, so the step does not depend on it.
  EXPECT_EQ(placedOrigins(), (std::vector<Point>{{100, 60}, {118, 78}, {136, 96}}));
  EXPECT_EQ(document.undo->undoActionName(), "Paste");
  // One change is posted for the whole drop, not one per picture, just as a single undo removes
  // all three.
  EXPECT_EQ(postedAreas.size(), 1u);
  ASSERT_TRUE(document.undo->undo());
  EXPECT_EQ(onCreationLayer().size(), 1u);
  EXPECT_FALSE(document.undo->canUndo());
}

TEST_F(CanvasFileDropsTest, WithGridSnappingEachCornerIsSnappedFromTheLastOne)
{
  grid.setHorizontalSpacing(10);
  grid.setSnapToGrid(true);
  const std::vector<std::string> paths{write("a.png", dropPNG(20, 20)), write("b.png", dropPNG(20, 20)),
                                       write("c.png", dropPNG(20, 20))};
  // The drop point is snapped first, (103, 67) to (100, 70). The third y tells chained snapping
  // from snapping each offset of the raw point: 67 + 36 = 103 would give 100, while the chain
  // gives 110.
  EXPECT_TRUE(dropFiles(paths, {103, 67}));
  // 100 + 18 snaps to 120, 120 + 18 to 140; 70 + 18 to 90, 90 + 18 to 110.
  EXPECT_EQ(placedOrigins(), (std::vector<Point>{{100, 70}, {120, 90}, {140, 110}}));
}

TEST_F(CanvasFileDropsTest, UnreadableFilesAreEachReportedAndTheOthersPlaced)
{
  const std::string pdf = write("page.pdf", dropPDF(30, 20));
  const std::string text = write("notes.txt", textBytesOf("just words"));
  // Opening a named pipe for reading waits until something opens it for writing, and nothing does
  // here. The file has to be refused for its kind before such an open, or the case would never
  // end.
  const std::string fifo = folder_->path() + "/pipe.eps";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A folder with a picture's extension, so the name alone does not give it away.
  const std::string subfolder = folder_->path() + "/folder.png";
  ASSERT_EQ(::mkdir(subfolder.c_str(), 0700), 0);
  bool critical = true;
  const auto ok = [&critical](QDialog& dialog) {
    // Stays true only if every alert has the critical icon, since one other icon makes it false
    // for good.
    critical = critical && static_cast<QMessageBox&>(dialog).icon() == QMessageBox::Critical;
    dialog.accept();
  };
  DialogScript script;
  // One answer for each of the three unreadable files; the PDF needs none.
  script.then(ok).then(ok).then(ok);
  EXPECT_TRUE(dropFiles({pdf, text, fifo, subfolder}, {100, 60}));
  ASSERT_EQ(script.shown.size(), 3u);
  EXPECT_EQ(script.shown[0][0], "notes.txt");
  EXPECT_EQ(script.shown[0][1], kCannotImportText);
  EXPECT_EQ(script.shown[1][0], "pipe.eps");
  EXPECT_EQ(script.shown[2][0], "folder.png");
  EXPECT_TRUE(critical);
  // Only the PDF was placed, at the drop point itself. The drop counts as taken because one file
  // could be read.
  ASSERT_EQ(placedOrigins(), (std::vector<Point>{{100, 60}}));
  EXPECT_NEAR(onCreationLayer()[1]->pathBbox().width(), 30, 0.5);
}

// A dropped page that would draw for hours is stopped when the drop's time
// for its pictures runs out, placed as a placeholder, and the alert says
// why.
TEST_F(CanvasFileDropsTest, APageThatDrawsForHoursIsStoppedAndPlacedAsAPlaceholder)
{
  const std::string slow = write("slow.pdf", pdffixtures::pdfDrawingForHours());
  const platform::ReadBudget::Limits limits = platform::ReadBudget::defaultLimits();
  // Only the second limit is lowered; the byte limit stays, so the file is still read and just its
  // drawing is cut short.
  platform::ReadBudget::setDefaultLimits({limits.bytes, 1});
  DialogScript script;
  script.click("OK");
  EXPECT_TRUE(dropFiles({slow}, {100, 60}));
  // The limits are the process's defaults, so they are restored at once, before an ASSERT can
  // leave the case early.
  platform::ReadBudget::setDefaultLimits(limits);
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0].at(0), "Some pictures cannot be drawn and are shown as placeholders.");
  EXPECT_NE(script.shown[0].at(1).find("it is kept as it was and shown as a placeholder"), std::string::npos);
  ASSERT_EQ(placedOrigins(), (std::vector<Point>{{100, 60}}));
  // The placeholder is still a picture that holds its PDF document, and the document can say what
  // went wrong in drawing it.
  const auto picture = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(onCreationLayer()[1]);
  ASSERT_TRUE(picture && picture->pdfDocument());
  EXPECT_NE(picture->pdfDocument()->drawingProblem(0), "");
}

TEST_F(CanvasFileDropsTest, AnEPSFileGoesThroughTheConverter)
{
  DialogScript script;
  // No services are installed in this case, so the file goes through the shared ones and their own
  // converter. The size has to follow the file's bounding box, 30 × 20.
  EXPECT_TRUE(dropFiles({write("box.eps", textBytesOf(kDropEPS))}, {100, 60}));
  EXPECT_TRUE(script.shown.empty());
  ASSERT_EQ(placedOrigins(), (std::vector<Point>{{100, 60}}));
  EXPECT_NEAR(onCreationLayer()[1]->bbox().width(), 30, 0.5);
  EXPECT_NEAR(onCreationLayer()[1]->bbox().height(), 20, 0.5);
}

TEST_F(CanvasFileDropsTest, OneConverterServesADropAndWithoutOneEachFileIsReported)
{
  CountingServices services;
  services.standIn = write("stand-in.pdf", dropPDF(30, 20));
  PVClipboardServices::install(&services);
  // The progress panel shows only with its interface file.
  platform::setResourceFolderOverride((sourceFolder() / "resources").string());
  // A shared pointer runs its deleter even for a null pointer, so the override is removed at the
  // end of the scope, also when an ASSERT returns early.
  const std::shared_ptr<void> noOverrideAfter(nullptr, [](void*) { platform::setResourceFolderOverride({}); });
  const std::vector<std::string> paths{write("a.eps", textBytesOf(kDropEPS)), write("b.ps", textBytesOf(kDropEPS))};
  EXPECT_TRUE(dropFiles(paths, {100, 60}));
  // Two files but one request: the converter made for the first file is used again for the second.
  EXPECT_EQ(services.convertersAsked, 1);
  EXPECT_EQ(services.converted, paths);
  // The panel has to be up during both conversions and gone once the drop is over.
  EXPECT_EQ(services.progressShownWhileConverting, (std::vector<bool>{true, true}));
  EXPECT_FALSE(CountingServices::progressPanelShown());
  EXPECT_EQ(placedOrigins().size(), 2u);

  // No converter: each PostScript file is reported, asking again for it.
  ASSERT_TRUE(document.undo->undo());
  services.canConvert = false;
  // Request count and areas start again from zero, because the first drop and its undo have
  // already added to them.
  services.convertersAsked = 0;
  postedAreas.clear();
  const auto ok = [](QDialog& dialog) { dialog.accept(); };
  DialogScript script;
  script.then(ok).then(ok);
  EXPECT_FALSE(dropFiles(paths, {100, 60}));
  // A missing converter is not remembered, so each file asks again and gets an alert of its own.
  // With nothing placed, the drop counts as refused.
  EXPECT_EQ(services.convertersAsked, 2);
  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[0][0], "a.eps");
  EXPECT_EQ(script.shown[1][0], "b.ps");
  EXPECT_EQ(onCreationLayer().size(), 1u);
  EXPECT_TRUE(postedAreas.empty());
}

// --- The magnifier --------------------------------------------------------------------------------

TEST_F(CanvasDropsTest, TheMagnifierFollowsTheDragAndIsDetachedAtTheDropOrTheExit)
{
  RecordingMagnifier magnifier;
  // The canvas gets its magnifier through this finder. It refers to a local, and the fixture's
  // TearDown() clears it.
  PVDragMagnifier::installFinder([&magnifier] { return &magnifier; });
  for (const bool drop : {true, false}) {
    SCOPED_TRACE(drop ? "dropped" : "let go outside");
    magnifier.images.clear();
    dropForeign(*colourData(Qt::red), kInside, drop);
    // Both ends of the link have to be cleared, whichever way the drag ended: the magnifier's
    // canvas and the canvas's sink.
    EXPECT_EQ(magnifier.attachedTo, nullptr);
    EXPECT_EQ(canvas->cursorMagnifier(), nullptr);
    // Two updates, and one more at the drop.
    EXPECT_EQ(magnifier.images.size(), drop ? 3u : 2u);
    for (const QImage& image : magnifier.images)
      EXPECT_EQ(image.size(), QSize(5, 5));
  }
  // One attach and one detach per drag, two drags in all. Attaching anew at each update would give
  // more.
  EXPECT_EQ(magnifier.attaches, 2);
  EXPECT_EQ(magnifier.detaches, 2);
}

}  // namespace
}  // namespace pellmark::testing
