#pragma once
// One dash pattern. Its name encodes it: decimal fields separated by single
// blanks, first the number of lengths n, then n lengths in points (dash,
// gap, dash...), so "2 12 12" is 12 on, 12 off. Each length is the longest
// decimal number at the start of its field (text after it is ignored, an
// empty or unreadable field is 0), held in single precision.
//
// Names arrive from documents and PDF pages, so the count is bounded: a
// count of 0 or less gives an empty (solid) pattern, a count beyond the
// fields present reads the fields present, and a count beyond kMaxCount is
// refused.

#include "geometry/PVPSStream.h"
#include "platform/values/BezierPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PVLineDash {
public:
  static constexpr std::int64_t kMaxCount = 256;

  // The pattern of `name`; nothing when its count is beyond kMaxCount.
  static std::optional<PVLineDash> withName(std::string name);

  const std::string& name() const { return name_; }
  const std::vector<double>& segmentArray() const { return segments_; }
  std::int64_t count() const { return static_cast<std::int64_t>(segments_.size()); }

  // The path's dash becomes these lengths with phase 0.
  void setDashForPath(platform::BezierPath& path) const;
  // The dash operator of PostScript and PDF content: "[12.000 12.000 ] 0 d".
  // A pattern that draws solid (a negative length, or none positive) writes
  // "[] 0 d", which is what it looks like on screen; PostScript would refuse
  // such an array and stop the whole page.
  void pdfAndPSWriteLineDashTofile(PVPSStream& stream) const;

  // True when the lengths make a dash and not a solid line.
  bool dashes() const;

private:
  PVLineDash(std::string name, std::vector<double> segments);

  std::string name_;
  std::vector<double> segments_;
};

// The dash operator of a solid line.
void writeSolidLineDash(PVPSStream& stream);
