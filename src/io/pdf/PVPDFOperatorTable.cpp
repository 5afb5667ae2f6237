/*
 * Turns PDF content operators into calls on a PVVectorReadContext, and converts blend modes and
 * dash arrays into the forms that context takes. A scanner looks up an operator in the shared
 * table and calls its handler, which pops operands from the top of the stack, so the last one
 * written comes off first. The handlers keep no state of their own: the path, colours, text
 * position and problem flags live in the context behind the info pointer. Forms are drawn with the
 * same table, so nested content goes through the same handlers.
 */
#include "io/pdf/PVPDFOperatorTable.h"

#include "io/pdf/PVPDFShading.h"
#include "io/pdf/PVVectorReadContext.h"

#include "graphics/paint/PVGradientFill.h"

#include "platform/values/CNumbers.h"

#include <algorithm>
#include <cmath>

using platform::PDFScanner;
using platform::Point;

namespace {

// The info pointer must be the address of a PVVectorReadContext, as PVPDFReader passes it to the
// scanner. The cast from void* checks nothing, so starting a scan with a pointer to another type
// would be undefined behaviour.
PVVectorReadContext& contextOf(void* info) { return *static_cast<PVVectorReadContext*>(info); }

// Pops `count` numbers into `values` in content-stream order; false when
// one is missing or of another type.
bool popNumbers(PDFScanner& scanner, double* values, int count)
{
  // The top of the stack is the last operand written, so the array is filled from its end. For "10
  // 20 m" the first pop gives 20 for values[1] and the second 10 for values[0].
  for (int i = count; i-- > 0;) {
    const std::optional<double> value = scanner.popNumber();
    // On failure the entries below this index are still unset and the operands already popped are
    // gone, so a caller may use the array only after true.
    if (!value)
      return false;
    values[i] = *value;
  }
  return true;
}

std::optional<Point> popPoint(PDFScanner& scanner)
{
  double v[2];
  if (!popNumbers(scanner, v, 2))
    return std::nullopt;
  return Point{v[0], v[1]};
}

// Keeps an alpha from a graphics state dictionary within 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
double unitInterval(double v) { return std::clamp(v, 0.0, 1.0); }

// --- Path construction ---------------------------------------------------------

void opMoveTo(PDFScanner& s, void* info)
{
  if (const std::optional<Point> p = popPoint(s))
    contextOf(info).moveToPoint(*p);
}

void opLineTo(PDFScanner& s, void* info)
{
  if (const std::optional<Point> p = popPoint(s))
    contextOf(info).lineToPoint(*p);
}

void opCurveTo(PDFScanner& s, void* info)
{
  // The operands are the two control points and then the end point, while the context takes the
  // end point first. That is why v[4] and v[5] lead the call.
  double v[6];
  if (popNumbers(s, v, 6))
    contextOf(info).curveToPoint({v[4], v[5]}, {v[0], v[1]}, {v[2], v[3]});
}

void opCurveRepeatInitial(PDFScanner& s, void* info)
{
  // For "v" the first control point is the current point, so only the second control point and the
  // end point are written. The context supplies the missing one.
  double v[4];
  if (popNumbers(s, v, 4))
    contextOf(info).curveToPointRepeatInitial({v[2], v[3]}, {v[0], v[1]});
}

void opCurveRepeatFinal(PDFScanner& s, void* info)
{
  // For "y" the second control point coincides with the end point. The operands have the same
  // layout as for "v", but v[0] and v[1] are here the first control point.
  double v[4];
  if (popNumbers(s, v, 4))
    contextOf(info).curveToPointRepeatFinal({v[2], v[3]}, {v[0], v[1]});
}

void opClosePath(PDFScanner&, void* info) { contextOf(info).closePath(); }

void opRectangle(PDFScanner& s, void* info)
{
  double v[4];
  if (popNumbers(s, v, 4))
    contextOf(info).appendRectToPath(platform::Rect(v[0], v[1], v[2], v[3]));
}

// "n" ends a path without painting it, so the collected segments are dropped and cannot leak into
// the next path.
void opEndPath(PDFScanner&, void* info) { contextOf(info).clearPath(); }

// --- State ---------------------------------------------------------------------------

void opConcat(PDFScanner& s, void* info)
{
  // The six numbers are the matrix in PDF order, a b c d tx ty, which is also the order of the
  // fields they fill.
  double v[6];
  if (popNumbers(s, v, 6))
    contextOf(info).concatenateTransform(
        platform::AffineTransform(platform::TransformStruct{v[0], v[1], v[2], v[3], v[4], v[5]}));
}

void opSave(PDFScanner&, void* info) { contextOf(info).saveState(); }
void opRestore(PDFScanner&, void* info) { contextOf(info).restoreState(); }

void opLineWidth(PDFScanner& s, void* info)
{
  if (const std::optional<double> w = s.popNumber())
    contextOf(info).setLineWidth(*w);
}

void opLineJoin(PDFScanner& s, void* info)
{
  // The range is tested on the signed value before the cast; a negative number would otherwise
  // turn into a huge unsigned style. A value outside 0 to 2 leaves the current join as it was.
  if (const std::optional<long long> j = s.popInteger(); j && *j >= 0 && *j <= 2)
    contextOf(info).setLineJoinStyle(static_cast<unsigned>(*j));
}

void opLineCap(PDFScanner& s, void* info)
{
  if (const std::optional<long long> c = s.popInteger(); c && *c >= 0 && *c <= 2)
    contextOf(info).setLineCapStyle(static_cast<unsigned>(*c));
}

void opDash(PDFScanner& s, void* info)
{
  // The phase lies above the array on the stack, so it has to be popped even though its value is
  // dropped. Without this pop, popArray would meet the number first.
  s.popNumber();  // the phase is not used
  const std::optional<platform::PDFObject> array = s.popArray();
  if (!array)
    return;
  PVVectorReadContext& context = contextOf(info);
  // An array that gives no name clears the dash, so the line becomes solid instead of keeping the
  // dash set before. A missing array, in contrast, has already returned and changes nothing.
  if (const std::optional<std::string> name = PVPDFOperatorTable::dashNameForArray(*array))
    context.setLineDashName(*name);
  else
    context.currentState().lineDashName.reset();
}

void opGraphicsState(PDFScanner& s, void* info)
{
  const std::optional<std::string> name = s.popName();
  if (!name)
    return;
  // The name is looked up in the resources of the stream being scanned, so the same name can mean
  // different parameters inside a form and on the page.
  const platform::PDFObject parameters = s.contentStream().resource("ExtGState", *name);
  if (!parameters.isDictionary())
    return;
  PVVectorReadContext& context = contextOf(info);
  // The keys differ only in case: "ca" is the alpha for fills and "CA" the one for strokes. An
  // entry that is absent or not a number leaves that alpha unchanged.
  if (const std::optional<double> ca = parameters.get("ca").number())
    context.setFillAlpha(unitInterval(*ca));
  if (const std::optional<double> ca = parameters.get("CA").number())
    context.setStrokeAlpha(unitInterval(*ca));
  // The null test separates an absent "BM", which keeps the current mode, from an unknown one,
  // which blendModeFromObject turns into Normal.
  if (const platform::PDFObject mode = parameters.get("BM"); !mode.isNull())
    context.setBlendMode(PVPDFOperatorTable::blendModeFromObject(mode));
}

// --- Colour ----------------------------------------------------------------------------

void setGray(PVVectorReadContext& context, bool fill, double gray)
{
  // The last component is the alpha, fixed at opaque here because PDF sets transparency separately
  // through "gs". If no colour can be made, black stands in, so the operator still replaces the
  // old colour.
  const platform::Color color = platform::Color::fromComponents(platform::ColorSpace::genericGray(), {gray, 1})
                                    .value_or(platform::Color::black());
  if (fill) {
    // The space is stored with the colour, because a later "sc" or "scn" decides by the stored
    // space how many numbers to pop. The gradient is cleared so that one set by an earlier pattern
    // does not outlive the plain colour. Strokes have no gradient to clear.
    context.setFillColorSpace(calibratedGrayColorSpace());
    context.setGradientFill(nullptr);
    context.setFillColor(color);
  } else {
    context.setStrokeColorSpace(calibratedGrayColorSpace());
    context.setStrokeColor(color);
  }
}

void setRGB(PVVectorReadContext& context, bool fill, const double* v)
{
  const platform::Color color =
      platform::Color::fromComponents(platform::ColorSpace::genericRGB(), {v[0], v[1], v[2], 1})
          .value_or(platform::Color::black());
  if (fill) {
    context.setFillColorSpace(calibratedRGBColorSpace());
    context.setGradientFill(nullptr);
    context.setFillColor(color);
  } else {
    context.setStrokeColorSpace(calibratedRGBColorSpace());
    context.setStrokeColor(color);
  }
}

void setCMYK(PVVectorReadContext& context, bool fill, const double* v)
{
  // Four ink values and an opaque alpha make five components; otherwise this follows the same
  // steps as setGray and setRGB.
  const platform::Color color =
      platform::Color::fromComponents(platform::ColorSpace::genericCMYK(), {v[0], v[1], v[2], v[3], 1})
          .value_or(platform::Color::black());
  if (fill) {
    context.setFillColorSpace(cmykColorSpace());
    context.setGradientFill(nullptr);
    context.setFillColor(color);
  } else {
    context.setStrokeColorSpace(cmykColorSpace());
    context.setStrokeColor(color);
  }
}

// Used when a colour cannot be converted. It marks the side's colour as unsupported and raises the
// flag from which PVPDFReader builds its line about colour spaces.
void setUnsupported(PVVectorReadContext& context, bool fill)
{
  if (fill) {
    context.setGradientFill(nullptr);
    context.setFillUnsupportedColor();
  } else {
    context.setStrokeUnsupportedColor();
  }
  context.setHasUnsupportedColorSpace();
}

// A table callback receives only the scanner and the info pointer, so the choice between fill and
// stroke cannot be passed through it. Each colour operator therefore has two thin wrappers that
// fix the flag and share one body.
void opGray(PDFScanner& s, void* info, bool fill)
{
  if (const std::optional<double> g = s.popNumber())
    setGray(contextOf(info), fill, *g);
}
void opFillGray(PDFScanner& s, void* info) { opGray(s, info, true); }
void opStrokeGray(PDFScanner& s, void* info) { opGray(s, info, false); }

void opRGB(PDFScanner& s, void* info, bool fill)
{
  double v[3];
  if (popNumbers(s, v, 3))
    setRGB(contextOf(info), fill, v);
}
void opFillRGB(PDFScanner& s, void* info) { opRGB(s, info, true); }
void opStrokeRGB(PDFScanner& s, void* info) { opRGB(s, info, false); }

void opCMYK(PDFScanner& s, void* info, bool fill)
{
  double v[4];
  if (popNumbers(s, v, 4))
    setCMYK(contextOf(info), fill, v);
}
void opFillCMYK(PDFScanner& s, void* info) { opCMYK(s, info, true); }
void opStrokeCMYK(PDFScanner& s, void* info) { opCMYK(s, info, false); }

void opColorSpace(PDFScanner& s, void* info, bool fill)
{
  const std::optional<std::string> name = s.popName();
  if (!name)
    return;
  // The scanned stream goes along so that a name defined in its resources can be resolved. Only
  // the space changes here; the numbers of the colour come with a later "sc" or "scn".
  PVVRColorSpacePtr space = contextOf(info).colorSpaceNamed(*name, &s.contentStream());
  if (fill)
    contextOf(info).setFillColorSpace(std::move(space));
  else
    contextOf(info).setStrokeColorSpace(std::move(space));
}
void opFillColorSpace(PDFScanner& s, void* info) { opColorSpace(s, info, true); }
void opStrokeColorSpace(PDFScanner& s, void* info) { opColorSpace(s, info, false); }

// "sc", "scn", "SC", "SCN": as many numbers as the side's space needs.
void opSetColor(PDFScanner& s, void* info, bool fill, bool patternAllowed)
{
  PVVectorReadContext& context = contextOf(info);
  const PVVectorReadContextRecord& state = context.currentState();
  // This is a reference into the current state, not a copy. setGray, setRGB and setCMYK replace
  // the stored space, which may end the life of this one, so nothing may read it after those
  // calls.
  const PVVRColorSpace& space = fill ? *state.fillColorSpace : *state.strokeColorSpace;
  double v[4];
  switch (space.type()) {
  case PVVRColorSpace::kDeviceGray:
  case PVVRColorSpace::kCalGray:
    if (popNumbers(s, v, 1))
      setGray(context, fill, v[0]);
    return;
  case PVVRColorSpace::kDeviceRGB:
  case PVVRColorSpace::kCalRGB:
    if (popNumbers(s, v, 3))
      setRGB(context, fill, v);
    return;
  case PVVRColorSpace::kCMYK:
    if (popNumbers(s, v, 4))
      setCMYK(context, fill, v);
    return;
  case PVVRColorSpace::kICCBased: {
    // The profile decides how many numbers are popped. The limit of 4 also protects the array: its
    // five places hold four components and the alpha, which goes to index n. For three components
    // the alpha lands in components[3] and four values are passed on.
    const int n = static_cast<int>(space.numComponents());
    double components[5];
    if (n < 1 || n > 4 || !popNumbers(s, components, n))
      return;
    components[n] = 1;
    const std::optional<platform::Color> color =
        platform::Color::fromComponents(space.nsColorSpace(), std::span<const double>(components, n + 1));
    // Unlike the gray, RGB and CMYK setters, a failure here keeps the previous colour instead of
    // falling back to black. The stored space stays the profile's own, so the next colour operator
    // reads the same number of components.
    if (!color)
      return;
    if (fill) {
      context.setGradientFill(nullptr);
      context.setFillColor(*color);
    } else {
      context.setStrokeColor(*color);
    }
    return;
  }
  case PVVRColorSpace::kPattern:
    if (patternAllowed) {
      // A pattern is given by name, not by numbers, and is handed over to become the fill's
      // gradient. Only "scn" gets here, since the stroke operators pass false for patternAllowed
      // and so end in setUnsupported.
      if (const std::optional<std::string> name = s.popName())
        gradientFillFromPDFPattern(*name, s.contentStream(), context);
      return;
    }
    setUnsupported(context, fill);
    return;
  default:
    setUnsupported(context, fill);
    return;
  }
}
void opFillColor(PDFScanner& s, void* info) { opSetColor(s, info, true, false); }
void opFillColorN(PDFScanner& s, void* info) { opSetColor(s, info, true, true); }
void opStrokeColor(PDFScanner& s, void* info) { opSetColor(s, info, false, false); }
void opStrokeColorN(PDFScanner& s, void* info) { opSetColor(s, info, false, false); }

// --- Painting ----------------------------------------------------------------------------

constexpr platform::WindingRule kNonZero = platform::WindingRule::NonZero;
constexpr platform::WindingRule kEvenOdd = platform::WindingRule::EvenOdd;

void opStroke(PDFScanner&, void* info) { contextOf(info).strokePath(); }
void opCloseStroke(PDFScanner&, void* info)
{
  // The path has to be closed before it is stroked, or the closing segment would be missing from
  // the outline. The other closing operators, "b" and "b*", keep the same order.
  contextOf(info).closePath();
  contextOf(info).strokePath();
}
void opFill(PDFScanner&, void* info) { contextOf(info).fillPath(kNonZero); }
void opEOFill(PDFScanner&, void* info) { contextOf(info).fillPath(kEvenOdd); }
void opFillStroke(PDFScanner&, void* info) { contextOf(info).fillAndStrokePath(kNonZero); }
void opEOFillStroke(PDFScanner&, void* info) { contextOf(info).fillAndStrokePath(kEvenOdd); }
void opCloseFillStroke(PDFScanner&, void* info)
{
  contextOf(info).closePath();
  contextOf(info).fillAndStrokePath(kNonZero);
}
void opCloseEOFillStroke(PDFScanner&, void* info)
{
  contextOf(info).closePath();
  contextOf(info).fillAndStrokePath(kEvenOdd);
}
void opClip(PDFScanner&, void* info) { contextOf(info).clip(kNonZero); }
void opEOClip(PDFScanner&, void* info) { contextOf(info).clip(kEvenOdd); }

// --- XObjects and inline images --------------------------------------------------------

void opDo(PDFScanner& s, void* info)
{
  const std::optional<std::string> name = s.popName();
  if (!name)
    return;
  // An XObject is a stream by definition; a name that resolves to something else, or to nothing,
  // is passed over without raising a flag.
  const platform::PDFObject object = s.contentStream().resource("XObject", *name);
  if (!object.isStream())
    return;
  const std::optional<std::string> subtype = object.get("Subtype").name();
  PVVectorReadContext& context = contextOf(info);
  // A missing subtype is an empty optional, which equals neither string, so such an object draws
  // nothing. A form gets the shared table and the current stream, which lets its own content be
  // scanned by these same handlers.
  if (subtype == "Form")
    context.drawForm(object, s.contentStream(), PVPDFOperatorTable::sharedOperatorTable());
  else if (subtype == "Image")
    context.drawImage(object);
}

// Inline images are not converted: "BI" only raises the flag that leads to the line about image
// types, and "EI" is registered with a handler that does nothing.
void opBeginInlineImage(PDFScanner&, void* info) { contextOf(info).setHasUnsupportedImage(); }

void opNothing(PDFScanner&, void*) {}

// --- Shading -----------------------------------------------------------------------------

void opShade(PDFScanner& s, void* info)
{
  const std::optional<std::string> name = s.popName();
  if (!name)
    return;
  PVVectorReadContext& context = contextOf(info);
  const platform::PDFObject shading = s.contentStream().resource("Shading", *name);
  std::shared_ptr<PVGradientFill> gradient;
  if (shading.isDictionary() || shading.isStream())
    gradient = context.gradientOfShading(shading);
  // This test must come before the move below, which leaves the pointer empty. shadeRegion is
  // called even without a gradient, so the context still learns that a shading was asked for.
  if (!gradient)
    context.setHasUnsupportedShading();
  context.shadeRegion(std::move(gradient));
}

// --- Text ---------------------------------------------------------------------------------

void opBeginText(PDFScanner&, void* info) { contextOf(info).beginText(); }
void opEndText(PDFScanner&, void* info) { contextOf(info).endText(); }

void opFont(PDFScanner& s, void* info)
{
  // "Tf" is written as name and then size, so the size is popped first. Both are taken before the
  // check, and the font changes only if both are there.
  const std::optional<double> size = s.popNumber();
  const std::optional<std::string> name = s.popName();
  if (size && name)
    contextOf(info).selectFont(*name, *size, s.contentStream());
}

void opCharacterSpacing(PDFScanner& s, void* info)
{
  if (const std::optional<double> v = s.popNumber())
    contextOf(info).setCharacterSpacing(*v);
}
void opHorizontalScaling(PDFScanner& s, void* info)
{
  if (const std::optional<double> v = s.popNumber())
    contextOf(info).setHorizontalScaling(*v);
}
void opLeading(PDFScanner& s, void* info)
{
  if (const std::optional<double> v = s.popNumber())
    contextOf(info).setLeading(*v);
}
void opRenderingMode(PDFScanner& s, void* info)
{
  // Text rendering modes run from 0 to 7; any other integer leaves the current mode alone.
  if (const std::optional<long long> v = s.popInteger(); v && *v >= 0 && *v <= 7)
    contextOf(info).setTextRenderingMode(*v);
}
void opTextRise(PDFScanner& s, void* info)
{
  if (const std::optional<double> v = s.popNumber())
    contextOf(info).setTextRise(*v);
}

void opMoveText(PDFScanner& s, void* info)
{
  if (const std::optional<Point> p = popPoint(s))
    contextOf(info).translateLineMatrix(*p);
}
void opMoveTextSetLeading(PDFScanner& s, void* info)
{
  if (const std::optional<Point> p = popPoint(s)) {
    // "TD" also sets the leading, to the negated vertical move. With "0 -12 TD" the leading
    // becomes 12, and a following "T*" moves by -12 again, so the lines stay evenly spaced.
    contextOf(info).setLeading(-p->y);
    contextOf(info).translateLineMatrix(*p);
  }
}
void opTextMatrix(PDFScanner& s, void* info)
{
  double v[6];
  if (popNumbers(s, v, 6))
    contextOf(info).setTextMatrix(platform::AffineTransform(platform::TransformStruct{v[0], v[1], v[2], v[3], v[4], v[5]}));
}
// A positive leading moves down, because y grows upwards in PDF text space. "T*" and both quote
// operators go through here, so they all use the leading that "TL" or "TD" set last.
void nextLine(PVVectorReadContext& context) { context.translateLineMatrix({0, -context.leading()}); }
void opNextLine(PDFScanner&, void* info) { nextLine(contextOf(info)); }

// The bytes are character codes, whose meaning depends on the selected font. The context decodes
// them, so a font must be selected before text is shown.
void showString(PVVectorReadContext& context, const std::string& bytes) { context.showText(context.decodeString(bytes)); }

void opShowText(PDFScanner& s, void* info)
{
  if (const std::optional<std::string> bytes = s.popString())
    showString(contextOf(info), *bytes);
}
void opNextLineShowText(PDFScanner& s, void* info)
{
  const std::optional<std::string> bytes = s.popString();
  // The line advances even if the string operand was missing, which keeps the text after it at its
  // proper height.
  nextLine(contextOf(info));
  if (bytes)
    showString(contextOf(info), *bytes);
}
// aw ac string: the word spacing aw is not used.
void opSpacedNextLineShowText(PDFScanner& s, void* info)
{
  // Operands come off in reverse: the string, then the character spacing; the word spacing is left
  // unpopped. The new character spacing is set before the text is shown, so it applies to this
  // string, and it stays in force for later ones.
  const std::optional<std::string> bytes = s.popString();
  const std::optional<double> characterSpacing = s.popNumber();
  PVVectorReadContext& context = contextOf(info);
  if (characterSpacing)
    context.setCharacterSpacing(*characterSpacing);
  nextLine(context);
  if (bytes)
    showString(context, *bytes);
}
// Numbers move the pen back by thousandths of the font size in text space.
void opShowTextArray(PDFScanner& s, void* info)
{
  const std::optional<platform::PDFObject> array = s.popArray();
  if (!array)
    return;
  PVVectorReadContext& context = contextOf(info);
  for (std::size_t i = 0; i < array->count(); ++i) {
    const platform::PDFObject element = array->at(i);
    // The sign is reversed because a positive number tightens the text. With a font size of 10,
    // the number 120 moves the pen by -0.001 * 120 * 10 = -1.2. Elements that are neither number
    // nor string are passed over and the rest is still shown.
    if (const std::optional<double> n = element.number())
      context.translateTextPoint({-0.001 * *n * context.fontSize(), 0});
    else if (const std::optional<std::string> bytes = element.string())
      showString(context, *bytes);
  }
}

platform::PDFOperatorTable makeTable()
{
  platform::PDFOperatorTable table;
  // Names are case-sensitive, and case often separates fill from stroke, as with "rg" and "RG".
  // "F" is the older spelling of "f" and shares its handler. A new operator needs a handler above
  // and a line here; without the line nothing calls it.
  const std::pair<const char*, platform::PDFOperatorCallback> registrations[] = {
      {"Do", opDo},
      {"BI", opBeginInlineImage},
      {"EI", opNothing},
      {"m", opMoveTo},
      {"c", opCurveTo},
      {"l", opLineTo},
      {"c", opCurveTo},
      {"v", opCurveRepeatInitial},
      {"y", opCurveRepeatFinal},
      {"h", opClosePath},
      {"cm", opConcat},
      {"q", opSave},
      {"Q", opRestore},
      {"S", opStroke},
      {"s", opCloseStroke},
      {"w", opLineWidth},
      {"j", opLineJoin},
      {"J", opLineCap},
      {"d", opDash},
      {"scn", opFillColorN},
      {"SCN", opStrokeColorN},
      {"sc", opFillColor},
      {"SC", opStrokeColor},
      {"rg", opFillRGB},
      {"RG", opStrokeRGB},
      {"g", opFillGray},
      {"G", opStrokeGray},
      {"k", opFillCMYK},
      {"K", opStrokeCMYK},
      {"f", opFill},
      {"F", opFill},
      {"f*", opEOFill},
      {"B", opFillStroke},
      {"B*", opEOFillStroke},
      {"b", opCloseFillStroke},
      {"b*", opCloseEOFillStroke},
      {"re", opRectangle},
      {"n", opEndPath},
      {"W", opClip},
      {"W*", opEOClip},
      {"gs", opGraphicsState},
      {"cs", opFillColorSpace},
      {"CS", opStrokeColorSpace},
      {"sh", opShade},
      {"Tj", opShowText},
      {"Tf", opFont},
      {"Tc", opCharacterSpacing},
      {"Tw", opNothing},  // word spacing is not used
      {"Tz", opHorizontalScaling},
      {"TL", opLeading},
      {"Tr", opRenderingMode},
      {"Ts", opTextRise},
      {"BT", opBeginText},
      {"ET", opEndText},
      {"Td", opMoveText},
      {"TD", opMoveTextSetLeading},
      {"Tm", opTextMatrix},
      {"T*", opNextLine},
      {"'", opNextLineShowText},
      {"\"", opSpacedNextLineShowText},
      {"TJ", opShowTextArray},
  };
  for (const auto& [op, callback] : registrations)
    table.setCallback(op, callback);
  return table;
}

}  // namespace

