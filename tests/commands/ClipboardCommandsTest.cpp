// Cut, copy and paste through the offscreen platform's real clipboard:
// the forms Copy writes, where and how Paste places what it reads, the
// clipboard content of other programs, and content that must not be
// trusted.
#include "CommandFixtures.h"

#include "commands/PVClipboardServices.h"
#include "commands/PVPasteboardTypes.h"
#include "commands/PVPastedGraphicsReader.h"

#include "io/PVClipboardIOServices.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/GraphicKeys.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/paint/PVGradientFill.h"

#include "platform/drawing/ImageContext.h"
#include "platform/drawing/PDFContext.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/images/ImageDecoder.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/QpdfAnalysis.h"
#include "platform/system/TemporaryFolder.h"

#include "platform/gui/DialogScript.h"
#include "support/PDFFixtures.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

#include <fstream>

namespace pellmark::testing {
namespace {

using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::Rect;
using platform::gui::Pasteboard;

// The bounding box runs from (10, 20) to (110, 70), so the picture is 100 by 50 points and the
// filled rectangle covers it exactly. The corner is off the origin on purpose: a reader that took
// the upper right corner for the size would give 110 by 70.
const std::string kEPS = "%!PS-Adobe-3.0 EPSF-3.0\n"
                         "%%BoundingBox: 10 20 110 70\n"
                         "%%EndComments\n"
                         "1 0 0 setrgbcolor 10 20 100 50 rectfill\n"
                         "showpage\n";

// The constructor with a length copies the bytes, zeros included, so the result may outlive a
// temporary vector such as the one pdfOf returns.
QByteArray bytesOf(const std::vector<std::uint8_t>& data)
{
  return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

QByteArray pngOf(int width, int height)
{
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  // 72 dpi: a pixel a point.
  picture.setDotsPerMeterX(2835);
  // The unit is dots per metre: 72 / 0.0254 is 2834.6, rounded to 2835. A picture of 20 by 10
  // pixels then pastes 20 points wide, which the image file test checks.
  picture.setDotsPerMeterY(2835);
  QByteArray png;
  // The buffer writes straight into png, so the array is complete as soon as save returns and
  // needs no close.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return png;
}

// A one-page PDF of a filled rectangle, as another program might copy it.
std::vector<std::uint8_t> pdfOf(platform::Size page)
{
  auto context = platform::PDFContext::create(page);
  context->setFillColor(platform::Color::deviceRGB(0, 0.5, 0));
  context->fillRect({0, 0, page.width, page.height});
  // A context that fails to finish gives an empty vector instead of an error, so the failure shows
  // up later, as a paste that adds no image.
  return std::move(context->finish()).valueOr({});
}

// Copy reads the selection from the layer at index other, and paste writes to the creation layer,
// so a test can count pastes without filtering out the originals. The clipboard belongs to the
// whole process and is not emptied between tests, so a test first fills it itself, through copy,
// cut or offer.
class ClipboardTest : public CommandTest {
public:
  void SetUp() override
  {
    CommandTest::SetUp();
    // Copy gets its PDF writer through this process-wide hook. With a null pointer installed it
    // still writes the other forms but no PDF, as the last test shows.
    PVClipboardServices::install(&PVClipboardIOServices::shared());
    folder = platform::TemporaryFolder::create("clipboard-test");
    // A fatal failure here makes the test framework skip the test body, so no test goes on to use
    // an empty folder or an unset layer index.
    ASSERT_TRUE(folder);
    // The originals lie on a layer apart, so the creation layer holds only
    // what was pasted.
    other = design.graphicsLayer(0) == design.creationLayer() ? 1 : 0;
  }
  void TearDown() override
  {
    // The hook outlives the fixture, so it is cleared here, or the services would stay installed
    // for whichever test runs next.
    PVClipboardServices::install(nullptr);
    CommandTest::TearDown();
  }

  static Pasteboard& clipboard() { return Pasteboard::general(); }
  // Hands the clipboard to "another program".
  static void offer(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

  // The list is returned by value, so one taken before a paste or an undo does not follow it;
  // tests call this again after each step. They also rely on the newest graphic coming last.
  std::vector<GraphicPtr> pasted() { return design.creationLayer()->getGraphics(); }
  platform::Point originOf(const GraphicPtr& graphic) { return graphic->bbox().origin; }

  std::string writeFile(const std::string& name, const QByteArray& bytes)
  {
    const std::string path = folder->path() + "/" + name;
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before its path is handed out.
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    return path;
  }
  // The caller owns the returned object until it goes to offer, where the clipboard takes it over.
  // It must therefore be offered once and not deleted by the test.
  static QMimeData* fileList(const std::vector<std::string>& paths)
  {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& path : paths)
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    return data;
  }

  // Optional because creating the folder can fail; SetUp fills it and stops the test otherwise.
  // The files in it must exist while a paste reads them, since the clipboard carries their URLs
  // and not their contents.
  std::optional<platform::TemporaryFolder> folder;
  // Index of the layer for the originals: 0, unless layer 0 is the creation layer, and then 1.
  int other = 0;
};

TEST_F(ClipboardTest, EachPasteOfTheSameClipboardLandsFurtherUpAndRightAsItsOwnStep)
{
  const GraphicPtr original = box(other, {10, 20, 30, 40});
  select({original});
  ASSERT_TRUE(send("copy:"));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(send("paste:"));

  const std::vector<GraphicPtr> copies = pasted();
  ASSERT_EQ(copies.size(), 3u);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    // Nine points for each paste of the same content: the box at (10, 20) lands at (19, 29), (28,
    // 38) and (37, 47).
    const double d = 9.0 * double(i + 1);
    EXPECT_NEAR(originOf(copies[i]).x, 10 + d, 1e-9) << i;
    EXPECT_NEAR(originOf(copies[i]).y, 20 + d, 1e-9) << i;
    EXPECT_FALSE(copies[i]->isSelected());
  }
  EXPECT_EQ(selected(), std::vector<GraphicPtr>{original}) << "paste leaves the selection alone";
  // The name is read before each undo, so three separate steps called Paste must lie on the stack.
  // The copies go from three to two, one and none.
  for (int left = 2; left >= 0; --left) {
    EXPECT_EQ(undoManager().undoActionName(), "Paste");
    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(pasted().size(), std::size_t(left));
  }

  // A new copy is new content: its first paste is one step off again.
  ASSERT_TRUE(send("paste:"));
  // The original is still selected, so this copies the box at x 10 again. The clipboard then holds
  // an equal graphic but counts as changed, and that restarts the offset.
  ASSERT_TRUE(send("copy:"));
  ASSERT_TRUE(send("paste:"));
  ASSERT_EQ(pasted().size(), 2u);
  // One step from 10 is 19. An offset count carried over from the pastes before this copy would
  // put the box at 28 or further.
  EXPECT_NEAR(originOf(pasted()[1]).x, 19, 1e-9);
}

TEST_F(ClipboardTest, CopiedEntryListsUnlockedCopiesInSelectionOrderWithTheBoxOrigin)
{
  const GraphicPtr lower = box(other, {50, 60, 10, 10});
  const GraphicPtr upper = box(other, {10, 25, 30, 5});
  // Only one of the two is locked, and it is locked before the copy, so the checks below can tell
  // an unlocked copy from an unlocked original.
  upper->setLocked(true);
  select({upper, lower});
  ASSERT_TRUE(send("copy:"));

  const std::optional<PlistValue> entry = clipboard().propertyListForType(PVGraphicObjectsPboardType);
  ASSERT_TRUE(entry);
  const PlistDictionary* dict = entry->asDictionary();
  ASSERT_NE(dict, nullptr);
  // The position is the lower left corner of both boxes together. Here upper supplies both
  // numbers, since 10 is less than 50 and 25 is less than 60.
  EXPECT_EQ(dict->real(PVPboardXPositionKey), 10);
  EXPECT_EQ(dict->real(PVPboardYPositionKey), 25);
  const PlistArray* graphics = dict->array(PVPboardGraphicObjectsArrayKey);
  ASSERT_NE(graphics, nullptr);
  PVContextInfo context;
  const std::vector<GraphicPtr> read = PVGraphicClassLoader::loadGraphics(*graphics, context);
  // The expected order is read back from the selection and not taken from the call to select, so
  // what is checked is that the entry follows the selection list's own order, whatever that is.
  const std::vector<GraphicPtr> order = selected();
  ASSERT_EQ(read.size(), order.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i]->bbox(), order[i]->bbox()) << i;
    EXPECT_FALSE(read[i]->isLocked()) << i;
  }
  EXPECT_TRUE(upper->isLocked()) << "the original keeps its lock";

