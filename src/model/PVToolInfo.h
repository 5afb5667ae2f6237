#pragma once
// The tool-info dictionary: option values of the option panel that is
// showing, which the panel owns and installs in the tool context, and the
// tools read while they run. Values are numbers, switches, paths or
// graphics, so they travel as std::any like notification user info.

#include <any>
#include <map>
#include <string>

using PVToolInfo = std::map<std::string, std::any>;

inline constexpr char PVToolInfoNumCopies[] = "num copies";
inline constexpr char PVToolInfoRotateObjects[] = "rotate objects";
inline constexpr char PVToolInfoDrawClockwise[] = "draw clockwise";
inline constexpr char PVToolInfoAlignToPath[] = "align to path";
inline constexpr char PVToolInfoMotifSpacing[] = "motif spacing";
inline constexpr char PVToolInfoNextSegmentType[] = "next segment type";
inline constexpr char PVToolInfoSmoothJoin[] = "smooth join";
inline constexpr char PVToolInfoKeepJoinAngle[] = "keep join angle";
inline constexpr char PVToolInfoEqualWings[] = "equal wings";
inline constexpr char PVToolInfoSnapToSegmentEnd[] = "snap to segment end";
inline constexpr char PVToolInfoPath[] = "path";
inline constexpr char PVToolInfoRadius[] = "radius";

// The value under `key` as a T; nothing when it is absent or of another type.
template <typename T>
const T* toolInfoValue(const PVToolInfo& info, const std::string& key)
{
  auto it = info.find(key);
  return it == info.end() ? nullptr : std::any_cast<T>(&it->second);
}
