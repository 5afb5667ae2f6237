// GIF through giflib: the first frame, placed on the logical screen, with
// its transparent colour as alpha. The records are read one by one rather
// than slurped, so that nothing after the first frame is decoded.

#include "platform/images/ImageDecoding.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::imagedecoding {

namespace {

struct GIFInput {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
};

int readGIF(GifFileType* gif, GifByteType* buffer, int length)
{
  auto* input = static_cast<GIFInput*>(gif->UserData);
  if (length <= 0)
    return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(length), input->data.size() - input->offset);
  std::memcpy(buffer, input->data.data() + input->offset, n);
  input->offset += n;
  return static_cast<int>(n);
}

struct GIFCloser {
  void operator()(GifFileType* gif) const
  {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

std::string gifError(int code)
{
  const char* text = GifErrorString(code);
  return std::string("broken GIF: ") + (text ? text : "unknown error");
}

// The transparent colour index of a graphic control extension, or -1.
int transparentIndex(const GifByteType* extension)
{
  if (!extension || extension[0] < 4)
    return -1;
  return (extension[1] & 0x01) ? extension[4] : -1;
}

struct GIFFrame {
  int transparent = -1;
  bool found = false;
};

// Reads records up to the first image descriptor; false on an error or when
// the file ends without an image.
bool findFirstFrame(GifFileType* gif, GIFFrame& frame)
{
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif, &type) != GIF_OK)
      return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(gif, &code, &extension) != GIF_OK)
        return false;
      if (code == GRAPHICS_EXT_FUNC_CODE)
        frame.transparent = transparentIndex(extension);
      while (extension) {
        if (DGifGetExtensionNext(gif, &extension) != GIF_OK)
          return false;
      }
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK)
        return false;
      frame.found = true;
      return true;
    }
  } while (type != TERMINATE_RECORD_TYPE);
  return true;
}

// The frame's rows in file order: interlaced frames come in four passes.
std::vector<int> rowOrder(int height, bool interlaced)
{
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y)
      order.push_back(y);
    return order;
  }
  constexpr int start[] = {0, 4, 2, 1};
  constexpr int step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < height; y += step[pass])
      order.push_back(y);
  }
  return order;
}

// A screen of no size is taken to be the frame's.
int screenSide(int declared, int frameStart, int frameSide)
{
  return declared > 0 ? declared : frameStart + frameSide;
}

// The frame's and the screen's sizes, and whether the data left can hold
// the frame at all: each LZW code of at least 3 bits gives at most 4096
// pixels.
std::string checkGIFSizes(const GifFileType& gif, const GIFInput& input)
{
  const GifImageDesc& desc = gif.Image;
  const auto frameWidth = static_cast<std::uint64_t>(std::max(desc.Width, 0));
  const auto frameHeight = static_cast<std::uint64_t>(std::max(desc.Height, 0));
  if (std::string reason = checkPixelSize(frameWidth, frameHeight); !reason.empty())
    return reason;
  const int screenWidth = screenSide(gif.SWidth, desc.Left, desc.Width);
  const int screenHeight = screenSide(gif.SHeight, desc.Top, desc.Height);
  if (std::string reason =
          checkPixelSize(static_cast<std::uint64_t>(screenWidth), static_cast<std::uint64_t>(screenHeight));
      !reason.empty())
    return reason;
  return checkDataSuffices(frameWidth * frameHeight, input.data.size() - input.offset, maxLZWExpansion(3));
}

// Puts a row of the frame's colour indexes on the screen's row `screenY`:
// the transparent colour and indexes past the table stay transparent black.
void putFrameRow(const std::vector<GifPixelType>& line, const GifImageDesc& desc, const ColorMapObject& colours,
                 int transparent, int screenY, Bitmap& bitmap)
{
  const bool alpha = bitmap.hasAlpha();
  const std::size_t spp = alpha ? 4 : 3;
  std::uint8_t* out = bitmap.mutableRow(screenY);
  for (int x = 0; x < desc.Width && desc.Left + x < bitmap.pixelsWide(); ++x) {
    const int index = line[static_cast<std::size_t>(x)];
    if (index == transparent || index >= colours.ColorCount)
      continue;
    std::uint8_t* p = out + static_cast<std::size_t>(desc.Left + x) * spp;
    const GifColorType& c = colours.Colors[index];
    p[0] = c.Red;
    p[1] = c.Green;
    p[2] = c.Blue;
    if (alpha)
      p[3] = 255;
  }
}

}  // namespace

ImageDecodeResult decodeGIF(std::span<const std::uint8_t> data)
{
  GIFInput input{data};
  int error = 0;
  std::unique_ptr<GifFileType, GIFCloser> gif(DGifOpen(&input, readGIF, &error));
  if (!gif)
    return failure(gifError(error));

  GIFFrame frame;
  if (!findFirstFrame(gif.get(), frame))
    return failure(gifError(gif->Error));
  if (!frame.found)
    return failure("broken GIF: no picture");

  const GifImageDesc& desc = gif->Image;
  if (std::string reason = checkGIFSizes(*gif, input); !reason.empty())
    return failure(reason);
  const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!colours || !colours->Colors || colours->ColorCount <= 0)
    return failure("broken GIF: no colour table");

  const int screenWidth = screenSide(gif->SWidth, desc.Left, desc.Width);
  const int screenHeight = screenSide(gif->SHeight, desc.Top, desc.Height);
  const bool coversScreen =
      desc.Left == 0 && desc.Top == 0 && desc.Width == screenWidth && desc.Height == screenHeight;
  const bool alpha = frame.transparent >= 0 || !coversScreen;

  // Each row goes onto the screen as it is decoded. The screen is made once
  // the first row has been read: a file that claims a large picture and
  // holds no row of it takes no picture's memory.
  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  std::optional<Bitmap> bitmap;
  const std::vector<int> order = rowOrder(desc.Height, desc.Interlace);
  for (const int row : order) {
    if (DGifGetLine(gif.get(), line.data(), desc.Width) != GIF_OK)
      return failure(gifError(gif->Error));
    if (!bitmap)
      bitmap = Bitmap::create(screenWidth, screenHeight, ColorSpace::deviceRGB(), alpha);
    if (!bitmap)
      return failure("not enough memory for the picture");
    if (desc.Top + row < screenHeight)
      putFrameRow(line, desc, *colours, frame.transparent, desc.Top + row, *bitmap);
  }
  return success(std::move(*bitmap), 0, 0);
}

}  // namespace platform::imagedecoding
