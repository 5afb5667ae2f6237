// Turning a placed PDF's shadings and text into graphics: shadings and
// shading patterns as gradient fills, the text operators, fonts and their
// encodings, ToUnicode maps, and hostile maps, strings and numbers that
// must end within their bounds.
#include "PDFPageSources.h"

#include "io/pdf/PVPDFOperatorTable.h"
#include "io/pdf/PVPDFReader.h"
#include "io/pdf/PVVectorReadContext.h"

#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"

#include "platform/text/Font.h"

#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using pdfpages::PDFSource;
using pdfpages::pdfBytes;
using pdfpages::streamObject;

// Builds small PDF pages in memory, converts them and compares the resulting graphics with
// hand-worked values. Page text and extra objects go in as a PDFSource; graphicsOf runs the whole
// reader and returns the graphics, while scanInto runs just the operator scanner on a context the
// test owns. The string helpers assemble functions, shadings and font resources that the tables of
// cases combine. Problems are read after a conversion, from the fixture's reader or from the
// test's own context, so a test must convert first and ask afterwards. The last test takes its
// pages from fixture files instead.
class PDFShadingTextTest : public ::testing::Test {
public:
  // Runs before each test, so that the pages can name DejaVuSans and DejaVuSerif and have them
  // found rather than substituted.
  void SetUp() override { testfonts::registerTestFonts(); }

  // A conversion by a reader of its own, whose problems `problems` reads.
  std::vector<std::shared_ptr<PVGraphic>> graphicsOf(const PDFSource& source)
  {
    // A new reader for each call keeps the problem flags of one case from showing up in the next,
    // which matters in the loops that expect a flag to be false.
    reader = std::make_unique<PVPDFReader>(platform::ColorSpace::genericRGB(), nullptr);
    std::shared_ptr<PVGroupGraphic> group = reader->parsePDFToPellmark(pdfBytes(source));
    // A failed conversion gives an empty list, which the callers' size checks then report instead
    // of a null dereference here.
    return group ? group->graphics() : std::vector<std::shared_ptr<PVGraphic>>{};
  }
  // Needs a graphicsOf call before it, as the reader is null until then. The reference is good
  // until the next graphicsOf, which replaces the reader.
  const PVVectorReadContext& problems() const { return reader->readContext(); }

  // Scans the page into `context` without the reader's reset, so that the
  // state it ends in can be read.
  static void scanInto(PVVectorReadContext& context, const PDFSource& source)
  {
    // Held in a local because the page is opened from a bare pointer and length; the bytes have to
    // outlive the scan below.
    const std::vector<std::uint8_t> bytes = pdfBytes(source);
    std::optional<platform::PDFFirstPage> page = platform::pdfFirstPage(bytes.data(), bytes.size());
    // A failed ASSERT returns from this function alone, which is also why it must return void; the
    // calling test goes on with an unscanned context.
    ASSERT_TRUE(page);
    // Done by hand here since no reader prepares the context. The group is left open, so a test
    // that wants the graphics calls endGroup itself.
    context.setCropBox({0, 0, 200, 200});
    context.beginGroup();
    platform::PDFScanner scanner(page->contents, PVPDFOperatorTable::sharedOperatorTable(), &context);
    EXPECT_EQ(scanner.scan(context.scanLimits()), platform::PDFScanResult::Finished);
  }

  // Owns the context that problems() hands out, so it has to stay alive after graphicsOf returns.
  std::unique_ptr<PVPDFReader> reader;
};

// Null has two meanings here: the graphic is not a path, or it is a path without a gradient as its
// special fill. A null graphic gives null too.
std::shared_ptr<PVGradientFill> gradientOf(const std::shared_ptr<PVGraphic>& graphic)
{
  auto path = std::dynamic_pointer_cast<PVPathGraphic>(graphic);
  return path ? std::dynamic_pointer_cast<PVGradientFill>(path->specialFill()) : nullptr;
}

// --- Shadings ---------------------------------------------------------------------------

// An exponential function from c0 to c1 (omitted when empty).
std::string exponential(const std::string& c0, const std::string& c1, const std::string& n)
{
  std::string out = "<< /FunctionType 2 /Domain [0 1]";
  // An empty argument leaves the whole key out rather than writing an empty array, so a case can
  // test the defaults for C0 and C1 and the refusal when N is absent.
  if (!c0.empty())
    out += " /C0 [" + c0 + "]";
  if (!c1.empty())
    out += " /C1 [" + c1 + "]";
  if (!n.empty())
    out += " /N " + n;
  return out + " >>";
}

