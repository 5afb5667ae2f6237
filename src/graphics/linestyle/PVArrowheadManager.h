#pragma once
// The application-wide table of arrowheads by name. Graphics store only the
// names; the manager places the shapes at path ends. System arrowheads come
// from the resource "PVArrowheads"; user arrowheads are made by the user or
// read from documents, and documents store the user arrowheads they name.
// The first arrowhead added under a name keeps it.
//
// The manager knows no widgets: menus list arrowheadNames() with the
// preview images, and follow later additions through the addition observer.
//
// Resource text: white-space separated words. A count N, then N records:
// a name (one word, at most 111 characters), an element count K and K
// elements, each a letter and its numbers: "m x y" (move), "l x y" (line),
// "c x y x1 y1 x2 y2" (curve to x y with control points 1 and 2); any other
// letter is one element without numbers and is skipped. A malformed record
// is skipped to the end of the line it starts on, so one record per line
// keeps a damaged line from costing the others.

#include "graphics/linestyle/PVArrowhead.h"
#include "platform/images/Image.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/ProblemReport.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class PVArrowheadManager {
public:
  // Longest name the resource text may give.
  static constexpr std::size_t kMaxResourceNameLength = 111;
  // Size of the menu previews, in points.
  static constexpr platform::Size kPreviewSize{70, 15};

  using AdditionObserver = std::function<void(const PVArrowhead&)>;

  PVArrowheadManager() = default;

  // The named arrowhead placed at a path end (see PVArrowhead); nothing for
  // an unknown name.
  std::optional<platform::BezierPath> pathForArrowheadNamed(std::string_view name, platform::Point point,
                                                            platform::Point direction, double scale,
                                                            int whichEnd, bool* requiresClip = nullptr) const;

  // Adds an arrowhead (clip requirement off) unless the name is known or
  // empty; answers whether it was added. The observer hears of additions.
  bool addArrowheadWithName(const std::string& name, const platform::BezierPath& path);

  // Reads the resource "PVArrowheads"; a missing resource loads nothing.
  // Answers the number of arrowheads added. The shapes we ship reach a
  // little past the end point, so that the end of the line, whatever its
  // cap, lies inside them and the tip stays sharp.
  int loadSystemArrowheads();
  // The same from resource text; every name read becomes a system name.
  int loadSystemArrowheadsFromText(std::string_view text);

  const PVArrowhead* arrowheadNamed(std::string_view name) const;
  bool isSystemArrowhead(std::string_view name) const { return systemArrowNames_.contains(name); }
  // Every name, in the order the arrowheads were added (the menu order).
  const std::vector<std::string>& arrowheadNames() const { return order_; }

  // Called once per arrowhead added later (menus add their items here).
  void setAdditionObserver(AdditionObserver observer) { observer_ = std::move(observer); }

  // For the document writer: removes the system names from `names` (the
  // caller's set changes) and answers the remaining known names with their
  // shapes as path archives. Unknown names are left in the set but not
  // answered.
  platform::PlistDictionary propertyListForNonSystemArrowHeadsIn(std::set<std::string, std::less<>>& names) const;
  // For the document reader: adds every entry whose value is a path archive;
  // names already known keep their present shape. Damaged entries are
  // skipped and noted in `skipped`. Answers the number added.
  int addArrowheadsFromPropertyList(const platform::PlistDictionary& arrowheads,
                                    platform::ProblemReport* skipped = nullptr);

  // Menu previews (70 × 15 points): a line from (10, 7.5) to (50, 7.5),
  // 2 wide with butt caps, with the arrowhead at its start or end. Nothing
  // for an unknown name.
  std::optional<platform::Image> startPreviewImage(std::string_view name, double backingScale = 1) const;
  std::optional<platform::Image> endPreviewImage(std::string_view name, double backingScale = 1) const;

private:
  std::optional<platform::Image> previewImage(std::string_view name, int whichEnd, double backingScale) const;

  std::map<std::string, PVArrowhead, std::less<>> arrowheads_;
  std::set<std::string, std::less<>> systemArrowNames_;
  std::vector<std::string> order_;
  AdditionObserver observer_;
};
