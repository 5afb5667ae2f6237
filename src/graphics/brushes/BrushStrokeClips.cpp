/*
 * Applies clip paths to a graphics context, or writes them as numbered PostScript procedures that
 * are defined and run at once.
 */
#include "graphics/brushes/BrushStrokeClips.h"

#include "geometry/PathPostScript.h"

void clipToStrokeClips(platform::GraphicsContext& context,
                       const std::optional<std::vector<platform::BezierPath>>& clips)
{
  if (!clips)
    return;
  for (const platform::BezierPath& clip : *clips)
    context.clipToPath(clip);
}

void writePSStrokeClips(PVPSStream& fp, const std::vector<platform::BezierPath>& clips, std::int64_t& clipIndex)
{
  fp.write("clipDict begin\n");
  for (std::size_t j = 0; j < clips.size(); ++j) {
    // Starting at clipIndex 4, three paths become CLIP4 to CLIP6 and the index ends at 7, so the
    // next call reuses no name.
    const long clipNumber = static_cast<long>(clipIndex + static_cast<std::int64_t>(j));
    fp.write("/CLIP%ld {\n", clipNumber);
    pathToPS(clips[j], fp);
    fp.write("} def\n");
    fp.write("CLIP%ld clip\n", clipNumber);
  }
  fp.write("end\n");
  clipIndex += static_cast<std::int64_t>(clips.size());
}
