#include "io/PVDocumentIOActions.h"

#include "canvas/window/PVGraphicsDocumentController.h"
#include "canvas/window/PVProgressPanel.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/paint/PVFillBase.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "platform/color/Profile.h"
#include "platform/gui/documents/WindowController.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"

#include <any>
#include <memory>
#include <vector>

namespace {

constexpr int kAnyDocumentModel = -1;

using BitmapGraphicPtr = std::shared_ptr<PVFullColorBitmapGraphic>;

// The design's bitmap images (image type 0): placed PDF and EPS pictures
// have no samples to reinterpret or match.
std::vector<BitmapGraphicPtr> bitmapImagesOf(const PVDesign& design)
{
  std::vector<BitmapGraphicPtr> images;
  for (const PVDesign::GraphicPtr& graphic : design.flatListOfFullColorBitmapGraphics()) {
    auto image = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphic);
    if (image && image->nsImageRepType() == platform::ImageRepKind::Bitmap)
      images.push_back(std::move(image));
  }
  return images;
}

// An image's model (0 grey, 1 RGB, 2 CMYK) against a document's (0 RGB, 1 CMYK).
bool imageHasDocumentModel(const PVFullColorBitmapGraphic& image, std::int64_t documentModel)
{
  return image.colorSpaceModel() == documentModel + 1;
}

int documentModelOf(const platform::ColorSpace& space)
{
  switch (space.model()) {
  case platform::ColorSpaceModel::RGB: return PVDocumentColorInfo::kRGB;
  case platform::ColorSpaceModel::CMYK: return PVDocumentColorInfo::kCMYK;
  default: return kAnyDocumentModel;
  }
}

std::shared_ptr<PVToolContext> toolContextOf(const PVGraphicsDocumentController& controller)
{
  PVToolContext* context = controller.toolContext();
  return context ? context->shared_from_this() : nullptr;
}

std::string profilePathOf(platform::gui::ActionSender* sender)
{
  const auto* item = dynamic_cast<platform::gui::MenuItem*>(sender);
  if (!item)
    return {};
  const std::string* path = std::any_cast<std::string>(&item->representedObject());
  return path ? *path : std::string();
}

// Records an image change that undo and redo make by swapping whole images,
// so that both restore it pixel for pixel and with its profile.
void recordImageSwap(PVUndoer& undoer, const BitmapGraphicPtr& image, const platform::Image& before)
{
  undoer.recordUndo(PVUndoer::operation(image, &PVFullColorBitmapGraphic::setImage, before),
                    PVUndoer::operation(image, &PVFullColorBitmapGraphic::setImage, image->image()));
}

}  // namespace

PVDocumentIOActions::Services& PVDocumentIOActions::services()
{
  static Services s;
  return s;
}

PVDocumentIOActions::PVDocumentIOActions(PVGraphicsDocumentController& document) : controller_(document) {}

const platform::gui::ActionTable& PVDocumentIOActions::actionTable() const
{
  using Self = PVDocumentIOActions;
  using platform::gui::ActionTable;
  static const ActionTable table(&Responder::actionTable(),
                                 {
                                     {"assignProfile:", ActionTable::member(&Self::assignProfile)},
                                     {"matchDocumentToProfile:", ActionTable::member(&Self::matchDocumentToProfile)},
                                 });
  return table;
}

std::string PVDocumentIOActions::fixedUpDocumentColorSpaceName(const PVGraphicsDocument& document)
{
  const platform::ColorSpacePtr& space = document.documentColorSpace();
  if (!space)
    return {};
  if (platform::sameColorSpace(space, platform::ColorSpace::genericRGB()))
    return platform::Profile::profileDefaultRGB()->description();
  if (platform::sameColorSpace(space, platform::ColorSpace::genericCMYK()))
    return platform::Profile::profileDefaultCMYK()->description();
  return space->localizedName();
}

void PVDocumentIOActions::assignProfile(platform::gui::ActionSender* sender)
{
  assignProfileAtPath(profilePathOf(sender));
}

void PVDocumentIOActions::matchDocumentToProfile(platform::gui::ActionSender* sender)
{
  matchDocumentToProfileAtPath(profilePathOf(sender));
}

