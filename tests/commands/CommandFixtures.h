#pragma once
// A shown document window with a canvas whose command objects the commands
// layer made, over a design of three layers, with a real undoer and tool
// context; an engine stand-in that records pushed tools and can pretend to
// edit text; and a log of the notifications commands post.

#include "commands/PVGraphicViewActionHandler.h"
#include "commands/PVGraphicViewActions.h"
#include "commands/PVGraphicViewCommandMaker.h"

#include "canvas/engine/PVAlignmentGuidesEngine.h"
#include "canvas/interfaces/PVCanvasTextView.h"
#include "canvas/engine/PVGraphicPickerPick.h"
#include "canvas/engine/PVTool.h"
#include "canvas/interfaces/PVToolData.h"

#include "model/PVDesignChanged.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "graphics/kinds/PVGroupGraphic.h"

#include "platform/gui/menus/MenuItem.h"

#include "canvas/CanvasFixtures.h"

#include <memory>
#include <string>
#include <vector>

namespace pellmark::testing {

// The text tool while it edits, as the commands ask about it.
class TextEditingTool : public PVTool {
public:
  bool isEditingText() const override { return true; }
};

class CommandToolEngine : public FakeToolEngine {
public:
  struct Push {
    std::uint64_t type;
    PVToolDataPtr data;
    PVToolSelector selector;
  };
  PVTool* currentTool() const override
  {
    if (!editingText)
      return nullptr;
    // Made once the application is up: a tool takes a cursor.
    if (!textTool)
      textTool = std::make_unique<TextEditingTool>();
    return textTool.get();
  }
  void pushTool(std::uint64_t type, PVToolDataPtr data, PVToolSelector selector) override
  {
    pushes.push_back({type, std::move(data), std::move(selector)});
  }
  PVAlignmentGuidesEngine* alignmentGuidesEngine() const override { return &guides; }

  // Answers the last push as the pick tool would after a click on `graphic`.
  void pick(const std::shared_ptr<PVGraphic>& graphic)
  {
    ASSERT_FALSE(pushes.empty());
    PVGraphicPickerPick answer;
    answer.graphic = graphic;
    answer.primitiveGraphic = graphic;
    const Push push = pushes.back();
    pushes.pop_back();
    ASSERT_TRUE(push.data);
    push.selector(*push.data, answer);
  }

  bool editingText = false;
  std::vector<Push> pushes;
  mutable std::unique_ptr<TextEditingTool> textTool;
  mutable PVAlignmentGuidesEngine guides;
};

class FakeTextView : public PVCanvasTextView {
public:
  void deleteSelectedText(platform::gui::ActionSender*) override { ++deletes; }
  void clearSelection() override { ++clears; }
  std::int64_t selectedRangeLength() const override { return selectedLength; }
  std::optional<platform::Rect> editedTextBounds() override { return std::nullopt; }
  int deletes = 0;
  int clears = 0;
  std::int64_t selectedLength = 0;
};

class CommandDocument : public FakeCanvasDocument {
public:
  PVToolContext* toolContext() const override { return context.get(); }
  void documentShowGuidelines(bool on) override { guidelinesShown = on; }
  PVCanvasTextView* textObjectTextView() const override { return &textView; }

  std::shared_ptr<PVToolContext> context;
  bool guidelinesShown = false;
  mutable FakeTextView textView;
};

// What one PVDesignChanged carried.
struct DesignChange {
  int type = -1;
  std::shared_ptr<PVDamageArea> area;
};

// Public, so that tables of cases can arrange the fixture in lambdas.
class CommandTest : public ShownCanvasTest {
public:
  using GraphicPtr = std::shared_ptr<PVGraphic>;

  void SetUp() override
  {
    showCanvas({400, 300}, {20, 20, 300, 200});
    design.addLayer();
    design.addLayer();
    document.designPtr = &design;
    document.imageArea = content;
    document.engine = &engine;
    document.context = PVToolContext::create(colorInfo);
    selection->setOwningDesign(&design);
    undoer = std::make_unique<PVUndoer>(&design, document.undo);

    // The canvas takes its command objects from the maker installed when it
    // is set up.
    PVCanvasCommandMaker::install(&PVGraphicViewCommandMaker::shared());
    attachCanvas(
        {.document = &document, .selection = selection, .grid = &grid, .colorways = hub.table, .undoer = undoer.get()});
    PVCanvasCommandMaker::install(nullptr);
    activateCanvas();
    actions = dynamic_cast<PVGraphicViewActions*>(canvas->actions());
    ASSERT_NE(actions, nullptr);

    designChanges = platform::NotificationCenter::defaultCenter().addObserver(
        PVDesignChanged, &design, [this](const platform::Notification& n) {
          changes.push_back({designChangeType(n), designChangeDamageArea(n)});
        });
  }

  void TearDown() override
  {
    designChanges.reset();
    closeWindow();
  }

  PVDesignLayer& layer(int index) { return *design.graphicsLayer(index); }
  PVToolContext& context() { return *document.context; }
  platform::UndoManager& undoManager() { return *document.undo; }

  // A filled rectangle on top of the layer.
  GraphicPtr box(int layerIndex, const platform::Rect& r)
  {
    auto graphic = PVPathGraphic::make(filledRect(r, platform::Color::deviceRGB(0.2, 0.4, 0.8)));
    layer(layerIndex).addGraphic(graphic);
    return graphic;
  }
  void select(const std::vector<GraphicPtr>& graphics) { selection->clearListAndAddAllGraphicsInArray(graphics); }
  std::vector<GraphicPtr> selected() const { return selection->getGraphics(); }

  // The design as it would be saved.
  platform::PlistDictionary saved()
  {
    PVContextInfo info = hub.readingContext();
    return design.propertyListRepresentation(info);
  }

  // The first responder from the canvas on that answers the action.
  platform::gui::Responder* targetFor(const std::string& action)
  {
    for (platform::gui::Responder* r = canvas; r; r = r->nextResponder())
      if (r->respondsToAction(action))
        return r;
    return nullptr;
  }
  // A menu item's action sent along the canvas's responder chain.
  bool send(const std::string& action, int tag = 0)
  {
    platform::gui::MenuItem item("", action);
    item.setTag(tag);
    platform::gui::Responder* target = targetFor(action);
    return target && target->performAction(action, &item);
  }
  bool enabled(platform::gui::MenuItem& item)
  {
    platform::gui::Responder* target = targetFor(item.action());
    return target && target->validateMenuItem(item);
  }

  std::vector<DesignChange> takeChanges() { return std::exchange(changes, {}); }

  PathHub hub;
  FakeDesignDocument colorInfo;
  PVDesign design{&colorInfo};
  std::shared_ptr<PVSelectionList> selection = std::make_shared<PVSelectionList>();
  PVGrid grid;
  CommandToolEngine engine;
  CommandDocument document;
  std::unique_ptr<PVUndoer> undoer;
  PVGraphicViewActions* actions = nullptr;
  std::vector<DesignChange> changes;
  platform::ObserverToken designChanges;
};

}  // namespace pellmark::testing