  ASSERT_TRUE(send("paste:"));
  ASSERT_EQ(pasted().size(), 2u);
  for (const GraphicPtr& graphic : pasted())
    EXPECT_FALSE(graphic->isLocked());
}

TEST_F(ClipboardTest, PastedIntoAnotherDocumentTheColoursJoinThatDocumentsTable)
{
  const GraphicPtr original = box(other, {10, 10, 20, 20});
  // The test needs a fill that belongs to a colour table. With a plain colour the checks on the
  // two tables below would prove nothing about how such colours move.
  ASSERT_TRUE(original->pvFillColor() && original->pvFillColor()->isColorway());
  select({original});
  ASSERT_TRUE(send("copy:"));

  // A second document with a colour table of its own, in the same window.
  FakeDesignDocument secondInfo;
  // The design keeps the address of secondInfo, and the objects after it refer to one another in
  // the same way. The order of declaration is therefore also the order of lifetime, and locals are
  // destroyed from the last to the first.
  PVDesign secondDesign{&secondInfo};
  CommandDocument secondDocument;
  secondDocument.designPtr = &secondDesign;
  secondDocument.imageArea = content;
  secondDocument.engine = &engine;
  secondDocument.context = PVToolContext::create(secondInfo);
  auto secondSelection = std::make_shared<PVSelectionList>();
  secondSelection->setOwningDesign(&secondDesign);
  PVUndoer secondUndoer(&secondDesign, secondDocument.undo);
  auto secondTable = std::make_shared<PVColorwayManager>();
  // Goes before the document it shows.
  struct Remover {
    void operator()(PVGraphicView* view) const
    {
      // The content view was given this canvas as a subview and outlives the test, so the canvas
      // is taken out before it is deleted. Otherwise content would be left holding a dead view.
      view->removeFromSuperview();
      delete view;
    }
  };
  std::unique_ptr<PVGraphicView, Remover> secondCanvas(new PVGraphicView(Rect(20, 20, 100, 100), loop));
  content->addSubview(secondCanvas.get());
  // The command maker is installed for the setup call alone and removed straight after it, so the
  // process-wide hook does not stay set for later tests.
  PVCanvasCommandMaker::install(&PVGraphicViewCommandMaker::shared());
  secondCanvas->setupWithOwningDocument(&secondDocument);
  PVCanvasCommandMaker::install(nullptr);
  secondCanvas->setUndoer(&secondUndoer);
  secondCanvas->setSelectionList(secondSelection);
  secondCanvas->setColorwayManager(secondTable);
  // The cast gives null if setup left the canvas with commands of another class, and the assertion
  // then stops the test before the paste goes through a null pointer.
  auto* secondActions = dynamic_cast<PVGraphicViewActions*>(secondCanvas->actions());
  ASSERT_NE(secondActions, nullptr);

  // Paste is called on the second canvas's own commands while the clipboard still holds what the
  // first document copied. The clipboard is the one way by which the graphic reaches the second
  // design.
  secondActions->performMenuPaste();
  const std::vector<GraphicPtr> copies = secondDesign.creationLayer()->getGraphics();
  ASSERT_EQ(copies.size(), 1u);
  const std::optional<PVColorValue>& fill = copies[0]->pvFillColor();
  ASSERT_TRUE(fill && fill->isColorway());
  // An index of zero or more means that the table holds the colour, a negative one that it does
  // not. The pasted colour must be in the second table and absent from the first, although it
  // looks the same as the original's.
  EXPECT_GE(secondTable->indexForPVColor(*fill->pvColor()), 0);
  EXPECT_LT(hub.table->indexForPVColor(*fill->pvColor()), 0) << "the first document's table is not shared";
  EXPECT_EQ(fill->nsColor(), *original->fillColor());
  EXPECT_EQ(secondDocument.undo->undoActionName(), "Paste");
}

