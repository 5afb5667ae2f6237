#pragma once
// The application-wide table of dash patterns by name: the four system
// patterns and the patterns users, documents and PDF pages bring. Graphics
// store only the name; an empty name means a solid line, and so does a
// name the table does not know.
//
// The manager knows no widgets: the dash menu lists lineDashNames() with
// the preview images and follows later additions through the observer.

#include "geometry/PVPSStream.h"
#include "graphics/linestyle/PVLineDash.h"
#include "platform/values/BezierPath.h"
#include "platform/images/Image.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PVLineDashManager {
public:
  // Added in this order by loadSystemLineDashes().
  static constexpr std::array<std::string_view, 4> kSystemLineDashNames{"2 12 12", "2 6 6", "2 2 2", "2 1 9"};
  // Size of the menu previews, in points.
  static constexpr platform::Size kPreviewSize{90, 15};

  using AdditionObserver = std::function<void(const PVLineDash&)>;

  PVLineDashManager() = default;

  // The named pattern on the path; an empty or unknown name clears the
  // path's dash (solid, phase 0).
  void setLineDashNamed(std::string_view name, platform::BezierPath& path) const;

  // A known name answers the name held; a new one is added (the observer
  // hears of it) and answered. A name that cannot be a pattern (empty, or
  // an absurd count) is refused with an empty answer: the line stays solid.
  std::string addLineDashWithName(const std::string& name);
  void loadSystemLineDashes();

  const PVLineDash* lineDashNamed(std::string_view name) const;
  // Every name, in the order the patterns were added (the menu order).
  const std::vector<std::string>& lineDashNames() const { return order_; }

  void setAdditionObserver(AdditionObserver observer) { observer_ = std::move(observer); }

  // The dash operator for the named pattern; "[] 0 d" for an empty or
  // unknown name.
  void pdfAndPSWriteLineDash(std::string_view name, PVPSStream& stream) const;

  // Menu preview (90 × 15 points): a line from (0, 7.5) to (85, 7.5), 2
  // wide with butt caps, in the pattern. Nothing for an unknown name.
  std::optional<platform::Image> previewImage(std::string_view name, double backingScale = 1) const;

private:
  std::map<std::string, PVLineDash, std::less<>> lineDashes_;
  std::vector<std::string> order_;
  AdditionObserver observer_;
};
