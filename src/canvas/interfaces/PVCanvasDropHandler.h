#pragma once
// The drop logic of a canvas (colours, graphics, files dropped on it). The
// canvas forwards each step of a drag over it unchanged and answers what
// the handler answers.

#include "platform/gui/transfer/DraggingDestination.h"

class PVCanvasDropHandler : public platform::gui::DraggingDestination {
};
