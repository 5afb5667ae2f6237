/*
 * Translates between the toolkit's operation bits and Qt's drop actions, for whole masks and for
 * single operations. The way through Qt loses detail: generic and private become a move, and
 * delete alone becomes no action at all.
 */
#include "platform/gui/transfer/DragOperation.h"

namespace platform::gui {

Qt::DropActions qtDropActions(DragOperation mask)
{
  Qt::DropActions actions;
  if (mask & kDragOperationCopy)
    actions |= Qt::CopyAction;
  if (mask & (kDragOperationMove | kDragOperationGeneric | kDragOperationPrivate))
    actions |= Qt::MoveAction;
  if (mask & kDragOperationLink)
    actions |= Qt::LinkAction;
  return actions;
}

Qt::DropAction qtDropAction(DragOperation operation)
{
  // The order of the tests is the precedence: copy and link together, 1 | 2 = 3, give a copy.
  if (operation & kDragOperationCopy)
    return Qt::CopyAction;
  if (operation & (kDragOperationMove | kDragOperationGeneric | kDragOperationPrivate))
    return Qt::MoveAction;
  if (operation & kDragOperationLink)
    return Qt::LinkAction;
  return Qt::IgnoreAction;
}

DragOperation dragOperation(Qt::DropAction action)
{
  switch (action) {
  case Qt::CopyAction:
    return kDragOperationCopy;
  case Qt::MoveAction:
  case Qt::TargetMoveAction:
    return kDragOperationMove;
  case Qt::LinkAction:
    return kDragOperationLink;
  default:
    return kDragOperationNone;
  }
}

DragOperation dragOperationMask(Qt::DropActions actions)
{
  DragOperation mask = kDragOperationNone;
  if (actions & Qt::CopyAction)
    mask |= kDragOperationCopy;
  // Private is not restored: a mask of 8 sent through Qt as a move comes back as 16 | 4 = 20.
  if (actions & Qt::MoveAction)
    mask |= kDragOperationMove | kDragOperationGeneric;
  if (actions & Qt::LinkAction)
    mask |= kDragOperationLink;
  return mask;
}

}  // namespace platform::gui
