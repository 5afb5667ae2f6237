/*
 * Builds a fixed table of brushes and writes each to its own file, grouped in one folder per
 * library. The table holds makers rather than brushes, so a row's maker runs only when the write
 * loop reaches it. Each maker takes one of PVBrush's defaults and sets its width range; object
 * brushes also get a drawn motif. The loop stops at the first failure and hands it to the caller.
 */
#include "app/launch/PVSystemBrushLibraryWriter.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "platform/values/BezierPath.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct ShippedBrush {
  const char* library;
  const char* name;
  std::function<std::shared_ptr<PVBrush>()> make;
};

std::shared_ptr<PVBrush> withWidths(std::shared_ptr<PVBrush> brush, double minimum, double maximum)
{
  brush->setMinBrushWidth(minimum);
  brush->setMaxBrushWidth(maximum);
  return brush;
}

// A motif of `count` shapes in a row, alternately filled with the brush
// colour's black and a grey.
std::shared_ptr<PVBrush> objectBrush(int count, bool round)
{
  auto motif = std::make_shared<PVDisplayList>();
  for (int i = 0; i < count; ++i) {
    PVPathGraphic::Attributes attributes;
    // Six wide on a step of eight leaves a gap of 2: three shapes start at 0, 8 and 16, and the
    // motif ends at 22.
    const platform::Rect rect(8.0 * i, 0, 6, 6);
    attributes.path = round ? platform::BezierPath::withOvalInRect(rect) : platform::BezierPath::withRect(rect);
    attributes.fillColor = i % 2 ? platform::Color::calibratedRGB(0.5, 0.5, 0.5) : platform::Color::calibratedRGB(0, 0, 0);
    attributes.isClosed = true;
    motif->addGraphic(PVPathGraphic::make(attributes));
  }
  std::shared_ptr<PVBrush> brush = PVBrush::defaultObjectBrush();
  brush->setGraphicsList(motif);
  return withWidths(std::move(brush), 4, 16);
}

const std::vector<ShippedBrush>& shippedBrushes()
{
  static const std::vector<ShippedBrush> brushes = {
      {"Basic", "Smooth", [] { return withWidths(PVBrush::defaultSmoothBrush(), 0, 25); }},
      {"Basic", "Fine Smooth", [] { return withWidths(PVBrush::defaultSmoothBrush(), 0.5, 4); }},
      {"Basic", "Hairs", [] { return withWidths(PVBrush::defaultMultiHairBrush(), 2, 20); }},
      {"Basic", "Shaded", [] { return withWidths(PVBrush::defaultShadedBrush(), 4, 30); }},
      {"Shapes", "Dots", [] { return objectBrush(3, true); }},
      {"Shapes", "Squares", [] { return objectBrush(2, false); }},
  };
  return brushes;
}

}  // namespace

platform::Result<void> writeSystemBrushLibraries(const std::string& folder)
{
  for (const ShippedBrush& shipped : shippedBrushes()) {
    const std::filesystem::path library = std::filesystem::path(folder) / (std::string(shipped.library) + ".pbl");
    std::error_code error;
    // Runs for every row: a folder already made for an earlier brush of the same library is no
    // error.
    std::filesystem::create_directories(library, error);
    if (error)
      return platform::Failure{"The folder \"" + library.string() + "\" cannot be made: " + error.message()};
    const std::shared_ptr<PVBrush> brush = shipped.make();
    // "Basic" and "Smooth" give Basic.pbl/Smooth.pbr. Files written before a failure stay on disk.
    if (platform::Result<void> written = brush->writeBrushToFile((library / (std::string(shipped.name) + ".pbr")).string());
        !written)
      return written;
  }
  return {};
}