platform::ColorSpacePtr PVDocumentIOActions::openProfile(const std::string& path, int requiredModel) const
{
  const platform::ProfilePtr profile = platform::Profile::profileWithPath(path);
  platform::ColorSpacePtr space = profile ? profile->colorspace() : nullptr;
  const int model = space ? documentModelOf(*space) : kAnyDocumentModel;
  if (model != kAnyDocumentModel && (requiredModel == kAnyDocumentModel || model == requiredModel))
    return space;
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Critical);
  alert.setMessageText(platform::localized("The profile could not be opened."));
  alert.setInformativeText(path);
  alert.runModal();
  return nullptr;
}

bool PVDocumentIOActions::mismatchedImagesAccepted() const
{
  const PVGraphicsDocument& document = controller_.graphicsDocument();
  const auto images = bitmapImagesOf(document.design());
  const bool mismatched = std::ranges::any_of(images, [&](const BitmapGraphicPtr& image) {
    return !imageHasDocumentModel(*image, document.documentColorModel());
  });
  if (!mismatched)
    return true;
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Warning);
  alert.setMessageText(platform::localized("Mismatched Color Model"));
  alert.setInformativeText(platform::localized(
      "This document contains images which have a different color model than the document. They will be matched "
      "to the document before the new profile is assigned."));
  alert.addButtonWithTitle("OK");
  alert.addButtonWithTitle("Cancel");
  return alert.runModal() == platform::gui::kAlertFirstButtonReturn;
}

void PVDocumentIOActions::updatePanels()
{
  if (services().updatePanels)
    services().updatePanels();
}

void PVDocumentIOActions::synchronizeWindowTitle(PVGraphicsDocumentController& controller)
{
  if (!controller.windowControllers().empty())
    controller.windowControllers().front()->synchronizeWithDocument();
}

bool PVDocumentIOActions::assignProfileAtPath(const std::string& path)
{
  PVGraphicsDocument& document = controller_.graphicsDocument();
  const platform::ColorSpacePtr newSpace = openProfile(path, static_cast<int>(document.documentColorModel()));
  PVUndoer* undoer = controller_.undoer();
  if (!newSpace || !undoer || !mismatchedImagesAccepted())
    return false;

  controller_.progressPanel().beginIndeterminateProgressPanel(platform::localized("Assigning Profile."), "");
  const platform::ColorSpacePtr oldSpace = document.documentColorSpace();
  PVDesign& design = document.design();
  const std::shared_ptr<PVToolContext> toolContext = toolContextOf(controller_);
  const Services& hooks = services();

  undoer->beginUndoGroupingWithFullRedraw();
  undoer->setActionName(platform::localized("Assign Profile"));
  undoer->recordUndo(&updatePanels, {});
  // Images of the document's model keep their samples under the new
  // profile; the others are matched into it, as the question said.
  for (const BitmapGraphicPtr& image : bitmapImagesOf(design)) {
    const platform::Image before = image->image();
    if (imageHasDocumentModel(*image, document.documentColorModel()))
      image->assignProfile(newSpace->iccProfileData());
    else
      image->matchToColorSpace(newSpace, std::function<bool()>());
    recordImageSwap(*undoer, image, before);
  }
  undoer->recordUndo([&document, oldSpace] { document.setDocumentColorSpace(oldSpace); },
                     [&document, newSpace] { document.setDocumentColorSpace(newSpace); });
  undoer->recordUndo([&design, oldSpace] { design.assignColorSpaceToColors(oldSpace); },
                     [&design, newSpace] { design.assignColorSpaceToColors(newSpace); });
  if (toolContext)
    undoer->recordUndo(PVUndoer::operation(toolContext, &PVToolContext::assignColorSpace, oldSpace),
                       PVUndoer::operation(toolContext, &PVToolContext::assignColorSpace, newSpace));
  if (hooks.assignGradientPanelColorSpace)
    undoer->recordUndo([assign = hooks.assignGradientPanelColorSpace, oldSpace] { assign(oldSpace); },
                       [assign = hooks.assignGradientPanelColorSpace, newSpace] { assign(newSpace); });
  undoer->recordUndo({}, &updatePanels);
  undoer->endUndoGroupingWithFullRedraw();

  document.setDocumentColorSpace(newSpace);
  design.assignColorSpaceToColors(newSpace);
  if (toolContext)
    toolContext->assignColorSpace(newSpace);
  if (hooks.assignGradientPanelColorSpace)
    hooks.assignGradientPanelColorSpace(newSpace);
  postDesignChanged(&design, PVDesignChangeGraphicsChanged);
  updatePanels();
  controller_.progressPanel().endProgressPanel();
  return true;
}

