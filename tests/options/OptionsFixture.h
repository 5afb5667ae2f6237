#pragma once
// What the option rows are tested against: a canvas (its tool context's
// owning view) with a background colour, a shown panel window whose
// content view takes the rows, and the program's interface files.

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/services/PVOwningView.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVDocumentColorInfo.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "options/framework/PVToolControlSet.h"
#include "options/framework/PVToolControlsView.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/UndoManager.h"
#include "platform/system/ResourceLocator.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/WindowDriver.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace pellmark::testing {

// The application's dash and arrowhead managers, as the launch installs
// them; the stroke row follows them from its wake-up on, so a case that may
// be the first to make it installs them first.
inline void installLineStyleManagers()
{
  PVSettingsHub& hub = PVSettingsHub::shared();
  if (!hub.lineDashManager()) {
    auto dashes = std::make_shared<PVLineDashManager>();
    dashes->loadSystemLineDashes();
    hub.setLineDashManager(dashes);
  }
  if (!hub.arrowheadManager())
    hub.setArrowheadManager(std::make_shared<PVArrowheadManager>());
}

class OptionsColorInfo : public PVDocumentColorInfo {
public:
  platform::ColorSpacePtr documentColorSpace() const override { return nullptr; }
  std::int64_t documentColorModel() const override { return kRGB; }
};

// An engine that only notes the tools asked for.
class OptionsToolEngine : public PVActiveToolEngine {
public:
  std::int64_t currentToolType() const override { return type; }
  void setTool(std::int64_t newType) override { type = newType; }
  bool currentToolIsBrushTool() const override { return false; }
  bool currentToolIsPathTool() const override { return type >= 28 && type <= 33; }

  std::int64_t type = 31;
};

// Commands that only note what was run.
class OptionsCanvasActions : public PVCanvasActions {
public:
  void setSelectionList(PVSelectionList*) override {}
  void setToolContext(PVToolContext*) override {}
  void closePathSelectedObjects() override { run.push_back("close"); }
  void joinSelectedPaths() override { run.push_back("join"); }

  std::vector<std::string> run;
};

// A canvas whose tool context names it as its owning view.
class OptionsCanvas : public PVActiveCanvas, public PVOwningView {
public:
  OptionsCanvas()
  {
    context->setOwningView(this);
    selection.setOwningDesign(&design);
  }

  // Selects a new graphic of the design (and tells whoever listens).
  void select(std::shared_ptr<PVGraphic> graphic)
  {
    design.graphicsLayer(0)->addGraphic(graphic);
    selection.addGraphic(graphic);
    selection.restorePostsNotificationsAndPostImmediate();
  }
  PVActiveToolEngine* activeToolEngine() const override { return &engine; }
  PVCanvasActions* canvasActions() const override { return &actions; }
  PVSelectionList* selectionList() const override { return &selection; }
  PVDesign* currentDesign() const override { return &design; }

  PVGraphicsDocument* document() const override { return nullptr; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return nullptr; }
  std::shared_ptr<PVColorwayManager> colorwayManager() const override { return nullptr; }
  double oneScreenPixel() const override { return 1; }
  double magnification() const override { return frameRect.width() / boundsRect.width(); }
  PVToolContext* toolContext() const override { return context.get(); }
  platform::Color backgroundColor() const override { return background; }
  platform::UndoManager* viewUndoManager() const override { return &viewUndo; }
  platform::UndoManager* undoManager() const override { return &documentUndo; }
  platform::Rect bounds() const override { return boundsRect; }
  platform::Rect frame() const override { return frameRect; }
  // About the bounds' centre, as the canvas zooms.
  void zoomViewByFactor(double factor, bool undoable) override
  {
    const platform::Size size{boundsRect.width() / factor, boundsRect.height() / factor};
    setBounds(platform::Rect(boundsRect.midX() - size.width / 2, boundsRect.midY() - size.height / 2, size.width,
                             size.height),
              undoable);
  }
  void setBounds(const platform::Rect& bounds, bool undoable)
  {
    if (undoable) {
      const platform::Rect before = boundsRect;
      viewUndo.beginUndoGrouping();
      viewUndo.registerUndo(this, [this, before] { setBounds(before, true); });
      viewUndo.endUndoGrouping();
    }
    boundsRect = bounds;
    platform::NotificationCenter::defaultCenter().post(kPVGraphicViewBoundsChanged,
                                                       static_cast<const PVActiveCanvas*>(this));
  }

  platform::Color background = platform::Color::deviceRGB(0.2, 0.6, 0.9);
  platform::Rect frameRect{0, 0, 400, 300};
  platform::Rect boundsRect{0, 0, 400, 300};
  mutable platform::UndoManager viewUndo;
  mutable platform::UndoManager documentUndo;
  OptionsColorInfo colorInfo;
  std::shared_ptr<PVToolContext> context = PVToolContext::create(colorInfo);
  mutable PVDesign design{&colorInfo};
  mutable PVSelectionList selection;
  mutable OptionsToolEngine engine;
  mutable OptionsCanvasActions actions;
};

// A set whose list and dictionary a case chooses.
class TestControlSet : public PVToolControlSet {
public:
  using PVToolControlSet::setOwnToolInfo;
  using PVToolControlSet::setToolControlsViews;
};

// Made before any member: tool contexts need the application.
struct GuiApplicationFirst {
  GuiApplicationFirst() { guiTestApplication(); }
};

class OptionsTest : public ::testing::Test, private GuiApplicationFirst {
protected:
  void SetUp() override { platform::setResourceFolderOverride((sourceFolder() / "resources").string()); }
  void TearDown() override
  {
    panel_.reset();
    platform::setResourceFolderOverride({});
  }

  // A shown panel window whose content view holds nothing yet.
  platform::gui::View& shownContent(platform::Size size = {260, 400})
  {
    panel_ = std::make_unique<platform::gui::Window>(platform::Rect({200, 200}, size),
                                                     platform::gui::WindowKind::UtilityPanel);
    content_ = new platform::gui::View(platform::Rect({0, 0}, size));
    panel_->setContentView(content_);
    WindowDriver::showAndWait(*panel_);
    return *content_;
  }

  // Attaches `set` with `context` at the content's origin (a set takes its
  // rows off again when it goes).
  platform::Size attach(PVToolControlSet& set, PVToolContext* context)
  {
    if (!content_)
      shownContent();
    set.setToolContext(context);
    return set.attachToSuperview(*content_, {0, 0});
  }

  // The colour at a point of a view (its own coordinates) in the panel's
  // retained image.
  QColor pixelAt(const platform::gui::View& view, platform::Point p) const
  {
    const QImage image = panel_->retainedImage();
    const double s = panel_->backingScaleFactor();
    const platform::Point w = view.convertPointToView(p, nullptr);
    return image.pixelColor(static_cast<int>(w.x * s), static_cast<int>((panel_->contentHeight() - w.y) * s));
  }

  std::unique_ptr<platform::gui::Window> panel_;
  platform::gui::View* content_ = nullptr;
  OptionsCanvas canvas;
};

// Counts the notifications of one name and keeps the last object.
class NotificationCount {
public:
  explicit NotificationCount(const char* name)
      : token_(platform::NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const auto& n) {
          ++count;
          object = n.object;
        }))
  {
  }

  int count = 0;
  const void* object = nullptr;

private:
  platform::ObserverToken token_;
};

}  // namespace pellmark::testing
