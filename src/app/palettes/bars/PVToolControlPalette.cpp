#include "app/palettes/bars/PVToolControlPalette.h"

#include "app/palettes/framework/PVPaletteCommands.h"
#include "app/palettes/bars/PVToolControlPaletteContentView.h"
#include "canvas/engine/PVToolEngine.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "canvas/view/PVGraphicView.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/text/PVTextObjectTextSystem.h"
#include "model/PVDesign.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"
#include "options/framework/PVRowLayoutPass.h"
#include "options/framework/PVToolControlSet.h"
#include "options/framework/PVToolControlSetRegistry.h"
#include "platform/gui/controls/widgets/TextView.h"
#include "platform/gui/windows/View.h"

#include <QWidget>

namespace {

PVToolControlPalette* sharedToolControlPalette = nullptr;

}  // namespace

PVToolControlPalette& PVToolControlPalette::sharedPalette()
{
  if (!sharedToolControlPalette)
    sharedToolControlPalette = new PVToolControlPalette;  // lives as long as the process
  return *sharedToolControlPalette;
}

bool PVToolControlPalette::exists()
{
  return sharedToolControlPalette != nullptr;
}

const std::map<std::uint64_t, std::string>& PVToolControlPalette::toolControlSets()
{
  static const std::map<std::uint64_t, std::string> table = {
      {1, "PVDragScrollToolControlSet"},
      {2, "PVBoxToolControlSet"},
      {3, "PVBoxZoomToolControlSet"},
      {4, "PVEllipseToolControlSet"},
      {5, "PVLineToolControlSet"},
      {6, "PVCopyToolControlSet"},
      {7, "PVNetPickToolControlSet"},
      {8, "PVCombinedTransformToolControlSet"},
      {9, "PVBrushToolControlSet"},
      {10, "PVPickMoveToolControlSet"},
      {12, "PVFreehandToolControlSet"},
      {13, "PVArcToolControlSet"},
      {14, "PVPolygonStarToolControlSet"},
      {15, "PVEyedropperToolControlSet"},
      {16, "PVMeasureDistanceToolControlSet"},
      {17, "PVMeasureAngleToolControlSet"},
      {18, "PVLineDistributeToolControlSet"},
      {19, "PVCircleDistributeToolControlSet"},
      {20, "PVFanDistributeToolControlSet"},
      {21, "PVTextToolControlSet"},
      {22, "PVShearToolControlSet"},
      {23, "PVPathDistributeToolControlSet"},
      {24, "PVBrushToolControlSet"},
      {25, "PVBrushToolControlSet"},
      {26, "PVBrushToolControlSet"},
      {28, "PVPathToolControlSet"},
      {29, "PVPathToolControlSet"},
      {30, "PVPathToolControlSet"},
      {31, "PVPathToolControlSet"},
      {32, "PVPathToolControlSet"},
      {33, "PVPathToolControlSet"},
      {34, "PVGradientToolControlSet"},
  };
  return table;
}

namespace {

// The shared set of a tool type; nothing for a type without an entry or a
// set class not registered.
PVToolControlSet* controlSetForToolType(std::uint64_t type)
{
  const auto& table = PVToolControlPalette::toolControlSets();
  const auto it = table.find(type);
  return it == table.end() ? nullptr : PVToolControlSetRegistry::sharedControlSetNamed(it->second);
}

}  // namespace

PVToolControlPalette::PVToolControlPalette()
{
  loadPalette("PVToolControlPalette");
  if (!palettePanel())
    return;
  auto& center = notificationCenter();
  needsLayout_ = center.addObserver(kPVToolUINeedsLayout, nullptr, [this](const auto&) { layoutPalette(); });
  needsValidation_ = center.addObserver(kPVToolUINeedsValidation, nullptr, [this](const auto&) { validate(); });
  palettesHidUnhid_ = center.addObserver(kPVPalettesDidHideUnhide, nullptr, [this](const auto&) { validate(); });
  colorwayColorChanged_ = center.addObserver(PVColorwayColorChanged, nullptr, [this](const auto&) { validate(); });
  resized_ = center.addObserver(platform::gui::kWindowDidResizeNotification, palettePanel(),
                                [this](const auto&) { contentResized(); });
}