bool PVDocumentIOActions::matchDocumentToProfileAtPath(const std::string& path)
{
  PVGraphicsDocument& document = controller_.graphicsDocument();
  const platform::ColorSpacePtr newSpace = openProfile(path, kAnyDocumentModel);
  PVUndoer* undoer = controller_.undoer();
  if (!newSpace || !undoer)
    return false;

  controller_.progressPanel().beginIndeterminateProgressPanel(platform::localized("Matching To Profile."), "");
  const platform::ColorSpacePtr oldSpace = document.documentColorSpace();
  PVDesign& design = document.design();
  const std::shared_ptr<PVToolContext> toolContext = toolContextOf(controller_);
  const Services& hooks = services();
  PVSettingsHub& hub = PVSettingsHub::shared();
  // The document's undo history goes before the document does.
  const PVUndoer::Operation synchronizeTitle = [controller = &controller_] { synchronizeWindowTitle(*controller); };

  undoer->beginUndoGroupingWithFullRedraw();
  undoer->setActionName(platform::localized("Match Document to Profile"));
  undoer->recordUndo(&updatePanels, {});
  undoer->recordUndo(synchronizeTitle, {});
  for (const BitmapGraphicPtr& image : bitmapImagesOf(design)) {
    const platform::Image before = image->image();
    image->matchToColorSpace(newSpace, std::function<bool()>());
    recordImageSwap(*undoer, image, before);
  }

  // The colour palettes would otherwise rebuild for every gradient.
  hub.freezeColorUIUpdates();
  undoer->recordUndo([&hub] { hub.thawColorUIUpdates(); }, [&hub] { hub.freezeColorUIUpdates(); });
  const std::vector<PVDesign::GraphicPtr> gradientGraphics = design.flatListOfGraphicsWithGradientFills();
  // Gradients stop using the colour table before it is matched, and get
  // copies in the new space afterwards; undo puts the old fills back.
  for (const PVDesign::GraphicPtr& graphic : gradientGraphics) {
    const std::shared_ptr<PVSpecialFill> fill = graphic->specialFill();
    if (!fill)
      continue;
    fill->convertToNonColorway();
    undoer->recordUndo([graphic, fill] { graphic->setFill(fill); }, [fill] { fill->convertToNonColorway(); });
  }
  if (design.colorwayManager())
    design.colorwayManager()->matchToColorSpace(newSpace, *undoer);
  for (const PVDesign::GraphicPtr& graphic : gradientGraphics) {
    const std::shared_ptr<PVSpecialFill> fill = graphic->specialFill();
    const std::shared_ptr<PVSpecialFill> copy = fill ? fill->copyMeWithColorSpace(newSpace) : nullptr;
    if (!copy)
      continue;
    undoer->recordUndo([copy] { copy->convertToNonColorway(); }, [graphic, copy] { graphic->setFill(copy); });
    graphic->setFill(copy);
  }
  undoer->recordUndo([&hub] { hub.freezeColorUIUpdates(); }, [&hub] { hub.thawColorUIUpdates(); });
  hub.thawColorUIUpdates();

  if (toolContext)
    toolContext->matchToColorSpace(newSpace, *undoer);
  if (hooks.matchGradientPanelToColorSpace)
    hooks.matchGradientPanelToColorSpace(newSpace, *undoer);
  undoer->recordUndo([&document, oldSpace] { document.setDocumentColorSpace(oldSpace); },
                     [&document, newSpace] { document.setDocumentColorSpace(newSpace); });
  undoer->recordUndo({}, synchronizeTitle);
  undoer->recordUndo({}, &updatePanels);
  undoer->endUndoGroupingWithFullRedraw();

  document.setDocumentColorSpace(newSpace);
  synchronizeWindowTitle(controller_);
  postDesignChanged(&design, PVDesignChangeGraphicsChanged);
  updatePanels();
  controller_.progressPanel().endProgressPanel();
  return true;
}
