#pragma once
// Drag operations in the numbers sources, destinations and the end callback
// use: bits that can be combined into a mask. Qt knows copy, move and link
// only; the conversions below are used where a drag crosses into Qt.

#include <Qt>

#include <cstdint>

namespace platform::gui {

using DragOperation = std::uint32_t;

inline constexpr DragOperation kDragOperationNone = 0;
inline constexpr DragOperation kDragOperationCopy = 1;
inline constexpr DragOperation kDragOperationLink = 2;
inline constexpr DragOperation kDragOperationGeneric = 4;
inline constexpr DragOperation kDragOperationPrivate = 8;
inline constexpr DragOperation kDragOperationMove = 16;
inline constexpr DragOperation kDragOperationDelete = 32;
inline constexpr DragOperation kDragOperationEvery = 0xFFFFFFFFu;

// The Qt actions a mask allows (generic and private travel as a move).
Qt::DropActions qtDropActions(DragOperation mask);
// The one Qt action that stands for an operation: copy before move before
// link when several bits are set.
Qt::DropAction qtDropAction(DragOperation operation);
DragOperation dragOperation(Qt::DropAction action);
DragOperation dragOperationMask(Qt::DropActions actions);

}  // namespace platform::gui
