// Every palette of the Window menu, shown over a document with a selection
// and with each of its closed sections opened, shows the whole text of each
// of its labels, buttons, segments, switches, pop-ups and fields: at the
// default font, and run again with QT_SCALE_FACTOR=1.5 at one and a half
// times the size.

#include "app/PaletteFakes.h"
#include "app/palettes/framework/PVPaletteList.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "model/PVDesignLayer.h"
#include "support/gui/TextFit.h"
#include "support/gui/WindowDriver.h"

#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>

namespace pellmark::testing {
namespace {

class PaletteTextsFitTest : public DocumentPaletteTest {
protected:
  void SetUp() override
  {
    DocumentPaletteTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(showDocumentWindow());
    selectABox();
  }
  void TearDown() override
  {
    for (const PVPaletteList::Entry& entry : PVPaletteList::entries())
      PVPaletteList::orderOut(entry.tag);
    closeDocumentWindow();
    DocumentPaletteTest::TearDown();
  }

  // The fields that show the selection show numbers then.
  void selectABox()
  {
    PVPathGraphic::Attributes a;
    a.path = platform::BezierPath::withRect({100, 100, 120, 80});
    a.fillColor = platform::Color::deviceRGB(1, 0, 0);
    a.strokeColor = platform::Color::black();
    a.lineWidth = 1;
    a.isClosed = true;
    auto box = PVPathGraphic::make(a);
    canvas->currentDesign()->graphicsLayer(0)->addGraphic(box);
    PVSelectionList& selection = *canvas->selectionList();
    selection.clearList();
    selection.addGraphic(box);
    selection.restorePostsNotificationsAndPostImmediate();
  }

  // A closed section shows as a checkable button with a disclosure arrow;
  // opening one may bring others, so until none is left closed.
  static void openEverySection(QWidget& surface)
  {
    for (bool opened = true; opened;) {
      opened = false;
      for (QToolButton* button : surface.findChildren<QToolButton*>())
        if (button->isVisibleTo(&surface) && button->isCheckable() && !button->isChecked() &&
            button->arrowType() != Qt::NoArrow) {
          QTest::mouseClick(button, Qt::LeftButton);
          opened = true;
        }
    }
  }
};

TEST_F(PaletteTextsFitTest, EveryPalettesTextsFitTheirControls)
{
  for (const PVPaletteList::Entry& entry : PVPaletteList::entries()) {
    SCOPED_TRACE(entry.className);
    PVPaletteList::orderFront(entry.tag);
    PVPaletteList::validate(entry.tag);
    platform::gui::Window* window = PVPaletteList::sharedPalette(entry.tag)->paletteWindow();
    ASSERT_NE(window, nullptr);
    WindowDriver::showAndWait(*window);
    QWidget* surface = window->surface();
    openEverySection(*surface);
    QTest::qWait(1);
    for (const QWidget* w : surface->findChildren<QWidget*>())
      if (w->isVisibleTo(surface) && w->width() > 0) {
        EXPECT_EQ(clippedText(*w), "");
      }
    PVPaletteList::orderOut(entry.tag);
  }
}

}  // namespace
}  // namespace pellmark::testing
