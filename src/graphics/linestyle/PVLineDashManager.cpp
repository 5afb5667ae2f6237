/*
 * Keeps dash patterns by name and applies, writes or previews them on request. Every pattern
 * enters through addLineDashWithName, the system ones included, so the table, the menu order and
 * the observer stay in step. Lookups go through lineDashNamed, and its null answer becomes a solid
 * line, or no image for a preview.
 */
#include "graphics/linestyle/PVLineDashManager.h"

#include "graphics/display/PreviewImages.h"

void PVLineDashManager::setLineDashNamed(std::string_view name, platform::BezierPath& path) const
{
  // The else branch clears the dash explicitly, because the path may still carry one from an
  // earlier call.
  if (const PVLineDash* dash = lineDashNamed(name))
    dash->setDashForPath(path);
  else
    path.setLineDash({}, 0);
}

std::string PVLineDashManager::addLineDashWithName(const std::string& name)
{
  if (name.empty())
    return {};
  if (auto found = lineDashes_.find(name); found != lineDashes_.end())
    return found->first;
  std::optional<PVLineDash> dash = PVLineDash::withName(name);
  // A refused name returns before the table, the order or the observer is touched.
  if (!dash)
    return {};
  auto entry = lineDashes_.emplace(name, std::move(*dash)).first;
  // The order list is complete before the observer runs, so lineDashNames() already includes the
  // new name.
  order_.push_back(name);
  if (observer_)
    observer_(entry->second);
  return name;
}

void PVLineDashManager::loadSystemLineDashes()
{
  for (std::string_view name : kSystemLineDashNames)
    addLineDashWithName(std::string(name));
}

const PVLineDash* PVLineDashManager::lineDashNamed(std::string_view name) const
{
  auto found = lineDashes_.find(name);
  return found == lineDashes_.end() ? nullptr : &found->second;
}

void PVLineDashManager::pdfAndPSWriteLineDash(std::string_view name, PVPSStream& stream) const
{
  if (const PVLineDash* dash = lineDashNamed(name))
    dash->pdfAndPSWriteLineDashTofile(stream);
  else
    writeSolidLineDash(stream);
}

std::optional<platform::Image> PVLineDashManager::previewImage(std::string_view name, double backingScale) const
{
  const PVLineDash* dash = lineDashNamed(name);
  if (!dash)
    return std::nullopt;
  return drawPreviewImage(kPreviewSize, backingScale, [&](platform::GraphicsContext& context) {
    platform::BezierPath line;
    line.moveTo({0, 7.5});
    line.lineTo({85, 7.5});
    line.setLineWidth(2);
    line.setLineCapStyle(platform::LineCap::Butt);
    dash->setDashForPath(line);
    context.setColor(platform::Color::black());
    context.strokePath(line);
  });
}