// Joins functions over the domain 0 to 1. `bounds` needs one number fewer than there are
// functions, so it is empty for a single one, and `encode` needs a pair for each: "0 1" runs a
// function forward, "1 0" backward.
std::string stitching(const std::vector<std::string>& functions, const std::string& bounds, const std::string& encode)
{
  std::string out = "<< /FunctionType 3 /Domain [0 1] /Functions [";
  for (const std::string& f : functions)
    out += f + " ";
  return out + "] /Bounds [" + bounds + "] /Encode [" + encode + "] >>";
}

// The axis runs from (0, 0) to (100, 0), so the start and end points that the tests expect can be
// read straight off the matrix applied to them.
std::string axialShading(const std::string& function, const std::string& space = "/DeviceRGB")
{
  return "<< /ShadingType 2 /ColorSpace " + space + " /Coords [0 0 100 0] /Function " + function + " >>";
}

// As the writer writes a band's exponent: ln 0.5 / ln m of the fraction's
// larger side m, to five places.
std::string writerExponent(double fraction)
{
  char text[32];
  // The exponent N solves m^N = 0.5, which puts the equal mix at m. For 0.3, m is 0.7 and N about
  // 1.94336; run backward, the mix falls at 1 - 0.7 = 0.3. For 0.8, N is about 3.10628. The
  // fraction must lie strictly between 0 and 1, as ln 1 would divide by zero.
  std::snprintf(text, sizeof text, "%.5f", std::log(0.5) / std::log(std::max(fraction, 1 - fraction)));
  return text;
}

// `fraction` belongs to the band that ends at this stop: how far along from the previous stop the
// two colours mix equally. The first stop has no such band, so its 0 in the tables is a filler.
struct ExpectedStop {
  double t;
  std::vector<double> rgb;
  double fraction;
};

void expectStops(const PVGradientFill& gradient, const std::vector<ExpectedStop>& expected)
{
  const auto& stops = gradient.gradientColors();
  // Must stop here on a mismatch, because the loop indexes `expected` by the position in `stops`.
  ASSERT_EQ(stops.size(), expected.size());
  for (std::size_t i = 0; i < stops.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(stops[i]->tValue(), expected[i].t, 1e-6);
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(stops[i]->nsColor().component(c), expected[i].rgb[c], 0.02);
    // The fraction tolerance of 1e-4 leaves room for exponents that were written with five decimal
    // places.
    if (i > 0) {
      EXPECT_NEAR(stops[i]->equalMixFraction(), expected[i].fraction, 1e-4);
    }
  }
}