PVToolControlPalette::~PVToolControlPalette()
{
  // The rows are shared by every panel: they must not go with this one.
  if (currentToolControlSet_) {
    currentToolControlSet_->setToolContext(nullptr);
    currentToolControlSet_->detachFromSuperview();
  }
}

void PVToolControlPalette::awakeFromPalette()
{
  platform::gui::Window& panel = *palettePanel();
  panel.setFrameAutosaveName("PVToolControlPalette");
  // A panel follows every tool switch and option shown or hidden with a
  // new height: its frame is written once it holds still.
  panel.setSavesFrameWhenSettled(true);
  // The panel's content becomes ours; the file's layout moves into it as a
  // placeholder until the first panel is shown.
  platform::gui::View* old = panel.contentView();
  contentView_ = new PVToolControlPaletteContentView(old->frame());
  const QList<QWidget*> children = old->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  if (!children.isEmpty()) {
    placeholder_ = children.front();
    if (auto* view = dynamic_cast<platform::gui::View*>(placeholder_.data())) {
      const platform::Rect frame = view->frame();
      contentView_->addSubview(view);
      view->setFrame(frame);
    } else {
      placeholder_->setParent(contentView_);
      PVPaletteBackgroundView::placeLayout(*placeholder_, {0, 0});
      placeholder_->show();
    }
  }
  panel.setContentView(contentView_);
}

PVToolContext* PVToolControlPalette::owningContext() const
{
  PVActiveCanvas* canvas = owningView();
  return canvas ? canvas->toolContext() : nullptr;
}

// Every change of the canvas served comes here (a canvas becoming active,
// resigning, the palette ordered front): the panel and the observers follow.
void PVToolControlPalette::setView(const PVActiveCanvas* canvas)
{
  const bool changed = owningView() != canvas;
  PVPaletteController::setView(canvas);
  if (!changed || !palettePanel())
    return;
  stopObservingOwningView();
  PVToolContext* context = owningContext();
  if (currentToolControlSet_)
    currentToolControlSet_->setToolContext(context);
  contentView_->setToolContext(context);
  PVActiveCanvas* owner = owningView();
  if (!owner)
    return;
  observeOwningView(*owner);
  if (PVActiveToolEngine* engine = owner->activeToolEngine())
    setTool(static_cast<std::uint64_t>(engine->currentToolType()));
}

void PVToolControlPalette::newOwningView(const PVActiveCanvas* canvas)
{
  if (canvas)
    setView(canvas);
}

void PVToolControlPalette::owningViewResigned(const PVActiveCanvas* canvas)
{
  if (!canvas || owningView() != canvas)
    return;
  setView(nullptr);
  validate();
}

namespace {

// The view in which the canvas's document edits text in place; none before
// the document made it.
const platform::gui::TextView* textEditorOf(const PVActiveCanvas& canvas)
{
  PVGraphicsDocument* file = canvas.document();
  PVTextObjectTextSystem* system = file ? file->textObjectTextSystem() : nullptr;
  return system ? dynamic_cast<const platform::gui::TextView*>(system->textView()) : nullptr;
}

}  // namespace

void PVToolControlPalette::observeOwningView(const PVActiveCanvas& canvas)
{
  auto& center = notificationCenter();
  auto validateHandler = [this](const auto&) { validate(); };
  if (PVActiveToolEngine* engine = canvas.activeToolEngine())
    owningViewObservers_.push_back(
        center.addObserver(PVToolEngineToolWillChange, engine->notificationSender(), [this](const auto& n) {
          // The new type travels with the notification; the engine may not
          // hold it yet.
          if (const auto* type = n.template userInfoValue<std::int64_t>(PVToolEngineToolTypeKey))
            setTool(static_cast<std::uint64_t>(*type));
          else if (PVActiveCanvas* owner = owningView(); owner && owner->activeToolEngine())
            setTool(static_cast<std::uint64_t>(owner->activeToolEngine()->currentToolType()));
        }));
  if (PVToolContext* context = canvas.toolContext()) {
    owningViewObservers_.push_back(
        center.addObserver(PVToolContextChanged, context, [this](const auto&) { layoutPalette(); }));
    for (const char* name :
         {PVFontChanged, PVFontFaceChanged, PVFontFamilyChanged, PVFontSizeChanged, PVFontTraitChanged})
      owningViewObservers_.push_back(center.addObserver(name, context, validateHandler));
  }
  // The caret moving into text of another font loads that font into the
  // context without a notification of the context's: the editor's
  // selection change tells.
  if (const platform::gui::TextView* editor = textEditorOf(canvas))
    owningViewObservers_.push_back(
        center.addObserver(platform::gui::TextViewDidChangeSelectionNotification, editor, validateHandler));
  if (PVDesign* design = canvas.currentDesign())
    owningViewObservers_.push_back(center.addObserver(PVBackgroundColorChanged, design, validateHandler));
  owningViewObservers_.push_back(center.addObserver(PVColorwayNumberChanged, &canvas, validateHandler));
}

