// JPEG through libjpeg-turbo: grey, RGB (from YCbCr) and CMYK (from CMYK or
// YCCK). libjpeg reports errors by longjmp: the function that calls setjmp
// keeps every C++ object outside its own frame, so the jump skips no
// destructor.

#include "platform/images/ImageDecoding.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::imagedecoding {

namespace {

// A progressive file can ask for any number of passes over the whole
// picture; real ones have a dozen.
constexpr int kMaxScans = 500;

struct JPEGErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onJPEGError(j_common_ptr cinfo)
{
  auto* errors = reinterpret_cast<JPEGErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings stay quiet, except that the data ends early: libjpeg would fill
// the rest of the picture with grey, and a truncated file is refused.
void onJPEGMessage(j_common_ptr cinfo, int level)
{
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
    onJPEGError(cinfo);
}

void onJPEGProgress(j_common_ptr cinfo)
{
  if (!cinfo->is_decompressor)
    return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<JPEGErrorManager*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "too many scans");
    std::longjmp(errors->jump, 1);
  }
}

struct JPEGLayout {
  int width = 0;
  int height = 0;
  int components = 0;
  bool sequentialHuffman = false;
  bool invertedCMYK = false;
  // Why the colours had to be guessed at; empty when they were not.
  std::string guess;
  std::vector<std::uint8_t> iccProfile;
  double dpiX = 0;
  double dpiY = 0;
  // What libjpeg holds beside the picture: nothing for a file read in one
  // pass, every coefficient of the picture for one of several scans.
  std::uint64_t coefficientBytes = 0;
};

// A file of several scans (progressive, or one component a scan) is read
// whole into coefficient arrays, two bytes a coefficient, before the first
// row comes out: for CMYK, twice the picture's own bytes.
std::uint64_t coefficientBytesOf(j_decompress_ptr cinfo)
{
  if (!cinfo->progressive_mode && cinfo->comps_in_scan >= cinfo->num_components)
    return 0;
  auto roundedUp = [](std::uint64_t n, std::uint64_t step) { return step == 0 ? n : (n + step - 1) / step * step; };
  std::uint64_t bytes = 0;
  for (int c = 0; c < cinfo->num_components; ++c) {
    const jpeg_component_info& component = cinfo->comp_info[c];
    bytes += roundedUp(component.width_in_blocks, static_cast<std::uint64_t>(component.h_samp_factor)) *
             roundedUp(component.height_in_blocks, static_cast<std::uint64_t>(component.v_samp_factor)) *
             sizeof(JBLOCK);
  }
  return bytes;
}

constexpr int kAdobeMarker = JPEG_APP0 + 14;
constexpr unsigned kAdobeMarkerLength = 12;

// Adobe's APP14 marker says how the four samples of CMYK are coded (its
// transform: 0 plain, 2 YCCK; 1 is YCbCr, for three). A marker libjpeg
// could not take, or a transform it does not know, leaves the colours to
// a guess: the picture decodes, but not to the pixels it was made with.
std::string adobeMarkerGuess(j_decompress_ptr cinfo)
{
  if (cinfo->saw_Adobe_marker)
    return cinfo->Adobe_transform <= 2 ? std::string()
                                       : "its colour transform " + std::to_string(cinfo->Adobe_transform) +
                                             " is unknown";
  for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next) {
    if (marker->marker != kAdobeMarker)
      continue;
    // Only Adobe writes APP14; on four samples it decides their meaning.
    if (cinfo->num_components == 4 || (marker->data_length >= 5 && std::memcmp(marker->data, "Adobe", 5) == 0))
      return "its Adobe marker is damaged (" + std::to_string(marker->original_length) + " bytes)";
  }
  return {};
}