TEST_F(PDFShadingTextTest, ShadingsBecomeGradientStops)
{
  const std::string red = "1 0 0", green = "0 1 0", blue = "0 0 1";
  // With N 2 the mix is equal where x² = 0.5, at about 0.7071. Run backward, the same point lies
  // at 1 - 0.7071, about 0.2929.
  const double f2 = std::pow(2.0, -0.5);
  struct Case {
    const char* what;
    std::string shading;
    std::vector<ExpectedStop> stops;  // none: not converted
  };
  // Bounds turn into inner stops: two functions with bound 0.4 give stops at 0, 0.4 and 1. In the
  // writer's bands the first function is encoded "1 0", so its red to green is read as green to
  // red and the first stop is green. For N 1e-30 the equal mix would lie practically at 0, and
  // 0.01 is expected instead.
  const Case cases[] = {
      {"two exponentials, N 1",
       axialShading(stitching({exponential(red, green, "1"), exponential(green, blue, "1")}, "0.4", "0 1 0 1")),
       {{0, {1, 0, 0}, 0}, {0.4, {0, 1, 0}, 0.5}, {1, {0, 0, 1}, 0.5}}},
      {"N 2 forward", axialShading(stitching({exponential(red, blue, "2")}, "", "0 1")),
       {{0, {1, 0, 0}, 0}, {1, {0, 0, 1}, f2}}},
      {"N 2 backward", axialShading(stitching({exponential(red, blue, "2")}, "", "1 0")),
       {{0, {0, 0, 1}, 0}, {1, {1, 0, 0}, 1 - f2}}},
      {"grey defaults for C0 and C1",
       axialShading(stitching({exponential("", "", "1")}, "", "0 1"), "/DeviceGray"),
       {{0, {0, 0, 0}, 0}, {1, {1, 1, 1}, 0.5}}},
      // The exponents the PDF writer gives equal-mix fractions 0.3 (run
      // backward) and 0.8.
      {"the writer's bands",
       axialShading(stitching({exponential(red, green, writerExponent(0.3)), exponential(green, blue, writerExponent(0.8))},
                              "0.4", "1 0 0 1")),
       {{0, {0, 1, 0}, 0}, {0.4, {1, 0, 0}, 0.3}, {1, {0, 0, 1}, 0.8}}},
      // Fractions stay where the gradient's exponent is defined.
      {"N 1e-30", axialShading(stitching({exponential(red, blue, "0.000000000000000000000000000001")}, "", "0 1")),
       {{0, {1, 0, 0}, 0}, {1, {0, 0, 1}, 0.01}}},
      {"single exponential", axialShading(exponential(red, blue, "1")), {}},
      {"N 0", axialShading(stitching({exponential(red, blue, "0")}, "", "0 1")), {}},
      {"no N", axialShading(stitching({exponential(red, blue, "")}, "", "0 1")), {}},
      {"no C0 in RGB", axialShading(stitching({exponential("", blue, "1")}, "", "0 1")), {}},
      {"indexed", axialShading(stitching({exponential("0", "1", "1")}, "", "0 1"), "[/Indexed /DeviceRGB 1 <000000FFFFFF>]"), {}},
      {"function shading", "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function " + exponential(red, blue, "1") + " >>",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The extra objects are numbered from 5, so the single one given here is what /Sh0 refers to.
    const auto graphics = graphicsOf({"/Sh0 sh", "<< /Shading << /Sh0 5 0 R >> >>",
                                      {c.shading}});
    ASSERT_EQ(graphics.size(), 1u) << "the crop box is painted either way";
    const std::shared_ptr<PVGradientFill> gradient = gradientOf(graphics[0]);
    // Checked in both directions: a refused shading must raise the flag, and a converted one must
    // leave it down.
    EXPECT_EQ(problems().hasUnsupportedShading(), c.stops.empty());
    if (c.stops.empty()) {
      EXPECT_FALSE(gradient);
      // A refused shading has no gradient to look at, so the checks below would dereference null.
      continue;
    }
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->gradientType(), PVGradientFill::kAxial);
    EXPECT_TRUE(gradient->isNonColorway());
    expectStops(*gradient, c.stops);
  }
}