void PVToolControlPalette::stopObservingOwningView()
{
  owningViewObservers_.clear();
}

void PVToolControlPalette::setTool(std::uint64_t type)
{
  if (!palettePanel())
    return;
  if (!once_) {
    once_ = true;
    if (auto* view = dynamic_cast<platform::gui::View*>(placeholder_.data()))
      view->removeFromSuperview();
    delete placeholder_.data();
  }
  if (type != currentToolType_) {
    if (currentToolControlSet_) {
      currentToolControlSet_->deactivateColorWells();
      currentToolControlSet_->endToolSetWithNextToolType(static_cast<std::int64_t>(type));
    }
    if (PVToolControlSet* next = controlSetForToolType(type))
      next->beginToolSet();
  }
  currentToolType_ = type;
  layoutPalette();
}

void PVToolControlPalette::layoutPalette()
{
  if (!palettePanel())
    return;
  if (layingOut_) {
    layoutAgain_ = true;
    return;
  }
  layingOut_ = true;
  {
    // Rows put back where they were stay in the panel untouched.
    const PVRowLayoutPass pass;
    do {
      layoutAgain_ = false;
      layOutOnce();
    } while (layoutAgain_);
  }
  layingOut_ = false;
  // Validated first: an example row draws itself together with what the
  // layout marked, so that a row that came is not drawn twice.
  validate();
  // Drawn at once, only where rows moved, came or went and what a new size
  // uncovered: the rest of the panel keeps its pixels.
  if (isVisible())
    palettePanel()->displayIfNeeded();
}

void PVToolControlPalette::contentResized()
{
  // Laid out before the window manager framed the panel, the frame asked
  // for held no title bar, and the frame it is given once framed leaves the
  // rows less room than they take: they are stacked again, now with the
  // title bar known.
  if (layingOut_ || !currentToolControlSet_ || !(stackedSize_.height > 0))
    return;
  const platform::Size content = palettePanel()->contentSize();
  if (content.width != stackedSize_.width || content.height != stackedSize_.height)
    layoutPalette();
}

void PVToolControlPalette::layOutOnce()
{
  platform::gui::Window& panel = *palettePanel();
  const platform::Rect old = panel.frame();
  if (currentToolControlSet_) {
    currentToolControlSet_->setToolContext(nullptr);
    currentToolControlSet_->detachFromSuperview();
  }
  currentToolControlSet_ = controlSetForToolType(currentToolType_);
  PVToolContext* context = owningContext();
  contentView_->setToolContext(context);
  if (!currentToolControlSet_)
    return;
  currentToolControlSet_->setToolContext(context);
  const platform::Size size = currentToolControlSet_->attachToSuperview(*contentView_, {0, 0});
  currentToolControlSet_->installToolInfo();
  if (!(size.width > 0) || !(size.height > 0))
    return;
  stackedSize_ = size;
  // The content takes the stacked size; the window keeps its title bar and
  // borders and its top-left corner, where the user put it, growing or
  // shrinking downwards and to the right.
  const platform::Size content = panel.contentSize();
  const double width = size.width + (old.width() - content.width);
  const double height = size.height + (old.height() - content.height);
  const platform::Rect frame(old.minX(), old.maxY() - height, width, height);
  if (frame != old)
    panel.setFrame(frame, false);
}

void PVToolControlPalette::validate()
{
  PVPaletteController::validate();
  if (layingOut_ || !palettePanel() || !isVisible())
    return;  // rows check their controls on screen only, and after a layout
  // A canvas that closed without resigning leaves no context behind.
  PVToolContext* context = owningContext();
  if (currentToolControlSet_ && currentToolControlSet_->toolContext() != context)
    currentToolControlSet_->setToolContext(context);
  if (currentToolControlSet_)
    currentToolControlSet_->validate();
}