TEST_F(ClipboardTest, CutIsOneStepAndTheClipboardOutlivesItsUndo)
{
  const GraphicPtr original = box(other, {10, 10, 20, 20});
  select({original});
  ASSERT_TRUE(send("cut:"));
  EXPECT_EQ(layer(other).graphics().size(), 0u);
  EXPECT_EQ(undoManager().undoActionName(), "Cut");
  // Read after the cut and compared after the undo. An equal count shows that the undo did not
  // write to the clipboard at all, not merely that the same type is still there.
  const int count = clipboard().changeCount();

  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(layer(other).graphics().size(), 1u);
  EXPECT_EQ(clipboard().changeCount(), count);
  ASSERT_TRUE(clipboard().hasType(PVGraphicObjectsPboardType));
  ASSERT_TRUE(send("paste:"));
  // The undo put the original back on its own layer, so the single graphic here is the pasted
  // copy.
  EXPECT_EQ(pasted().size(), 1u);
}

TEST_F(ClipboardTest, ImageFilesPasteFromTheirLowerLeftCornersInOneUnnamedStep)
{
  offer(fileList({writeFile("a.png", pngOf(20, 10)), writeFile("b.png", pngOf(8, 8))}));
  // A difference in steps is checked, not just the number of images: two files in one paste must
  // add one step between them.
  const std::size_t stepsBefore = undoManager().undoStepCount();
  ASSERT_TRUE(send("paste:"));
  ASSERT_EQ(pasted().size(), 2u);
  EXPECT_EQ(undoManager().undoStepCount(), stepsBefore + 1);
  EXPECT_EQ(undoManager().undoActionName(), "");
  ASSERT_TRUE(send("paste:"));

  const std::vector<GraphicPtr> images = pasted();
  ASSERT_EQ(images.size(), 4u);
  for (std::size_t i = 0; i < images.size(); ++i) {
    EXPECT_NE(dynamic_cast<PVFullColorBitmapGraphic*>(images[i].get()), nullptr);
    // The offset moves on with every image and carries over from one paste to the next: 9 and 18
    // for the first pair, 27 and 36 for the second. It is measured from the origin, as a file
    // brings no position of its own.
    EXPECT_NEAR(originOf(images[i]).x, 9.0 * double(i + 1), 1e-9) << i;
    EXPECT_NEAR(originOf(images[i]).y, 9.0 * double(i + 1), 1e-9) << i;
  }
  EXPECT_NEAR(images[0]->bbox().width(), 20, 1e-9);
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(pasted().size(), 2u) << "one undo takes both images of a paste";
}

