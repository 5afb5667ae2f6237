/*
 * Writes a TIFF file strip by strip, so the caller need not hold the whole image. Creation opens a
 * temporary file beside the target and sets the tags, each appended strip extends the image, and
 * finishing closes libtiff and commits the temporary file under its final path. The shared State
 * marks a closed TIFF handle with null and a descriptor given up with -1; cleanup relies on those
 * marks, and appending or finishing after the handle is closed returns a failure.
 */
#include "platform/images/TIFFStripFile.h"

#include "platform/system/FileBytes.h"

#include <tiffio.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <limits>

namespace platform {

namespace {

// Shared by all the files in the process. Empty means no limit; with 2, strips 0 and 1 are written
// and the third is refused.
std::optional<int> stripWritesAllowedForTests;

int keepStripFileError(TIFF*, void* userData, const char*, const char* format, va_list arguments)
{
  auto* error = static_cast<std::string*>(userData);
  // Keeps the first message, cut to 299 characters. A non-empty string also makes finish fail,
  // even when the flush succeeds.
  if (error->empty()) {
    char text[300];
    std::vsnprintf(text, sizeof text, format, arguments);
    *error = text;
  }
  return 1;
}

int ignoreStripFileWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

std::uint16_t stripFilePhotometric(ColorSpaceModel model)
{
  switch (model) {
  case ColorSpaceModel::Gray:
    return PHOTOMETRIC_MINISBLACK;
  case ColorSpaceModel::CMYK:
    return PHOTOMETRIC_SEPARATED;
  // create lets only grey, RGB and CMYK through, so this case stands for RGB.
  default:
    return PHOTOMETRIC_RGB;
  }
}

}  // namespace

struct TIFFStripFile::State {
  std::string path;
  std::string temporaryPath;
  // Held beside libtiff's own duplicate until the file is committed or discarded.
  int fd = -1;
  TIFF* tiff = nullptr;
  std::string error;  // libtiff's first complaint
  std::size_t rowBytes = 0;
  // Becomes the image length, which is not known when the file is created.
  std::uint32_t rowsWritten = 0;
  // Also the index of the next strip, so it rises only after a successful write.
  std::uint32_t stripsWritten = 0;
  bool compressed = false;
};

Result<std::unique_ptr<TIFFStripFile>> TIFFStripFile::create(const std::string& path,
                                                             const TIFFStripFileFields& fields)
{
  if (!fields.space || (fields.space->model() != ColorSpaceModel::Gray &&
                        fields.space->model() != ColorSpaceModel::RGB && fields.space->model() != ColorSpaceModel::CMYK))
    return Failure{"a TIFF file takes grey, RGB or CMYK samples only"};
  if (fields.pixelsWide < 1 || fields.rowsPerStrip < 1)
    return Failure{"the image has no pixels"};
  // CMYK with alpha makes 5 samples, which at 8 bits each is 5 bytes a pixel.
  const int samples = fields.space->numberOfColorComponents() + (fields.hasAlpha ? 1 : 0);

  auto state = std::make_unique<State>();
  state->path = path;
  state->compressed = fields.compress;
  state->rowBytes = static_cast<std::size_t>(fields.pixelsWide) * static_cast<std::size_t>(samples);
  Result<int> fd = createTemporaryFileBeside(path, state->temporaryPath);
  if (!fd)
    return Failure{fd.error()};
  state->fd = *fd;
  // From here the object owns the descriptor, so each early return below discards the temporary
  // file through the destructor.
  std::unique_ptr<TIFFStripFile> file(new TIFFStripFile(std::move(state)));
  State& s = *file->state_;

  // libtiff closes the descriptor it is given; ours keeps the file's lock
  // until it has its name.
  const int tiffFd = ::dup(s.fd);
  if (tiffFd < 0)
    return Failure{"cannot write \"" + path + "\""};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // The handler keeps this address for as long as the TIFF is open. State lives on the heap, so it
  // stays valid when the owning pointer moves.
  TIFFOpenOptionsSetErrorHandlerExtR(options, keepStripFileError, &s.error);
  TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreStripFileWarning, nullptr);
  // "w8" selects BigTIFF, whose offsets are 64 bits wide instead of 32. The choice is fixed at
  // opening, hence the need for an estimate before any strip exists.
  const char* mode = fields.estimatedBytes > kClassicTIFFLimit ? "w8" : "w";
  s.tiff = TIFFFdOpenExt(tiffFd, s.temporaryPath.c_str(), mode, options);
  TIFFOpenOptionsFree(options);
  // libtiff has not taken over the duplicate when opening fails, so it is closed here; the
  // destructor deals with the original.
  if (!s.tiff) {
    ::close(tiffFd);
    return Failure{"cannot write a TIFF file at \"" + path + "\": " + s.error};
  }