TEST_F(PDFShadingTextTest, ShadingGeometryFollowsTheTransform)
{
  const std::string function = stitching({exponential("0", "1", "1")}, "", "0 1");
  struct Case {
    const char* what;
    std::string content;
    std::string shading;
    std::uint64_t type;
    platform::Point start, end;
  };
  // The radial gradient starts at the first circle's centre, and its end lies the larger radius to
  // the right of it: (100 + 50, 100) = (150, 100). The second centre, (120, 130), does not enter
  // the result. In the axial case cm adds (10, 20) to both ends, giving (10, 20) and (110, 20).
  const Case cases[] = {
      {"radial, the larger radius to the right", "/Sh0 sh",
       "<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [100 100 10 120 130 50] /Function " + function + " >>",
       PVGradientFill::kRadial, {100, 100}, {150, 100}},
      {"axial under cm", "1 0 0 1 10 20 cm /Sh0 sh",
       "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Function " + function + " >>",
       PVGradientFill::kAxial, {10, 20}, {110, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto graphics = graphicsOf({c.content, "<< /Shading << /Sh0 5 0 R >> >>", {c.shading}});
    ASSERT_EQ(graphics.size(), 1u);
    const std::shared_ptr<PVGradientFill> gradient = gradientOf(graphics[0]);
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->gradientType(), c.type);
    EXPECT_NEAR(gradient->startPoint().x, c.start.x, 1e-9);
    EXPECT_NEAR(gradient->startPoint().y, c.start.y, 1e-9);
    EXPECT_NEAR(gradient->endPoint().x, c.end.x, 1e-9);
    EXPECT_NEAR(gradient->endPoint().y, c.end.y, 1e-9);
    // The path is the crop box, painted by the gradient alone.
    auto path = std::dynamic_pointer_cast<PVPathGraphic>(graphics[0]);
    EXPECT_FALSE(path->fillColor());
    EXPECT_FALSE(path->strokeColor());
    // The sh operator has no path of its own, so the rectangle to paint has to come from the
    // page's 200 by 200 crop box, untouched by the case's cm.
    EXPECT_EQ(path->pathArray().front().bounds(), platform::Rect(0, 0, 200, 200));
  }

  // A shading painted twice is placed twice, each time by its own CTM.
  const auto twice = graphicsOf({"/Sh0 sh 1 0 0 1 10 0 cm /Sh0 sh", "<< /Shading << /Sh0 5 0 R >> >>",
                                 {"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Function " +
                                  function + " >>"}});
  ASSERT_EQ(twice.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::shared_ptr<PVGradientFill> gradient = gradientOf(twice[i]);
    ASSERT_TRUE(gradient);
    // The cm between the two sh operators adds 10 to x, so the first gradient spans 0 to 100 and
    // the second 10 to 110. A placement remembered from the first use of /Sh0 would fail on the
    // second.
    EXPECT_NEAR(gradient->startPoint().x, 10.0 * i, 1e-9);
    EXPECT_NEAR(gradient->endPoint().x, 100 + 10.0 * i, 1e-9);
  }
}

TEST_F(PDFShadingTextTest, PatternFills)
{
  const std::string shading = "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Function " +
                              stitching({exponential("0", "1", "1")}, "", "0 1") + " >>";
  const std::string resources = "<< /Pattern << /P0 5 0 R >> >>";
  // The cs operator has to come first: it makes scn read /P0 as the name of a pattern.
  const std::string fill = "/Pattern cs /P0 scn 0 0 100 100 re f";

  // The pattern's matrix places the gradient; the CTM does not.
  for (const char* cm : {"", "2 0 0 2 30 0 cm "}) {
    SCOPED_TRACE(cm);
    const auto graphics = graphicsOf(
        {std::string(cm) + fill, resources,
         {"<< /PatternType 2 /Matrix [1 0 0 1 50 0] /Shading " + shading + " >>"}});
    ASSERT_EQ(graphics.size(), 1u);
    const std::shared_ptr<PVGradientFill> gradient = gradientOf(graphics[0]);
    ASSERT_TRUE(gradient);
    // The matrix moves 0 and 100 to 50 and 150 under both transforms. Were the second cm applied
    // as well, the start would land at 2 * 50 + 30 = 130.
    EXPECT_NEAR(gradient->startPoint().x, 50, 1e-9);
    EXPECT_NEAR(gradient->endPoint().x, 150, 1e-9);
    EXPECT_FALSE(problems().hasUnsupportedColorSpace());
  }

  // On a page whose crop box starts at (36, 36) the gradient moves with the
  // shape it fills.
  {
    PDFSource page{"/Pattern cs /P0 scn 36 36 100 100 re f", resources,
                   {"<< /PatternType 2 /Matrix [1 0 0 1 36 36] /Shading " + shading + " >>"}};
    // The crop origin is subtracted from shape and gradient alike: the rectangle's left edge goes
    // from 36 to 0, and the gradient's end from 36 + 100 = 136 to 100. Shifting one without the
    // other would slide the colours across the shape.
    page.boxes = "/MediaBox [0 0 300 300] /CropBox [36 36 236 236]";
    const auto graphics = graphicsOf(page);
    ASSERT_EQ(graphics.size(), 1u);
    EXPECT_NEAR(graphics[0]->pathBbox().minX(), 0, 1e-9);
    const std::shared_ptr<PVGradientFill> gradient = gradientOf(graphics[0]);
    ASSERT_TRUE(gradient);
    EXPECT_NEAR(gradient->startPoint().x, 0, 1e-9);
    EXPECT_NEAR(gradient->startPoint().y, 0, 1e-9);
    EXPECT_NEAR(gradient->endPoint().x, 100, 1e-9);
  }

  // A tiling pattern paints translucent black and says so.
  PVVectorReadContext context(platform::ColorSpace::genericRGB(), nullptr);
  // The page selects the pattern without painting, so there is no graphic to inspect; the colour
  // is read from the state the scan ends in.
  scanInto(context, {"/Pattern cs /P0 scn", resources, {streamObject("/PatternType 1 /PaintType 1", "0 0 1 1 re f")}});
  ASSERT_TRUE(context.currentState().fillColor);
  EXPECT_NEAR(context.currentState().fillColor->alphaComponent(), 0.25, 1e-9);
  EXPECT_FALSE(context.currentState().gradientFill);
  EXPECT_TRUE(context.hasUnsupportedColorSpace());

  // A shading pattern that cannot be converted only clears the gradient:
  // after one that could, the fill paints nothing; no problem is reported.
  const auto graphics = graphicsOf({"/Pattern cs /P0 scn 0 0 10 10 re f /P1 scn 0 0 100 100 re f",
                         "<< /Pattern << /P0 5 0 R /P1 6 0 R >> >>",
                         {"<< /PatternType 2 /Shading " + shading + " >>",
                          "<< /PatternType 2 /Shading << /ShadingType 4 >> >>"}});
  // Two fills are on the page but one graphic comes out. A gradient left over from /P0 would show
  // as a second one, painted with the wrong pattern.
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_TRUE(gradientOf(graphics[0]));
  // Unlike a shading that sh cannot convert, the failed pattern raises neither flag.
  EXPECT_FALSE(problems().hasUnsupportedShading());
  EXPECT_FALSE(problems().hasUnsupportedColorSpace());
}

// --- Text ----------------------------------------------------------------------------------

std::string fontResources(const std::string& fontDictionary)
{
  return "<< /Font << /F1 " + fontDictionary + " >> >>";
}

constexpr char kDejaVuFont[] = "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans >>";

// Keeps the page's order and drops whatever is not a text group, so an index here counts text
// groups and not graphics.
std::vector<std::shared_ptr<PVTextGroupGraphic>> textGroupsOf(const std::vector<std::shared_ptr<PVGraphic>>& graphics)
{
  std::vector<std::shared_ptr<PVTextGroupGraphic>> out;
  for (const auto& graphic : graphics)
    if (auto text = std::dynamic_pointer_cast<PVTextGroupGraphic>(graphic))
      out.push_back(text);
  return out;
}

// The bounds of the last text group the page makes.
platform::Rect lastTextBounds(PDFShadingTextTest& test, const std::string& content)
{
  const auto texts = textGroupsOf(test.graphicsOf({content, fontResources(kDejaVuFont)}));
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
  // and the empty rectangle below lets the caller run on.
  EXPECT_FALSE(texts.empty()) << content;
  return texts.empty() ? platform::Rect() : texts.back()->bbox();
}

void expectSameRect(const platform::Rect& a, const platform::Rect& b, double tolerance = 1e-6)
{
  EXPECT_NEAR(a.minX(), b.minX(), tolerance);
  EXPECT_NEAR(a.minY(), b.minY(), tolerance);
  EXPECT_NEAR(a.width(), b.width(), tolerance);
  EXPECT_NEAR(a.height(), b.height(), tolerance);
}

TEST_F(PDFShadingTextTest, FontSelectionBySubsetName)
{
  struct Case {
    const char* baseFont;
    const char* fontName;
    bool substituted;
  };
  // A prefix of six capitals and a plus sign is dropped before the font is looked up. With five
  // letters the name stays whole, "ABCDE+DejaVuSans", which matches no font and ends in a
  // substitute.
  const Case cases[] = {
      {"ABCDEF+DejaVuSans", "DejaVuSans", false},
      {"DejaVuSans", "DejaVuSans", false},
      {"ABCDE+DejaVuSans", nullptr, true},
      {"NoSuchFontAnywhere", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baseFont);
    // A fresh context for each case, since hasSubstitutedFonts would otherwise carry over from an
    // earlier one.
    PVVectorReadContext context(platform::ColorSpace::genericRGB(), nullptr);
    scanInto(context, {"BT /F1 12 Tf ET",
                       fontResources(std::string("<< /Type /Font /BaseFont /") + c.baseFont + " >>")});
    ASSERT_TRUE(context.currentState().font);
    // Which font stands in for a missing one is left open; the cases with a null name check just
    // that there is a font and that the substitution is reported.
    if (c.fontName) {
      EXPECT_EQ(context.currentState().font->fontName(), c.fontName);
    }
    EXPECT_EQ(context.hasSubstitutedFonts(), c.substituted);
    EXPECT_EQ(context.fontSize(), 12);
  }
}

TEST_F(PDFShadingTextTest, StringsDecodeByEncodingAndToUnicodeMap)
{
  // Wraps `body` in the frame of a ToUnicode map whose code space is two bytes wide. The
  // Differences case uses the same frame with a simple font, and its one-byte (A) must still find
  // the entry <41>.
  const auto map = [](const std::string& body) {
    return streamObject("", "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
                                body + "\nendcmap\n");
  };
  // As the font is object 5, the map in `objects` becomes object 6, the number named here.
  const std::string identity = "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H"
                               " /ToUnicode 6 0 R >>";
  struct Case {
    const char* what;
    std::string font;
    std::vector<std::string> objects;  // from 6 on
    std::string shown;                 // the operand of Tj
    std::string text;                  // UTF-8
  };
  // A code without a translation stands for itself: with the list [<0058> <0059>] for 41 to 43,
  // the codes give X, Y and then C. An odd byte at the end is dropped, so <004100> gives A alone.
  // Under StandardEncoding byte 27 is the curly quote U+2019 and AE the fi ligature.
  const Case cases[] = {
      {"WinAnsi", "<< /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding >>", {}, "(\x93Hi\x94)",
       "\u201cHi\u201d"},
      {"MacRoman", "<< /BaseFont /DejaVuSans /Encoding /MacRomanEncoding >>", {}, "(\xd2Hi\xd3 \x8e)",
       "\u201cHi\u201d \u00e9"},
      {"Standard quoteright", "<< /BaseFont /DejaVuSans /Encoding /StandardEncoding >>", {}, "(it\x27s \xae)",
       "it\u2019s \ufb01"},
      {"other names read as ISO Latin 1", "<< /BaseFont /DejaVuSans /Encoding /PDFDocEncoding >>", {}, "(\xe9)",
       "\u00e9"},
      {"no encoding and no map", "<< /BaseFont /DejaVuSans >>", {}, "(Hello)", "Hello"},
      {"Differences with a map",
       "<< /BaseFont /DejaVuSans /Encoding << /Differences [65 /X] >> /ToUnicode 6 0 R >>",
       {map("1 beginbfchar\n<41> <0058>\nendbfchar")}, "(A)", "X"},
      {"bfrange", identity, {map("1 beginbfrange\n<0020> <007E> <0020>\nendbfrange")}, "<0041 0042>", "AB"},
      {"array destination, short list", identity,
       {map("1 beginbfrange\n<0041> <0043> [<0058> <0059>]\nendbfrange")}, "<004100420043>", "XYC"},
      {"CRLF line ends", identity, {map("1 beginbfrange\r\n<0020> <007E> <0020>\r\nendbfrange")}, "<0041>", "A"},
      {"lower-case digits", identity, {map("2 beginbfchar\n<004a> <00e9>\n<004B> <00E8>\nendbfchar")},
       "<004a004b>", "\u00e9\u00e8"},
      {"odd last byte", identity, {map("1 beginbfrange\n<0020> <007E> <0020>\nendbfrange")}, "<004100>", "A"},
      {"code without translation", identity, {map("1 beginbfchar\n<0041> <0058>\nendbfchar")}, "<00410042>",
       "XB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> objects{c.font};
    objects.insert(objects.end(), c.objects.begin(), c.objects.end());
    const auto texts = textGroupsOf(
        graphicsOf({"BT /F1 12 Tf 10 100 Td " + c.shown + " Tj ET", "<< /Font << /F1 5 0 R >> >>", objects}));
    // One Tj makes one text group, whatever the number of characters in it.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->string().string(), c.text);
    // A short destination list, a dropped last byte and an untranslated code are all read without
    // being reported as unreadable data.
    EXPECT_FALSE(problems().hasUnreadableData());
  }
}

// Fonts selected again, mid-text, each keep their own face, size,
// encoding and map; a substitute says so again wherever it is selected.
TEST_F(PDFShadingTextTest, FontsSelectedAgainKeepTheirOwnFaceEncodingAndMap)
{
  const std::string resources = "<< /Font << /F1 5 0 R /F2 6 0 R /F3 8 0 R >> >>";
  // These become objects 5 to 8, with the map as object 7 between the fonts. In it 0041 has two
  // entries: the range gives A and the bfchar gives X, and X is what the cases expect. 0042 is in
  // the range alone and stays B.
  const std::vector<std::string> objects{
      "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /ToUnicode 7 0 R >>",
      "<< /Type /Font /BaseFont /ABCDEF+DejaVuSerif /Encoding /WinAnsiEncoding >>",
      streamObject("", "1 beginbfrange\n<0020> <007E> <0020>\nendbfrange\n"
                       "1 beginbfchar\n<0041> <0058>\nendbfchar\n"),
      "<< /Type /Font /BaseFont /NoSuchFontAnywhere >>"};
  struct Expected {
    const char* text;
    const char* fontName;
    double size;
  };
  struct Case {
    std::string content;
    std::vector<Expected> texts;
    bool substituted;
  };
  // /F1 reads two bytes a code and /F2 one, so a width or map kept from the previous font would
  // show at once: (\x93\x41) has to give an opening quote and A, not one two-byte code and not an
  // X.
  const Case cases[] = {
      {"BT /F1 12 Tf 10 100 Td <00410042> Tj /F2 10 Tf (\x93\x41) Tj /F1 20 Tf <0041> Tj /F2 9 Tf (B) Tj ET",
       {{"XB", "DejaVuSans", 12}, {"\u201c\x41", "DejaVuSerif", 10}, {"X", "DejaVuSans", 20}, {"B", "DejaVuSerif", 9}},
       false},
      // The substitute may have no glyphs here: only selected between the texts.
      {"BT /F3 8 Tf /F1 12 Tf 10 100 Td <0041> Tj /F3 7 Tf /F1 20 Tf <0042> Tj ET",
       {{"X", "DejaVuSans", 12}, {"B", "DejaVuSans", 20}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const auto texts = textGroupsOf(graphicsOf({c.content, resources, objects}));
    // The groups are indexed together with the expected texts below, so a difference in number
    // must end the test here.
    ASSERT_EQ(texts.size(), c.texts.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(texts[k]->string().string(), c.texts[k].text);
      const std::optional<platform::Font>& font = texts[k]->string().attributesAt(0).font;
      ASSERT_TRUE(font);
      EXPECT_EQ(font->fontName(), c.texts[k].fontName);
      EXPECT_DOUBLE_EQ(font->pointSize(), c.texts[k].size);
    }
    // Selecting /F3 is enough to raise the flag, even though no text is shown in it.
    EXPECT_EQ(problems().hasSubstitutedFonts(), c.substituted);
  }
}

TEST_F(PDFShadingTextTest, TextIsPlacedByItsMatricesAndSpacing)
{
  struct Case {
    const char* what;
    std::string content;
    std::string sameAs;  // a page that places the last text the same
    double dx = 0;       // but this much further right
  };
  // A TJ number is subtracted in thousandths of the size: -250 at size 10 moves 2.5 to the right,
  // and 3 Tc equals -300. In the T* case, TD lowers the line from 100 to 86 and sets the leading
  // to 14, and T* lowers it again to 72.
  const Case cases[] = {
      {"size 1 under a text matrix scaled by 12", "BT /F1 1 Tf 12 0 0 12 10 100 Tm (H) Tj ET",
       "BT /F1 12 Tf 10 100 Td (H) Tj ET"},
      {"TJ numbers move by thousandths of the size", "BT /F1 10 Tf 10 100 Td [(A) -250 (B)] TJ ET",
       "BT /F1 10 Tf 10 100 Td [(A) (B)] TJ ET", 2.5},
      {"character spacing in text space, after every glyph", "BT /F1 10 Tf 3 Tc 10 100 Td (A) Tj (B) Tj ET",
       "BT /F1 10 Tf 10 100 Td [(A) -300 (B)] TJ ET"},
      {"rise", "BT /F1 10 Tf 5 Ts 10 100 Td (A) Tj ET", "BT /F1 10 Tf 10 105 Td (A) Tj ET"},
      {"T* by TD's leading", "BT /F1 10 Tf 10 100 Td 0 -14 TD 0 0 Td T* (A) Tj ET",
       "BT /F1 10 Tf 10 72 Td (A) Tj ET"},
      {"text at size 0 leaves the pen", "BT /F1 0 Tf 10 100 Td (Hello) Tj /F1 12 Tf (A) Tj ET",
       "BT /F1 12 Tf 10 100 Td (A) Tj ET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Expected places come from a second page rather than fixed numbers, so the checks do not
    // depend on the font's exact measurements.
    platform::Rect expected = lastTextBounds(*this, c.sameAs);
    expected.origin.x += c.dx;
    expectSameRect(lastTextBounds(*this, c.content), expected, 1e-3);
  }

  // The second of two Tj starts where the first ended, as the second
  // glyph of one string would, whatever the cm.
  for (const std::string cm : {"1 0 0 1 30 40 cm", "2 0 0 2 30 40 cm", "0 1 -1 0 150 20 cm"}) {
    SCOPED_TRACE(cm);
    // With no Td or Tm both pages begin at the text origin, so the B of the split page has to land
    // where the B of the joined one does. A pen advance measured in page space instead of text
    // space would fail under the scaled or the rotated cm.
    const auto split = textGroupsOf(graphicsOf({cm + " BT /F1 12 Tf (A) Tj (B) Tj ET", fontResources(kDejaVuFont)}));
    const auto joined = textGroupsOf(graphicsOf({cm + " BT /F1 12 Tf (AB) Tj ET", fontResources(kDejaVuFont)}));
    ASSERT_EQ(split.size(), 2u);
    ASSERT_EQ(joined.size(), 1u);
    // The joined group holds a graphic for each glyph; the second, B, is the one compared below.
    ASSERT_EQ(joined[0]->graphics().size(), 2u);
    // The layout keeps glyph positions to a 64th of a point.
    expectSameRect(split[1]->bbox(), joined[0]->graphics()[1]->bbox(), 0.05);
  }

  const platform::Rect plain = lastTextBounds(*this, "BT /F1 20 Tf 10 100 Td (H) Tj ET");
  // Tz scales horizontally by percent, so 50 halves the width and must leave the height alone.
  const platform::Rect half = lastTextBounds(*this, "BT /F1 20 Tf 50 Tz 10 100 Td (H) Tj ET");
  EXPECT_NEAR(half.width(), plain.width() / 2, 1e-3);
  EXPECT_NEAR(half.height(), plain.height(), 1e-3);
}

TEST_F(PDFShadingTextTest, TextThatCannotBePlacedMakesNothing)
{
  // The four reasons in order: text outside BT and ET, size 0, a text matrix that flattens
  // everything to a point, and no font selected.
  for (const char* content : {"/F1 12 Tf (Hello) Tj", "BT /F1 0 Tf (Hello) Tj ET",
                              "BT /F1 12 Tf 0 0 0 0 0 0 Tm (Hello) Tj ET", "BT (Hello) Tj ET"}) {
    SCOPED_TRACE(content);
    PVVectorReadContext context(platform::ColorSpace::genericRGB(), nullptr);
    scanInto(context, {content, fontResources(kDejaVuFont)});
    // Closes the group that scanInto left open. The group itself has to exist; it is its list of
    // graphics that must be empty.
    const std::shared_ptr<PVGroupGraphic> group = context.endGroup();
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->graphics().empty());
    const platform::TransformStruct m = context.textMatrix().transformStruct();
    // Size 0 and the all-zero matrix are where a division or an inversion would give infinity or
    // NaN, which would then spread to any text placed later.
    for (double v : {m.m11, m.m12, m.m21, m.m22, m.tX, m.tY})
      EXPECT_TRUE(std::isfinite(v));
  }
}

TEST_F(PDFShadingTextTest, ClipOnlyTextClipsAfterET)
{
  // The same rectangle is filled twice, once before ET and once after. Text in mode 7 gathers its
  // outlines until the text object ends, so the first fill is still unclipped and the second is
  // clipped.
  const auto graphics = graphicsOf(
      {"BT 7 Tr /F1 60 Tf 10 100 Td (HH) Tj 0 0 200 200 re f ET 0 0 200 200 re f", fontResources(kDejaVuFont)});
  ASSERT_EQ(graphics.size(), 2u) << "mode 7 makes no text group";
  EXPECT_FALSE(graphics[0]->hasClips());
  ASSERT_TRUE(graphics[1]->hasClips());
  // The clip has to be the letters and not the page: it starts at or right of the pen's x of 10,
  // ends short of 200, and stands on the baseline at y 100, with 99 leaving a little room.
  const platform::Rect clip = graphics[1]->clips()->front().bounds();
  EXPECT_GE(clip.minX(), 10);
  EXPECT_LT(clip.maxX(), 200);
  EXPECT_GT(clip.minY(), 99);
}

// --- Hostile files ------------------------------------------------------------------------

// Each ends within its bounds, converts what it can and says what it
// skipped.
TEST_F(PDFShadingTextTest, HostileMapsStringsAndNumbersEndWithinBounds)
{
  // `graphics` counts what is left in the group, so it also shows that the rest of the page was
  // still converted after the part that was skipped.
  struct Case {
    const char* name;
    bool unreadable;
    bool unsupportedShading;
    std::size_t graphics;
  };
  const Case cases[] = {
      // Its codes translate to control characters: no glyph to show.
      {"hostile-cmap-1000000-ranges.pdf", true, false, 1},
      {"hostile-string-1000000-bytes.pdf", true, false, 1},
      {"hostile-shading-n-0.pdf", false, true, 2},
      {"hostile-text-size-0.pdf", false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PVPDFReader hostile(platform::ColorSpace::genericRGB(), nullptr);
    std::shared_ptr<PVGroupGraphic> group = hostile.parsePDFToPellmark(pdfpages::pdfFixture(c.name));
    // Even a damaged page has to yield a group; null here would mean that one bad map, string or
    // number had cost the whole document.
    ASSERT_TRUE(group);
    EXPECT_EQ(group->graphics().size(), c.graphics);
    EXPECT_EQ(hostile.readContext().hasUnreadableData(), c.unreadable);
    EXPECT_EQ(hostile.readContext().hasUnsupportedShading(), c.unsupportedShading);
  }
}

}  // namespace
