#pragma once
// A real document (its window, canvas, tool engine, undo history and change
// count) on a 72-dpi screen, so that at magnification 1 one design unit is
// one window point and one screen pixel, with closed paths to give to the
// gradient tool. Every event is delivered as the window delivers it:
// inside one event of the run loop, which is what makes each release one
// step of the history.

#include "canvas/ToolEngineFixtures.h"

#include "canvas/window/PVGraphicsDocumentController.h"
#include "tools/GradientTools.h"
#include "tools/gradient/PVGradientTool.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"

#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"

#include "platform/gui/transfer/DraggingInfo.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"
#include "support/TestPaths.h"

#include <QImage>

#include <cmath>
#include <map>
#include <optional>

namespace pellmark::testing {

class GradientToolTest : public ShownCanvasTest {
public:
  static constexpr double kScreenDPI = 72;

  void SetUp() override
  {
    guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    for (const char* key : {"NewDocumentColorModelChoice", "NewDocumentColorModel", "Initial Window Size"}) {
      savedDefaults[key] = defaults.objectForKey(key);
      defaults.removeObjectForKey(key);
    }
    for (auto& [type, factory] : gradientToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));

    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);
    installed.hub().setCurrentColorwayManager(design().colorwayManager());
    installed.hub().setCurrentSerialNumRegistry(document->graphicsDocument().objectSerialNumRegistry());
    adoptCanvas(*document->window(), document->mainView());
    canvas->setIsMaster(true);
    history().setLevelsOfUndo(0);
    engine = dynamic_cast<PVToolEngine*>(document->toolEngine());
    ASSERT_NE(engine, nullptr);
    canvas->display();
  }

  void TearDown() override
  {
    document.reset();
    closeWindow();
    registrations.clear();
    installed.hub().setCurrentSerialNumRegistry(nullptr);
    installed.hub().setCurrentColorwayManager(nullptr);
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    for (const auto& [key, value] : savedDefaults) {
      if (value)
        defaults.setObject(key, *value);
      else
        defaults.removeObjectForKey(key);
    }
    platform::setResourceFolderOverride({});
  }

  PVDesign& design() const { return document->graphicsDocument().design(); }
  PVToolContext& context() const { return *document->toolContext(); }
  PVSelectionList& selection() const { return *canvas->selectionList(); }
  platform::UndoManager& history() const { return document->undoManager(); }
  PVGradientTool* tool() const { return dynamic_cast<PVGradientTool*>(engine->currentTool()); }
  PVGradientFill& gradient() const { return *tool()->gradientFill(); }
  int changeCount() const { return document->changeCount(); }

  // --- Graphics ----------------------------------------------------------------------
  // The document's own space: the tool keeps its colours there, so these
  // compare equal after it took them.
  platform::ColorSpacePtr rgb() const
  {
    const platform::ColorSpacePtr space = document->graphicsDocument().documentColorSpace();
    return space ? space : platform::ColorSpace::genericRGB();
  }
  platform::Color colour(double r, double g, double b) const
  {
    return *platform::Color::fromComponents(rgb(), {r, g, b, 1});
  }
  // Black at `start` to white at `end`, with extra stops (t, colour).
  std::shared_ptr<PVGradientFill> blackToWhite(platform::Point start, platform::Point end,
                                               std::vector<std::pair<double, platform::Color>> more = {}) const
  {
    auto fill = std::make_shared<PVGradientFill>(colour(0, 0, 0), colour(1, 1, 1), start, end, PVGradientFill::kAxial,
                                                 rgb(), true);
    for (auto& [t, c] : more)
      fill->addGradientColor(std::make_shared<PVGradientColor>(c, t, 0.5, true));
    return fill;
  }
  // A closed, unstroked rectangle in the creation layer, filled with the
  // colour or the gradient, selected unless told otherwise.
  std::shared_ptr<PVPathGraphic> addRect(const platform::Rect& r, std::shared_ptr<PVGradientFill> fill,
                                         std::optional<platform::Color> flat = std::nullopt, bool selected = true)
  {
    PVPathGraphic::Attributes a;
    a.path = platform::BezierPath::withRect(r);
    a.isClosed = true;
    a.fillColor = flat;
    a.specialFill = std::move(fill);
    a.isNonColorway = true;
    auto graphic = PVPathGraphic::make(a);
    design().creationLayer()->addGraphic(graphic);
    if (selected)
      selection().addGraphic(graphic);
    return graphic;
  }
  static std::shared_ptr<PVGradientFill> gradientOf(const PVGraphic& graphic)
  {
    return std::dynamic_pointer_cast<PVGradientFill>(graphic.specialFill());
  }

  // --- Events, each one event of the run loop ----------------------------------------
  void chooseTool(std::uint64_t type)
  {
    platform::EventScope scope;
    engine->setTool(type);
  }
  void down(platform::Point at)
  {
    platform::EventScope scope;
    auto e = event(platform::gui::EventType::LeftMouseDown, at);
    engine->mouseDown(e);
  }
  void dragTo(platform::Point at)
  {
    platform::EventScope scope;
    auto e = event(platform::gui::EventType::LeftMouseDragged, at);
    engine->mouseDragged(e);
  }
  void up(platform::Point at)
  {
    platform::EventScope scope;
    auto e = event(platform::gui::EventType::LeftMouseUp, at);
    engine->mouseUp(e);
  }
  void click(platform::Point at)
  {
    down(at);
    up(at);
  }
  void drag(platform::Point from, platform::Point to)
  {
    down(from);
    dragTo(to);
    up(to);
  }
  bool undo()
  {
    platform::EventScope scope;
    return history().undo();
  }
  bool redo()
  {
    platform::EventScope scope;
    return history().redo();
  }
  // A fill command of an event of its own on one graphic, recorded and
  // announced as the attribute commands do: a gradient, else a colour.
  void fillCommand(const std::shared_ptr<PVPathGraphic>& graphic, std::shared_ptr<PVSpecialFill> special,
                   std::optional<platform::Color> flat = std::nullopt)
  {
    platform::EventScope scope;
    PVUndoer& undoer = *document->undoer();
    auto area = PVDamageArea::damageArea();
    undoer.beginUndoGroupingWithUndoDamageArea(area);
    undoer.setActionName("Fill");
    const std::shared_ptr<PVSpecialFill> before = graphic->specialFill();
    const std::optional<platform::Color> beforeFlat = graphic->fillColor();
    const auto give = [graphic, special, flat] {
      if (special)
        graphic->setFill(special);
      else
        graphic->setFill(flat);
    };
    undoer.recordUndo(
        [graphic, before, beforeFlat] {
          if (before)
            graphic->setFill(before);
          else
            graphic->setFill(beforeFlat);
        },
        give);
    give();
    undoer.endUndoGroupingWithRedoDamageArea(area);
    postDesignChanged(&design(), PVDesignChangeGraphicsChanged, area);
  }

  // What the option panel posts, with the canvas as object.
  void postFromPanel(const char* name, platform::UserInfo info)
  {
    platform::EventScope scope;
    platform::NotificationCenter::defaultCenter().post(name, static_cast<const PVActiveCanvas*>(canvas),
                                                       std::move(info));
  }
  void idle() { history().runLoop().runUntilIdle(); }

  // A colour drag over the canvas, at canvas points.
  platform::gui::DraggingInfo colourDrag(const platform::Color& c)
  {
    platform::gui::DraggingInfo info;
    info.draggingPasteboard = platform::gui::Pasteboard::forDrag();
    info.draggingPasteboard->declareTypes({platform::gui::kColorPboardType});
    EXPECT_TRUE(info.draggingPasteboard->setColor(c));
    info.draggingDestinationWindow = window;
    return info;
  }
  void moveDrag(platform::gui::DraggingInfo& info, platform::Point at)
  {
    info.draggingLocation = canvas->convertPointToView(at, nullptr);
  }

  // The pixel the window shows at a canvas point.
  QColor shownAt(platform::Point at)
  {
    const QImage image = shown(platform::Rect(at.x, at.y, 1, 1));
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }

  std::map<std::string, std::optional<platform::UserDefaults::Value>> savedDefaults;
  InstalledHub installed{kScreenDPI};
  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations;
  std::unique_ptr<PVGraphicsDocumentController> document;
  PVToolEngine* engine = nullptr;
};

}  // namespace pellmark::testing