TEST_F(ClipboardTest, AnotherProgramsImageInAnyFormPastesAsOneImage)
{
  struct Case {
    const char* name;
    const char* mime;
    QByteArray bytes;
    platform::Size size;
  };
  const Case cases[] = {
      {"PNG", "image/png", pngOf(12, 6), {12, 6}},
      {"PDF", "application/pdf", bytesOf(pdfOf({40, 30})), {40, 30}},
      {"PostScript", "application/postscript", QByteArray::fromStdString(kEPS), {100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* data = new QMimeData;
    data->setData(c.mime, c.bytes);
    offer(data);
    // The images of earlier cases stay on the layer, so the count is taken afresh for each case
    // and the new image is the last in the list.
    const std::size_t before = pasted().size();
    ASSERT_TRUE(send("paste:"));
    ASSERT_EQ(pasted().size(), before + 1);
    const GraphicPtr image = pasted().back();
    ASSERT_NE(dynamic_cast<PVFullColorBitmapGraphic*>(image.get()), nullptr);
    // Half a point of tolerance still tells the right size from a wrong one: the PostScript
    // picture must be 100 wide, not the 110 of its box's right edge.
    EXPECT_NEAR(image->bbox().width(), c.size.width, 0.5);
    EXPECT_NEAR(image->bbox().height(), c.size.height, 0.5);
  }
}

TEST_F(ClipboardTest, AskingToMatchAsksOncePerImageOfAnotherProfile)
{
  colorInfo.space = platform::ColorSpace::genericRGB();
  // The value 2 asks about each image and the value 1, set further down, asks about none.
  hub.defaults().setInteger("ShouldMatchImages", 2);
  // Untagged pictures are in no profile of their own.
  offer(fileList({writeFile("a.png", pngOf(4, 4)), writeFile("b.png", pngOf(4, 4))}));
  DialogScript answers;
  // The answers are used in the order of the files: the first goes to a.png, which is converted,
  // and the second to b.png, which keeps its own space. Different answers show that each reaches
  // its own image.
  answers.click("Color Match").click("Don't Color Match");
  ASSERT_TRUE(send("paste:"));
  ASSERT_EQ(answers.shown.size(), 2u);
  EXPECT_EQ(answers.shown[0][0], "Color Space Mismatch");
  const std::vector<GraphicPtr> images = pasted();
  ASSERT_EQ(images.size(), 2u);
  const auto spaceOf = [](const GraphicPtr& graphic) {
    // The cast is unchecked and holds because a pasted picture file becomes a graphic of this
    // class, which the image file test checks with a dynamic cast.
    return static_cast<PVFullColorBitmapGraphic&>(*graphic).image().firstBitmap()->colorSpace();
  };
  // Both pointers are dereferenced, so the colour spaces are compared by value and not by
  // identity.
  EXPECT_EQ(*spaceOf(images[0]), *colorInfo.space) << "matched";
  EXPECT_NE(*spaceOf(images[1]), *colorInfo.space) << "kept";

  // "Never" asks nobody.
  hub.defaults().setInteger("ShouldMatchImages", 1);
  ASSERT_TRUE(send("paste:"));
  // Still the two dialogs of the first paste, while the images have gone from two to four.
  EXPECT_EQ(answers.shown.size(), 2u);
  EXPECT_EQ(pasted().size(), 4u);
}

// What paste and drops of copied graphics share: images inside groups are
// asked about one by one, and every colour joins the document's table.
TEST_F(ClipboardTest, ReadingCopiedGraphicsAsksForEachImageAndFillsTheTable)
{
  auto group = PVGroupGraphic::make();
  const QByteArray png = pngOf(4, 4);
  // The span only points into png, which must stay alive and unchanged while the loop decodes from
  // it.
  const std::span<const std::uint8_t> pngBytes(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                               std::size_t(png.size()));
  for (int i = 0; i < 2; ++i) {
    platform::ImageDecodeResult picture = platform::decodeImageData(pngBytes);
    ASSERT_TRUE(picture);
    group->addGraphic(PVFullColorBitmapGraphic::withImage(std::move(*picture)));
  }
  auto path = PVPathGraphic::make(filledRect({0, 0, 5, 5}, platform::Color::deviceRGB(0.1, 0.2, 0.3)));
  // The colour is taken out of the table form before it is written. The check at the end that the
  // fill is a table colour then proves that the reader converted it.
  path->convertToNonColorway();
  PVContextInfo writing;
  // Two entries but three graphics to visit: the group with its two images, and the path. The
  // reader must return two graphics and yet ask twice, which it can do only by looking inside the
  // group.
  const PlistArray entries{group->propertyListRepresentation(writing), path->propertyListRepresentation(writing)};

  int asked = 0;
  PVPasteDestination destination;
  destination.colorTable = std::make_shared<PVColorwayManager>();
  destination.documentColorSpace = platform::ColorSpace::genericRGB();
  // Says yes to the first image and no to the second, and counts the calls.
  destination.shouldMatch = [&asked] { return ++asked == 1; };
  const std::vector<GraphicPtr> read = PVPastedGraphicsReader::readGraphics(entries, destination);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(asked, 2);
  const std::optional<PVColorValue>& fill = read[1]->pvFillColor();
  ASSERT_TRUE(fill && fill->isColorway());
  EXPECT_GE(destination.colorTable->indexForPVColor(*fill->pvColor()), 0);
}

TEST_F(ClipboardTest, UntrustedClipboardContentPastesOnlyWhatIsValid)
{
  // One valid graphic dictionary, as Copy writes it.
  select({box(other, {10, 10, 20, 20})});
  ASSERT_TRUE(send("copy:"));
  // The first entry is copied out within this one statement, while the temporary property list
  // still lives. The cases below need it long after other content has replaced what Copy wrote.
  const PlistValue valid =
      (*PVPastedGraphicsReader::graphicsArray(*clipboard().propertyListForType(PVGraphicObjectsPboardType)))[0];
  const auto objects = [](const PlistValue& entry) {
    auto* data = new QMimeData;
    // Serialised as a binary property list and offered under a MIME name that ends in the
    // pasteboard type. It thus enters by the same way as a real copy, through the parser.
    const platform::PlistWriteResult bytes = platform::toBinary(entry);
    data->setData("application/x-pellmark-PVGraphicObjectsPboardType", bytesOf(*bytes));
    return data;
  };
  const std::string fifo = folder->path() + "/pipe.png";
  // Opening a FIFO for reading blocks until something opens it for writing, and nothing does. A
  // paste that opened it without looking at the kind of file would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string goodFile = writeFile("good.png", pngOf(5, 5));
  const std::string textFile = writeFile("notes.png", "not a picture");

  struct Case {
    const char* name;
    // A function and not a finished object, because the clipboard takes ownership of what it is
    // offered; each case builds its data just before it is used.
    std::function<QMimeData*()> make;
    std::size_t pasted;
  };
  const std::vector<Case> cases = {
      {"unknown kinds and damaged entries beside a valid one",
       [&] {
         // The valid graphic stands last, behind a foreign class name, a string, a number and a
         // dictionary without a class name. A count of one shows that bad entries are skipped and
         // do not end the reading.
         return objects(PlistDictionary{{PVPboardGraphicObjectsArrayKey,
                                         PlistArray{PlistDictionary{{kClassNameKey, "NSTask"}}, "a string",
                                                    std::int64_t{42}, PlistDictionary{{"no kind", true}}, valid}}});
       },
       1},
      {"a huge array of junk",
       [&] {
         return objects(
             PlistDictionary{{PVPboardGraphicObjectsArrayKey, PlistArray(300000, PlistValue(std::int64_t{7}))}});
       },
       0},
      {"the entry is no dictionary", [&] { return objects(PlistArray{valid}); }, 0},
      {"the array is a dictionary",
       [&] {
         // The key is present but its value has the wrong type, so a lookup that checks only for
         // the key would not be enough.
         return objects(PlistDictionary{{PVPboardGraphicObjectsArrayKey, PlistDictionary{}}});
       },
       0},
      {"truncated property list",
       [&] {
         auto* data = new QMimeData;
         // The eleven bytes end well before the 32-byte trailer that closes a binary property
         // list, so the parser finds no root object.
         data->setData("application/x-pellmark-PVGraphicObjectsPboardType", QByteArray("bplist00\xd1\x01\x02", 11));
         return data;
       },
       0},
      {"a PDF that does not read decides, beside a valid PNG",
       [&] {
         auto* data = new QMimeData;
         data->setData("application/pdf", "%PDF-1.4\n1 0 obj <<");
         // This picture would paste if it were alone. A count of zero shows that the PDF is chosen
         // first and that its failure does not fall back to the PNG.
         data->setData("image/png", pngOf(3, 3));
         return data;
       },
       0},
      {"PostScript that fails",
       [&] {
         auto* data = new QMimeData;
         // The name has no definition, so running it raises a PostScript error and no page comes
         // out.
         data->setData("application/postscript", "%!PS\n/undefinedthing cvx exec\n");
         return data;
       },
       0},
      {"a PNG that is not one",
       [&] {
         auto* data = new QMimeData;
         // The length is given because the data holds zero bytes, at which a plain C string would
         // end. These are the eight signature bytes and two more, with no complete chunk behind
         // them.
         data->setData("image/png", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
         return data;
       },
       0},
      {"a FIFO, a folder, a missing file and text beside a picture",
       [&] {
         // The good file is last again, so the four paths before it must be passed over without
         // ending the paste.
         return fileList({fifo, folder->path(), folder->path() + "/gone.png", textFile, goodFile});
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    offer(c.make());
    const std::size_t before = pasted().size();
    const std::size_t steps = undoManager().undoStepCount();
    // The command counts as handled even when nothing valid was found. What the clipboard held
    // shows only in the graphics and the undo steps.
    ASSERT_TRUE(send("paste:"));
    EXPECT_EQ(pasted().size(), before + c.pasted);
    EXPECT_EQ(undoManager().undoStepCount(), steps + (c.pasted > 0 ? 1 : 0)) << "no step when nothing pasted";
  }
}

TEST_F(ClipboardTest, NothingIsPastedOntoAHiddenOrLockedCreationLayer)
{
  select({box(other, {10, 10, 20, 20})});
  ASSERT_TRUE(send("copy:"));
  PVDesignLayer& creation = *design.creationLayer();
  // One condition at a time: the first round has the layer hidden but unlocked, the second visible
  // but locked. Each must stop the paste by itself.
  for (const bool hidden : {true, false}) {
    creation.setVisible(!hidden);
    creation.setLocked(!hidden);
    // Straight to the command: a shortcut or a script skips the menu's check.
    actions->performMenuPaste();
    EXPECT_TRUE(pasted().empty());
  }
}

TEST_F(ClipboardTest, CopiedPDFHoldsTheSelectionAloneOnAPageOfItsTotalBoxAndLeavesTheSwitches)
{
  const GraphicPtr chosen = box(0, {40, 30, 100, 50});
  // Over it, not selected: it must not show in the copy.
  auto cover = PVPathGraphic::make(filledRect({80, 45, 20, 20}, platform::Color::deviceRGB(1, 0, 0)));
  layer(2).addGraphic(cover);
  select({chosen});
  // A screen aid: it stays out of the copy.
  grid.setGridColor(platform::Color::deviceRGB(0, 0, 0));
  grid.setHorizontalSpacing(10);
  grid.setDrawOver(true);
  // These switches are shared by all drawing. They are set to unusual values so that the
  // comparison after the copy would notice a copy that changed them for its PDF and did not put
  // them back.
  PVDrawingContext::setDrawingToBitmap(true);
  PVDrawingContext::setShadowScaleFactor(3);
  const PVDrawOptions before = PVDrawingContext::currentOptions();
  ASSERT_TRUE(send("copy:"));
  EXPECT_EQ(PVDrawingContext::currentOptions(), before);
  // Back to the defaults, since the switches are static and would otherwise affect the drawing of
  // later tests.
  PVDrawingContext::setOptions(PVDrawOptions{});

  const std::optional<platform::PlistData> pdf = clipboard().dataForType(platform::gui::kPDFPboardType);
  ASSERT_TRUE(pdf);
  const platform::PDFDocumentRef opened = platform::PDFDocument::fromData(*pdf).valueOr(nullptr);
  ASSERT_TRUE(opened);
  const platform::Size page = opened->pageSize(0).value_or(platform::Size{});
  // The page is the selected box grown by five percent: 100 becomes 105 and 50 becomes 52.5. A
  // missing page gives a size of zero and fails here.
  EXPECT_NEAR(page.width, 105, 0.01);
  EXPECT_NEAR(page.height, 52.5, 0.01);
  const std::string text(pdf->begin(), pdf->end());
  EXPECT_EQ(text.find("/Image"), std::string::npos) << "the drawing stays vectors";

  const pixeltest::Pixels pixels = pdffixtures::popplerRendering(*pdf, 105, 52);
  // No background, grid or selection handles around the box, which lies
  // 2.5 points in from the sides and 1.25 from the top.
  int covered = 0;
  // Only pixels wholly in the margin are counted. The box spans x from 2.5 to 102.5, so columns 2
  // and 102 are partly covered and left out, as is row 1 at the top. The bottom margin is not
  // looked at.
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      if ((x < 2 || x > 102 || y < 1) && pixels.at(x, y)[3] > 0)
        ++covered;
  EXPECT_EQ(covered, 0);
  // The selected fill, where the unselected graphic lies over it.
  const std::array<int, 4> centre = pixels.at(52, 26);
  // The fill's red of 0.2 is 51 and its blue of 0.8 is 204. The page starts at (37.5, 28.75), so
  // its middle is (90, 55) in the design, which is also the middle of the cover; had that been
  // drawn, red would be 255 and blue 0.
  EXPECT_NEAR(centre[0], 51, 2);
  EXPECT_NEAR(centre[2], 204, 2);
  EXPECT_EQ(centre[3], 255);
}

// The picture laid on white, as it shows on paper: the smoothed edges of
// a shape then compare by what they show, not by the colour of a nearly
// transparent pixel.
pixeltest::Pixels onWhite(pixeltest::Pixels pixels)
{
  // Four bytes a pixel, with alpha last. The mix treats colours as not multiplied by alpha, and
  // adding 127 rounds to the nearest value: 0 at alpha 128 gives (0 + 32385 + 127) / 255, which is
  // 127.
  for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
    const int alpha = pixels.rgba[i + 3];
    for (std::size_t c = i; c < i + 3; ++c)
      pixels.rgba[c] = static_cast<std::uint8_t>((pixels.rgba[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    pixels.rgba[i + 3] = 255;
  }
  return pixels;
}

TEST_F(ClipboardTest, CopiedPDFKeepsAGradientAsAShadingThatShowsAsOnScreen)
{
  const Rect ovalBox{40, 30, 100, 60};
  auto fill = std::make_shared<PVGradientFill>(platform::Color::deviceRGB(0.9, 0.2, 0.1),
                                               platform::Color::deviceRGB(0.1, 0.3, 0.9), platform::Point{0, 0},
                                               platform::Point{0, 72}, PVGradientFill::kRadial,
                                               platform::ColorSpace::genericRGB(), true);
  // Replaces the points given to the constructor with ones fitted to the oval's box, so the
  // gradient covers the shape in both pictures.
  fill->setStartAndEndPointsFromRect(ovalBox);
  PVPathGraphic::Attributes attributes;
  attributes.path = platform::BezierPath::withOvalInRect(ovalBox);
  attributes.isClosed = true;
  attributes.specialFill = fill;
  const GraphicPtr oval = PVPathGraphic::make(attributes);
  layer(other).addGraphic(oval);
  select({oval});
  ASSERT_TRUE(send("copy:"));

  const std::optional<platform::PlistData> pdf = clipboard().dataForType(platform::gui::kPDFPboardType);
  ASSERT_TRUE(pdf);
  EXPECT_NE(std::string(pdf->begin(), pdf->end()).find("/ShadingType"), std::string::npos);
  // A shading could stand beside a bitmap of the same area, so the largest picture on the page is
  // measured as well; a size of zero means that there is none.
  const std::optional<platform::QpdfPictureSize> picture = platform::qpdfLargestPicture(pdf->data(), pdf->size(), 0);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width * picture->height, 0u) << "no picture in the copy";

  // The page is the oval's box grown by 5 %, 105 by 63 points from
  // (37.5, 28.5); the screen draws the oval as it is.
  auto screen = platform::ImageContext::create({105, 63});
  // Moves the page's corner to the origin of the image: the oval's box, which starts at (40, 30),
  // then starts at (2.5, 1.5), just as in the PDF.
  screen->concatTransform(platform::AffineTransform::translation(-37.5, -28.5));
  oval->drawMe(*screen, PVDrawOptions{}, ovalBox);
  EXPECT_TRUE(pixeltest::pixelsMatchNearby("copied-gradient", onWhite(pdffixtures::popplerRendering(*pdf, 105, 63)),
                                           onWhite(pixeltest::Pixels::of(*screen)), 4, 1));
}

TEST_F(ClipboardTest, AFormThatCannotBeMadeLeavesTheOthersWritten)
{
  // Without the import and export layer there is no PDF writer.
  PVClipboardServices::install(nullptr);
  select({box(other, {10, 10, 20, 20})});
  // The copy as a whole still succeeds, although one of its forms is missing.
  ASSERT_TRUE(send("copy:"));
  EXPECT_FALSE(clipboard().dataForType(platform::gui::kPDFPboardType));
  EXPECT_TRUE(clipboard().propertyListForType(PVGraphicObjectsPboardType));
  const std::optional<platform::PlistData> tiff = clipboard().dataForType(platform::gui::kTIFFPboardType);
  ASSERT_TRUE(tiff);
  // Decoded and not just found, so an empty or broken TIFF entry would fail.
  EXPECT_TRUE(platform::decodeImageData(*tiff));
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png")) << "a PNG goes along";
}

}  // namespace
}  // namespace pellmark::testing
