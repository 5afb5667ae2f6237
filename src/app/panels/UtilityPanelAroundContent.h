#pragma once
// The utility panel a modeless or sheet panel of ours shows: a window the
// size of the interface file's top-level view, with that view as its content.

#include "platform/gui/windows/Window.h"

#include <memory>

class QWidget;
namespace platform::gui {
class InterfaceOwner;
}

// Takes `content` over from `owner`, which loaded it as a top-level object.
std::unique_ptr<platform::gui::Window> utilityPanelAroundContent(platform::gui::InterfaceOwner& owner,
                                                                 QWidget& content);