// A segment's length counts its own two bytes, so one below 2 is no
// length at all. libjpeg reads such an Adobe marker as empty and the
// marker's bytes as stray data it skips: the marker vanishes without a
// word, and CMYK samples come out other than they were made. Such a file
// is refused; the segments before the first scan are walked to find one.
std::optional<unsigned> brokenAdobeMarkerLength(std::span<const std::uint8_t> data)
{
  constexpr std::uint8_t kStartOfScan = 0xda;
  constexpr std::uint8_t kEndOfImage = 0xd9;
  std::size_t at = 2;  // past the start-of-image marker
  while (at + 3 < data.size()) {
    if (data[at] != 0xff)
      return std::nullopt;
    // Any number of fill bytes may come before a marker's code.
    while (at + 1 < data.size() && data[at + 1] == 0xff)
      ++at;
    if (at + 3 >= data.size())
      return std::nullopt;
    const std::uint8_t code = data[at + 1];
    if (code == kStartOfScan || code == kEndOfImage)
      return std::nullopt;
    // Restart markers and TEM stand alone, without a length.
    if ((code >= 0xd0 && code <= 0xd7) || code == 0x01) {
      at += 2;
      continue;
    }
    const unsigned length = (unsigned{data[at + 2]} << 8) | data[at + 3];
    if (length < 2)
      return code == kAdobeMarker ? std::optional<unsigned>(length) : std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

[[gnu::noinline]] void readJPEGHeader(j_decompress_ptr cinfo, JPEGLayout& layout)
{
  jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xffff);  // ICC profile chunks
  jpeg_save_markers(cinfo, kAdobeMarker, kAdobeMarkerLength);
  jpeg_read_header(cinfo, TRUE);
  layout.guess = adobeMarkerGuess(cinfo);
  switch (cinfo->jpeg_color_space) {
  case JCS_GRAYSCALE:
    cinfo->out_color_space = JCS_GRAYSCALE;
    break;
  case JCS_CMYK:
  case JCS_YCCK:
    cinfo->out_color_space = JCS_CMYK;
    // Adobe's programs write CMYK with 0 for full ink, and mark such files
    // with their APP14 marker.
    layout.invertedCMYK = cinfo->saw_Adobe_marker;
    break;
  default:
    cinfo->out_color_space = JCS_RGB;
    break;
  }
  layout.sequentialHuffman = !cinfo->progressive_mode && !cinfo->arith_code;
  layout.width = static_cast<int>(cinfo->image_width);
  layout.height = static_cast<int>(cinfo->image_height);
  layout.components = cinfo->out_color_space == JCS_GRAYSCALE ? 1 : cinfo->out_color_space == JCS_CMYK ? 4 : 3;
  layout.coefficientBytes = coefficientBytesOf(cinfo);

  JOCTET* profile = nullptr;
  unsigned int profileLength = 0;
  if (jpeg_read_icc_profile(cinfo, &profile, &profileLength) && profile) {
    layout.iccProfile.assign(profile, profile + profileLength);
    std::free(profile);
  }
  if (cinfo->saw_JFIF_marker && cinfo->X_density > 0 && cinfo->Y_density > 0) {
    if (cinfo->density_unit == 1) {
      layout.dpiX = cinfo->X_density;
      layout.dpiY = cinfo->Y_density;
    } else if (cinfo->density_unit == 2) {
      layout.dpiX = dpiFromDotsPerMetre(cinfo->X_density * 100.0);
      layout.dpiY = dpiFromDotsPerMetre(cinfo->Y_density * 100.0);
    }
  }
}

// In a sequential Huffman-coded file every 8 × 8 block of every component
// takes at least a bit, and a component covers at least a sixteenth of the
// picture: a file too short for its size ends early, and is refused before
// the picture's memory is taken. Progressive and arithmetic-coded files can
// cover many blocks with one code, so no bound is known for them.
constexpr std::uint64_t kMaxSequentialPixelsPerByte = 8 * 64 * 16;

std::string checkJPEGSize(const JPEGLayout& layout, std::size_t fileBytes)
{
  const auto width = static_cast<std::uint64_t>(layout.width);
  const auto height = static_cast<std::uint64_t>(layout.height);
  if (std::string reason = checkPixelSize(width, height); !reason.empty())
    return reason;
  if (std::string reason = checkDecodingMemory(width, height, width * height * static_cast<std::uint64_t>(layout.components),
                                               layout.coefficientBytes);
      !reason.empty())
    return reason;
  if (!layout.sequentialHuffman)
    return {};
  return checkDataSuffices(width * height, fileBytes, kMaxSequentialPixelsPerByte);
}

// The two stages below each catch libjpeg's jumps; the work they guard is in
// functions of their own, so that no C++ object lives in a frame a jump
// unwinds.
bool readJPEGHeaderGuarded(j_decompress_ptr cinfo, JPEGErrorManager& errors, JPEGLayout& layout)
{
  if (setjmp(errors.jump))
    return false;
  readJPEGHeader(cinfo, layout);
  return true;
}

bool readJPEGRowsGuarded(j_decompress_ptr cinfo, JPEGErrorManager& errors, int components, Bitmap& bitmap)
{
  if (setjmp(errors.jump))
    return false;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != components || cinfo->output_width != JDIMENSION(bitmap.pixelsWide()) ||
      cinfo->output_height != JDIMENSION(bitmap.pixelsHigh())) {
    std::snprintf(errors.message, sizeof errors.message, "unexpected layout");
    return false;
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = bitmap.mutableRow(static_cast<int>(cinfo->output_scanline));
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

ImageDecodeResult decodeJPEG(std::span<const std::uint8_t> data, ProblemReport* problems)
{
  jpeg_decompress_struct cinfo{};
  JPEGErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onJPEGError;
  errors.manager.emit_message = onJPEGMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = onJPEGProgress;

  if (const std::optional<unsigned> length = brokenAdobeMarkerLength(data))
    return failure("broken JPEG: its Adobe marker is damaged (a length of " + std::to_string(*length) +
                   "); its colours cannot be known");
  JPEGLayout layout;
  std::string reason;
  std::optional<Bitmap> bitmap;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  const bool header = readJPEGHeaderGuarded(&cinfo, errors, layout);
  if (header) {
    reason = checkJPEGSize(layout, data.size());
    if (reason.empty()) {
      bitmap = Bitmap::create(layout.width, layout.height, colorSpaceFor(layout.components, layout.iccProfile), false);
      if (!bitmap)
        reason = "not enough memory for the picture";
    }
  }
  const bool complete = bitmap && readJPEGRowsGuarded(&cinfo, errors, layout.components, *bitmap);
  jpeg_destroy_decompress(&cinfo);
  if (!reason.empty())
    return failure(reason);
  if (!complete)
    return failure(std::string("broken JPEG: ") + errors.message);

  if (layout.invertedCMYK) {
    for (std::uint8_t& sample : bitmap->mutableData())
      sample = static_cast<std::uint8_t>(255 - sample);
  }
  if (problems && !layout.guess.empty())
    problems->report("A JPEG picture is damaged: " + layout.guess + "; its colours may be wrong.");
  return success(std::move(*bitmap), layout.dpiX, layout.dpiY);
}

}  // namespace platform::imagedecoding
