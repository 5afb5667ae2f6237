#pragma once
// A placed colour image: a bitmap, a PDF page, or a PICT or EPS picture,
// shown through a transform from image space (points, origin at the
// image's lower-left corner) to the design. Imported images and PDF or
// PostScript files, pasted and dropped images and rasterized selections
// become one. It has no fill and no stroke and its colours cannot be
// changed; it is always non-colorway.
//
// It picks through a 1-bit mask made once from the image's alpha, writes
// its pixels as a Flate-compressed PostScript image, and stores the whole
// image, zlib-compressed, in its property list.
//
// PICT pictures cannot be drawn here: they are kept, written back as they
// were and shown as a placeholder. So are EPS pictures that Ghostscript
// could not turn into PDF when a document was read, and pictures the
// reader's budget had no room for: those are kept as stored, unread.

#include "graphics/kinds/BitmapMasks.h"
#include "graphics/kinds/PVBitmapGraphic.h"

#include "platform/images/Image.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/PostScriptConverter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The kind of the image's first representation of a known kind (0 bitmap,
// 1 PDF, 2 PICT, 3 EPS); a bitmap for an image without representations.
platform::ImageRepKind imageRepTypeOfImage(const platform::Image& image);

// The profile description written into a PostScript comment: control
// characters dropped (a line break would end the comment and let the rest
// run as PostScript) and the length capped.
std::string postScriptSafeProfileName(const std::string& name);

class PVFullColorBitmapGraphic : public PVBitmapGraphic {
public:
  static constexpr char kClassName[] = "PVFullColorBitmapGraphic";
  // The largest side of an image in points that a graphic takes.
  static constexpr double kMaxImagePoints = 16777216.0;

  // Makes the class known to the graphic class loader under its name.

  // A graphic placing `image` at the origin, numbered in the current
  // registry. Nothing for an image without representations or whose size
  // is not a positive finite number of points within kMaxImagePoints.
  // A PDF page is tried and drawn for picking in children, within the time
  // a document's read gives its pictures (a budget of the default limits).
  static std::shared_ptr<PVFullColorBitmapGraphic> withImage(platform::Image image);
  // The same, the page's trial and picking drawing charged to `budget`,
  // which the pictures of one import, paste or drop share. A page that
  // cannot be drawn in that time is kept and shown as a placeholder, and
  // `problem` (when given) says why; it is emptied otherwise.
  static std::shared_ptr<PVFullColorBitmapGraphic> withImage(platform::Image image, platform::ReadBudget& budget,
                                                             std::string* problem = nullptr);
  // The graphic stored in `dict`; nothing, with the reason in `context`,
  // when its sizes, data or placement are damaged or disagree.
  static std::shared_ptr<PVGraphic> loadGraphicFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                              PVContextInfo& context);

  std::string_view className() const override { return kClassName; }

  // --- The image ---------------------------------------------------------------
  const platform::Image& image() const { return image_; }
  // Neither the picking mask nor the bounds are remade.
  void setImage(platform::Image image);
  platform::ImageRepKind nsImageRepType() const { return kind_; }
  // The image's width and height in points, truncated.
  std::int64_t width() const { return width_; }
  std::int64_t height() const { return height_; }
  // Shared by the placements of one picture read from a file.
  const PVMaskBytes& idImageMask() const;
  // The ICC profile of a bitmap source; empty for none and other sources.
  std::span<const std::uint8_t> profileData() const;
  // For a bitmap source by its colour samples: 1 grey (0), 3 RGB (1),
  // 4 CMYK (2); −1 for other counts and other sources.
  int colorSpaceModel() const;
  // Reinterprets a bitmap source's samples in the profile; false when it is
  // no bitmap or the profile does not fit.
  bool assignProfile(std::span<const std::uint8_t> profile);

  bool hasPDFData() const override { return kind_ == platform::ImageRepKind::PDF; }
  // The PDF source opened for drawing; none for other sources or a PDF that
  // cannot be opened. The placements of one picture read from a file share
  // it.
  const platform::PDFDocumentRef& pdfDocument() const { return pdf_; }
  const platform::PlistData* getPDFData() const override;

  // --- Drawing -----------------------------------------------------------------
  void resetBounds() override;
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override;
  // A picture without alpha, drawn whole and plainly over what lies
  // beneath, hides all of it within its upright rectangle.
  std::optional<platform::Rect> opaqueInteriorRect() const override;
  void objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  void psDrawMe(PVPSContext& context) const override;
  // The whole image into (0, 0, size): the drawing rendered for PostScript
  // when the image is no bitmap.
  void drawImageAtPixelSize(platform::GraphicsContext& context, platform::Size size) const;

  // --- Editing -----------------------------------------------------------------
  std::shared_ptr<PVGraphic> copyMe() override;
  // An image's colours stay as they are.
  void convertToNonColorway() override {}
  void setStrokeColor(const std::optional<platform::Color>&) override {}
  void setFill(const std::optional<platform::Color>&) override {}
  void setFill(const std::shared_ptr<PVSpecialFill>&) override {}
  void setIsGuideline(bool) override {}
  bool canChangeColor() const override { return false; }
  // A bitmap source is colour-matched into `space` unless its own profile
  // is already that space's.
  void matchToColorSpace(const platform::ColorSpacePtr& space, bool ask) override;
  // As above; `question` (when given) is asked first and may decline.
  void matchToColorSpace(const platform::ColorSpacePtr& space, const std::function<bool()>& question);

  platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const override;