  TIFF* tiff = s.tiff;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(fields.pixelsWide));
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, fields.rowsPerStrip);
  if (fields.compress)
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, stripFilePhotometric(fields.space->model()));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t{8});
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(fields.resolution));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(fields.resolution));
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_SOFTWARE, fields.software.c_str());
  const std::vector<std::uint8_t>& profile = fields.space->iccProfileData();
  if (!profile.empty())
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile.size()), profile.data());
  if (fields.hasAlpha) {
    // Associated alpha means colours already multiplied by it, unlike the unassociated kind
    // encodeTIFF declares.
    const std::uint16_t kinds[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kinds);
  }
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(samples));
  return file;
}

TIFFStripFile::TIFFStripFile(std::unique_ptr<State> state) : state_(std::move(state)) {}

TIFFStripFile::~TIFFStripFile() { abandon(); }

// Can be called repeatedly, and does nothing after a successful finish, since each resource is
// marked once it is given up. libtiff is closed first because closing may still write to the
// temporary file.
void TIFFStripFile::abandon()
{
  if (state_->tiff) {
    TIFFClose(state_->tiff);
    state_->tiff = nullptr;
  }
  if (state_->fd >= 0) {
    discardTemporaryFile(state_->fd, state_->temporaryPath);
    state_->fd = -1;
  }
}

// Takes rows packed end to end, rowBytes each. Every call but the last should pass the
// rowsPerStrip given to create, because readers use that number to find a row's strip.
Result<void> TIFFStripFile::appendStrip(const std::uint8_t* samples, int rows)
{
  State& s = *state_;
  if (!s.tiff)
    return Failure{"the TIFF file is closed"};
  // Added in 64 bits so that the sum cannot wrap. This refusal changes nothing: the file stays
  // open and can still be finished with the rows it has.
  if (rows < 1 || static_cast<std::uint64_t>(s.rowsWritten) + static_cast<std::uint64_t>(rows) >
                      static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    return Failure{"the image is too tall for a TIFF file"};
  // Counted before the write; if the write fails the count is too high, but the file is then
  // abandoned.
  s.rowsWritten += static_cast<std::uint32_t>(rows);
  // The length may change after writing has started: each strip extends it.
  TIFFSetField(s.tiff, TIFFTAG_IMAGELENGTH, s.rowsWritten);
  const bool refused = stripWritesAllowedForTests && static_cast<int>(s.stripsWritten) >= *stripWritesAllowedForTests;
  const auto bytes = static_cast<tmsize_t>(s.rowBytes * static_cast<std::size_t>(rows));
  // libtiff's parameter is not const, hence the cast; with 8-bit samples and no predictor set, it
  // has no need to alter the buffer.
  if (refused || TIFFWriteEncodedStrip(s.tiff, s.stripsWritten, const_cast<std::uint8_t*>(samples), bytes) < 0) {
    // Copied before abandon, as closing could put a later complaint into a still empty error.
    const std::string reason = refused ? std::string("the strip was refused") : s.error;
    abandon();
    return Failure{"cannot write \"" + s.path + "\": " + reason};
  }
  ++s.stripsWritten;
  return {};
}

Result<void> TIFFStripFile::finish()
{
  State& s = *state_;
  if (!s.tiff)
    return Failure{"the TIFF file is closed"};
  // libtiff writes Compression 1 unless told otherwise; uncompressed files
  // go without the field, whose absence means the same.
  if (!s.compressed)
    TIFFUnsetField(s.tiff, TIFFTAG_COMPRESSION);
  // Flushed separately because TIFFClose reports no result.
  const bool flushed = TIFFFlush(s.tiff) == 1;
  TIFFClose(s.tiff);
  s.tiff = nullptr;
  // Tested after closing, so complaints from the close count too, as do earlier ones from setting
  // tags.
  if (!flushed || !s.error.empty()) {
    const std::string reason = s.error;
    abandon();
    return Failure{"cannot write \"" + s.path + "\": " + reason};
  }
  const int fd = s.fd;
  // Cleared before the commit, which now has the descriptor, so that the destructor does not
  // discard the file.
  s.fd = -1;
  return commitTemporaryFile(fd, s.temporaryPath, s.path);
}

void TIFFStripFile::failStripWritesAfter(std::optional<int> count) { stripWritesAllowedForTests = count; }

}  // namespace platform
