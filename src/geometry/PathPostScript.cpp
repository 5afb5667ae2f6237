/*
 * Writes paths as PostScript text, either as bare construction operators or wrapped in numbered
 * procedures that are then used to clip.
 */
#include "geometry/PathPostScript.h"

#include <cinttypes>

void pathToPS(const platform::BezierPath& path, PVPSStream& stream)
{
  using platform::PathElement;
  stream.writeText("np\n");
  for (const platform::BezierPath::Element& e : path.elements()) {
    const auto& p = e.points;
    switch (e.kind) {
    case PathElement::MoveTo:
      stream.write("%.3f %.3f M\n", p[0].x, p[0].y);
      break;
    case PathElement::LineTo:
      stream.write("%.3f %.3f L\n", p[0].x, p[0].y);
      break;
    case PathElement::CurveTo:
      stream.write("%.3f %.3f %.3f %.3f %.3f %.3f C\n", p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
      break;
    case PathElement::ClosePath:
      stream.writeText("z\n");
      break;
    }
  }
}

void clipPathsToPS(const std::vector<platform::BezierPath>& clips, std::int64_t& clipIndex, PVPSStream& stream)
{
  // The dictionary stays open until "end", so each "def" lands in it and each CLIP name is found
  // there.
  stream.writeText("clipDict begin\n");
  for (const platform::BezierPath& clip : clips) {
    stream.write("/CLIP%" PRId64 " {\n", clipIndex);
    pathToPS(clip, stream);
    stream.writeText("} def\n");
    const bool evenOdd = clip.windingRule() == platform::WindingRule::EvenOdd;
    // Running the procedure rebuilds the path, which the operator then intersects with the clip so
    // far: several clips leave only their common area.
    stream.write(evenOdd ? "CLIP%" PRId64 " eoclip\n" : "CLIP%" PRId64 " clip\n", clipIndex);
    ++clipIndex;
  }
  stream.writeText("end\n");
}