protected:
  friend class PVGraphic;
  PVFullColorBitmapGraphic();

  platform::Size imageSpaceSize() const override { return image_.size(); }

private:
  // Rebuilds what follows from the image: kind, sizes and the PDF document.
  void takeImage(platform::Image image);
  // The image drawn into `rect`: its first representation, or a placeholder
  // for what cannot be drawn here.
  void drawImageContent(platform::GraphicsContext& context, const platform::Rect& rect) const;
  // A bitmap source without alpha: it paints every pixel of its rectangle.
  bool isOpaqueBitmap() const;
  // What such a picture covers, drawn with one opaque pixel over `rect`.
  static void drawOpaqueStandIn(platform::GraphicsContext& context, const platform::Rect& rect);
  // Draws the picking mask. Reading a PDF page, the page is drawn in a
  // child process limited to the time `budget` has left (and the time a
  // trial may take), charged with the mask's bytes; without either left
  // the page is picked over its whole box. A drawing that does not end
  // within its limits is stopped, the page is drawn no more (a placeholder
  // in its place), and the answer says so for the read's report; empty
  // otherwise.
  std::string makeObjectIDMask(platform::ReadBudget* budget = nullptr);
  // One painted pixel stretched over the whole box.
  static std::shared_ptr<const PVMaskBytes> wholeBoxMask();
  // The mask of a PDF page of w × h pixels drawn in a child; the problem
  // as above.
  std::string maskPDFPageInChild(platform::ReadBudget& budget, double w, double h);
  // Takes what a placement of the same stored picture read before made of
  // it, instead of reading, opening and masking the picture again.
  void shareReadPicture(const PVFullColorBitmapGraphic& same);
  friend class PVPictureConversionBatch;
  // The data of the EPS source (its last EPS representation).
  std::span<const std::uint8_t> epsSource() const;
  // An EPS source read from a document becomes the PDF it was converted
  // to; without one (it failed, or the time ran out before it could start:
  // nothing) the EPS stays, reported at `place`. Answers what it reported.
  std::vector<std::string> takeConversion(std::optional<platform::PostScriptConversion> conversion,
                                          const std::vector<platform::ProblemPlace>& place, PVContextInfo& context);
  // Another placement of the same EPS source takes what its conversion made
  // of `converted` (its PDF, opened document and mask), or stays the EPS
  // it is; either way with the `problems` that conversion reported, here
  // reported at `place`.
  void takeSharedConversion(const PVFullColorBitmapGraphic& converted, const std::vector<std::string>& problems,
                            const std::vector<platform::ProblemPlace>& place, PVContextInfo& context);
  // Reads the stored picture, already charged to the read's budget; what
  // the budget then refuses is kept unread. False, reported, for damage.
  bool readStoredPicture(const platform::PlistData& compressed, std::int64_t length, std::int64_t width,
                         std::int64_t height, PVContextInfo& context);
  // Takes the picture `same` read of the same stored bytes (shareReadPicture);
  // false, reported, when this placement's stored size disagrees with it.
  bool takeReadPicture(const PVFullColorBitmapGraphic& same, std::int64_t width, std::int64_t height,
                       PVContextInfo& context);
  // A picture the document's budget has no room for keeps its stored data
  // unread and is shown as a placeholder of its stored size; the reader
  // says so. False when that size is unusable.
  bool keepUnreadPicture(const platform::PlistData& compressed, std::int64_t length, std::int64_t width,
                         std::int64_t height, PVContextInfo& context);
  // A PDF picture poppler cannot open, or whose page failed its trial
  // drawing (in the time the read's budget has left), is kept and shown as
  // a placeholder: what the reader says of it; empty when it is drawn.
  std::string undrawablePDFProblem(PVContextInfo& context) const;
  std::string undrawablePDFProblem(platform::ReadBudget& budget) const;
  // Reports that problem, for a PDF picture that has one.
  void reportUndrawablePDF(PVContextInfo& context) const;

  // A stored picture left unread: its compressed archive and the archive's
  // length, written back as they came.
  struct UnreadPicture {
    platform::PlistData compressed;
    std::int64_t length = 0;
  };

  platform::Image image_;
  std::optional<UnreadPicture> unread_;
  platform::ImageRepKind kind_ = platform::ImageRepKind::Bitmap;
  platform::PDFDocumentRef pdf_;  // the PDF source, opened once
  std::shared_ptr<const PVMaskBytes> idMask_;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  // Set while resetBounds() draws the picture only to find where it paints.
  bool measuringBounds_ = false;
};
