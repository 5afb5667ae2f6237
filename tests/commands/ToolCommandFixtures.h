#pragma once
// The shown canvas of the tool-engine tests with the command objects the
// commands layer makes: tools reach real commands through the canvas's
// actions, and drags over the canvas reach its real drop handler. The
// import and export layer supplies the PDF writer.

#include "canvas/ToolGestureFixtures.h"

#include "commands/PVClipboardServices.h"
#include "commands/PVGraphicViewActions.h"
#include "commands/PVGraphicViewCommandMaker.h"

#include "io/PVClipboardIOServices.h"

#include "model/PVDesignChanged.h"
#include "model/PVToolContextChanged.h"

namespace pellmark::testing {

class ToolCommandTest : public ToolGestureTest {
protected:
  PVCanvasCommandMaker* commandMaker() override { return &PVGraphicViewCommandMaker::shared(); }

  void SetUp() override
  {
    ToolGestureTest::SetUp();
    PVClipboardServices::install(&PVClipboardIOServices::shared());
    designChanges_ = platform::NotificationCenter::defaultCenter().addObserver(
        PVDesignChanged, &design, [this](const platform::Notification&) { ++designChangesPosted; });
    contextChanges_ = platform::NotificationCenter::defaultCenter().addObserver(
        PVToolContextChanged, document.context.get(),
        [this](const platform::Notification& n) { contextChangesPosted.push_back(n.userInfo.size()); });
    canvas->display();
  }

  void TearDown() override
  {
    designChanges_.reset();
    contextChanges_.reset();
    PVClipboardServices::install(nullptr);
    ToolGestureTest::TearDown();
  }

  void click(platform::Point at)
  {
    down(at);
    up(at);
  }

  std::shared_ptr<PVPathGraphic> add(const PVPathGraphic::Attributes& attributes)
  {
    auto graphic = PVPathGraphic::make(attributes);
    design.creationLayer()->addGraphic(graphic);
    return graphic;
  }

  void clearCreationLayer()
  {
    selection->clearList();
    for (const auto& graphic : design.creationLayer()->getGraphics())
      design.creationLayer()->removeGraphic(*graphic);
    canvas->display();
  }

  int designChangesPosted = 0;
  // The number of user-info entries of each PVToolContextChanged.
  std::vector<std::size_t> contextChangesPosted;

private:
  platform::ObserverToken designChanges_;
  platform::ObserverToken contextChanges_;
};

}  // namespace pellmark::testing