const platform::PDFOperatorTable& PVPDFOperatorTable::sharedOperatorTable()
{
  // A function-local static is built once, on the first call, and lives until the process ends, so
  // scanners may hold the reference. Building it only stores function pointers, so no handler runs
  // while it is being made.
  static const platform::PDFOperatorTable table = makeTable();
  return table;
}

std::int32_t PVPDFOperatorTable::blendModeForName(std::string_view name)
{
  const auto it = std::find(kBlendModeNames.begin(), kBlendModeNames.end(), name);
  // The number is the distance from the start of the list, so "Multiply" gives 1 and "Screen"
  // gives 2. Reordering the list would change the meaning of every number.
  return it == kBlendModeNames.end() ? 0 : static_cast<std::int32_t>(it - kBlendModeNames.begin());
}

std::int32_t PVPDFOperatorTable::blendModeFromObject(const platform::PDFObject& object)
{
  if (const std::optional<std::string> name = object.name())
    return blendModeForName(*name);
  for (std::size_t i = 0; i < object.count(); ++i) {
    const std::optional<std::string> name = object.at(i).name();
    // The list is searched here as well because blendModeForName returns 0 both for "Normal" and
    // for an unknown name. For an array of "Foo" and "Multiply" the first is skipped and the
    // result is 1.
    if (name && std::find(kBlendModeNames.begin(), kBlendModeNames.end(), *name) != kBlendModeNames.end())
      return blendModeForName(*name);
  }
  return 0;
}

std::optional<std::string> PVPDFOperatorTable::dashNameForArray(const platform::PDFObject& array)
{
  const std::size_t count = array.count();
  // The count leads the name: the array [3 2] gives "2 3.000000 2.000000 ", including the space at
  // the end.
  std::string name = platform::formatC("%ld ", static_cast<long>(count));
  bool anyLength = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> length = array.at(i).number();
    if (!length || *length < 0)
      return std::nullopt;
    anyLength = anyLength || *length > 0;
    name += platform::formatC("%f ", *length);
  }
  // Only a non-empty array of zeros is refused here. An empty array, which PDF uses for a solid
  // line, passes and gives the name "0 ".
  if (count > 0 && !anyLength)
    return std::nullopt;
  return name;
}
