// Alerts, file panels, the progress bar and its borderless window.

#include "platform/gui/DialogScript.h"
#include "platform/gui/GuiFixtures.h"

#include "platform/gui/panels/Alert.h"
#include "platform/gui/windows/BorderlessKeyWindow.h"
#include "platform/gui/controls/widgets/ProgressIndicator.h"
#include "platform/gui/panels/SavePanel.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <optional>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::gui::Alert;
using platform::gui::BorderlessKeyWindow;
using platform::gui::EventType;
using platform::gui::ProgressIndicator;
using platform::gui::SavePanel;
using platform::gui::Window;
using platform::gui::WindowKind;

using PanelAndAlertTest = WindowTest;

// Adding the titles in list order matters, because an alert's answer code follows the order of its
// buttons. An empty list adds none, which leaves the alert to supply its own OK button.
Alert alertWithButtons(std::vector<std::string> titles)
{
  Alert alert;
  alert.setMessageText("Message");
  alert.setInformativeText("Details");
  for (const std::string& title : titles)
    alert.addButtonWithTitle(title);
  return alert;
}

TEST_F(PanelAndAlertTest, AlertsAnswerByButtonOrderReturnAndEscape)
{
  // One row of the table. The answer is a function because each row gets a fresh script, and it
  // has to be queued on that script before the alert opens.
  struct Case {
    const char* what;
    std::vector<std::string> buttons;
    std::function<void(DialogScript&)> answer;
    int code;
  };
  const std::vector<std::string> three = {"Save", "Cancel", "Don't Save"};
  // Codes count up from 1000 by position, so "Don't Save", at index 2, gives 1002. Escape gives
  // 1001 here because Cancel is the second button.
  const Case cases[] = {
      {"first button", three, [](DialogScript& d) { d.click("Save"); }, 1000},
      {"second button", three, [](DialogScript& d) { d.click("Cancel"); }, 1001},
      {"third button", three, [](DialogScript& d) { d.click("Don't Save"); }, 1002},
      {"Return picks the first", three, [](DialogScript& d) { d.key(Qt::Key_Return); }, 1000},
      {"Escape picks Cancel", three, [](DialogScript& d) { d.key(Qt::Key_Escape); }, 1001},
      {"no buttons gives OK", {}, [](DialogScript& d) { d.click("OK"); }, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogScript dialogs;
    // Queued before runModal, which does not return until the alert is answered. Scripted
    // afterwards, the click would come too late.
    c.answer(dialogs);
    Alert alert = alertWithButtons(c.buttons);
    EXPECT_EQ(alert.runModal(), c.code);
    // An assertion rather than an expectation, because the next lines index shown[0]. The script
    // records the message text first and the informative text second.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0][0], "Message");
    EXPECT_EQ(dialogs.shown[0][1], "Details");
  }
}

TEST_F(PanelAndAlertTest, ASheetAlertBlocksOnlyItsWindow)
{
  Window other(Rect(600, 100, 300, 200), WindowKind::Document);
  auto* otherView = new RecordingView(Rect(0, 0, 300, 200));
  other.setContentView(otherView);
  WindowDriver::showAndWait(other);
  // Clicks that only activate a window would prove nothing here.
  content->firstMouse = true;
  otherView->firstMouse = true;

  QDialog* sheet = nullptr;
  DialogScript dialogs;
  // Keeps the sheet's address when it appears, so that the test can wait for it and later send it
  // a key.
  dialogs.then([&](QDialog& dialog) { sheet = &dialog; });
  std::optional<int> answer;
  Alert alert = alertWithButtons({"OK", "Cancel"});
  // Returns while the sheet is still open, and the code arrives later through the callback. Hence
  // the waits on sheet and then on answer, which stays empty until the callback has run.
  alert.beginSheetModalForWindow(*window, [&](int code) { answer = code; });
  ASSERT_TRUE(DialogScript::runUntil([&] { return sheet != nullptr; }));

  // Clicks as the window system delivers them, through Qt's modality.
  QTest::mouseClick(window->surface()->windowHandle(), Qt::LeftButton, {}, QPoint(300, 200));
  QTest::mouseClick(other.surface()->windowHandle(), Qt::LeftButton, {}, QPoint(150, 100));
  // Gives the loop time to deliver both clicks. Without it the empty event list of the blocked
  // window could merely mean that nothing had arrived yet.
  DialogScript::runFor(50);
  EXPECT_TRUE(content->events.empty()) << "the window under the sheet takes no clicks";
  EXPECT_FALSE(otherView->events.empty()) << "another window still does";
  EXPECT_FALSE(answer.has_value());

  QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(DialogScript::runUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, 1001);
}

TEST_F(PanelAndAlertTest, AModalWindowBlocksEveryOtherWindowPalettesToo)
{
  Window palette(Rect(600, 100, 200, 150), WindowKind::UtilityPanel);
  auto* paletteView = new RecordingView(Rect(0, 0, 200, 150));
  palette.setContentView(paletteView);
  WindowDriver::showAndWait(palette);
  Window dialog(Rect(200, 200, 200, 100), WindowKind::Document);
  auto* dialogView = new RecordingView(Rect(0, 0, 200, 100));
  dialog.setContentView(dialogView);
  for (RecordingView* v : {content, paletteView, dialogView})
    v->firstMouse = true;

  // Scheduled beforehand because runModalForWindow holds this function until the modal run is
  // stopped. The captured locals outlive the callback for the same reason.
  platform::RunLoop::main().performAfterDelay(0.05, [&] {
    QTest::mouseClick(window->surface()->windowHandle(), Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseClick(palette.surface()->windowHandle(), Qt::LeftButton, {}, QPoint(100, 75));
    QTest::mouseClick(dialog.surface()->windowHandle(), Qt::LeftButton, {}, QPoint(100, 50));
    // Stops the run from a second timer instead of directly after the clicks, so that the loop has
    // a turn to deliver them while the dialog is still modal.
    platform::RunLoop::main().performAfterDelay(0.05, [] { guiTestApplication().stopModalWithCode(3); });
  });
  // The return value is the code handed to stopModalWithCode, here 3, so the run ended through the
  // timer above and not in some other way.
  EXPECT_EQ(guiTestApplication().runModalForWindow(dialog), 3);
  EXPECT_TRUE(content->events.empty());
  EXPECT_TRUE(paletteView->events.empty());
  EXPECT_FALSE(dialogView->events.empty()) << "the modal window itself takes clicks";
}

TEST_F(PanelAndAlertTest, ASavePanelWhoseCheckRefusesStaysOpen)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SavePanel panel;
  panel.setDirectory(folder.path().toStdString());
  panel.setRequiredFileType("pdf");
  panel.setTitle("Export");
  panel.setPrompt("Export");
  auto* accessory = new QLabel("options");
  panel.setAccessoryView(accessory);
  // Makes the check refuse the first accept and pass the second. The check reads it by reference,
  // so the script can change it while the panel is open.
  bool allow = false;
  std::vector<std::string> checked;
  panel.setCheck([&](const std::string& path) {
    checked.push_back(path);
    return allow;
  });
  std::optional<int> answer;
  bool stayedOpen = false;
  bool accessoryShown = false;
  DialogScript dialogs;
  // Runs while the panel is open, and its order matters: accept once with the check refusing, note
  // that the dialog is still visible and no answer has come, then allow and accept again. Setting
  // allow earlier would close the panel before stayedOpen is read.
  dialogs.then([&](QDialog& dialog) {
    // Being visible is not enough: the label's top-level window must be the panel's dialog, which
    // shows that it was placed inside it.
    accessoryShown = accessory->isVisible() && accessory->window() == &dialog;
    static_cast<QFileDialog&>(dialog).selectFile("picture");
    dialog.accept();
    stayedOpen = dialog.isVisible() && !answer;
    allow = true;
    dialog.accept();
  });
  panel.beginSheetForWindow(*window, [&](int code) { answer = code; });
  ASSERT_TRUE(DialogScript::runUntil([&] { return answer.has_value(); }));
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(accessoryShown);
  EXPECT_EQ(*answer, 1);
  // The script selects plain "picture". The required type supplies the ending, and the check
  // already sees the completed path, once for each accept, so the same string is expected twice.
  const std::string expected = folder.filePath("picture.pdf").toStdString();
  EXPECT_EQ(checked, (std::vector<std::string>{expected, expected}));
  EXPECT_EQ(panel.filename(), expected);
  EXPECT_EQ(dialogs.shown[0], (std::vector<std::string>{"Export", "Export"}));
  EXPECT_EQ(SavePanel::lastDirectory(), folder.path().toStdString()) << "the next panel opens here";
}

TEST_F(PanelAndAlertTest, ACancelledSavePanelAnswersZero)
{
  DialogScript dialogs;
  // Queued before runModal for the same reason as an alert's answer. A rejected panel gives 0,
  // where an accepted one gives 1, and leaves the file name empty.
  dialogs.then([](QDialog& dialog) { dialog.reject(); });
  SavePanel panel;
  EXPECT_EQ(panel.runModal(), 0);
  EXPECT_TRUE(panel.filename().empty());
}

// Puts a bar 100 points wide and 10 high into the window, at (20, 20) of the content view. With a
// maximum of 1, steps are plain fractions of the width.
class ProgressTest : public WindowTest {
protected:
  void SetUp() override
  {
    WindowTest::SetUp();
    bar = new ProgressIndicator(Rect(20, 20, 100, 10));
    content->addSubview(bar);
    bar->setMaxValue(1);
    settle();
    // Taking the passes also empties the record. After settle has let the first paints happen,
    // this leaves the count at zero for the test.
    window->takePaintPasses();
  }

  ProgressIndicator* bar = nullptr;
};

TEST_F(ProgressTest, StepsRepaintAtOnceOnlyWhenTheBarGrowsAPixel)
{
  // The width in device pixels, not points. If it is 100, a step of 0.001 adds a tenth of a pixel,
  // so about one step in ten repaints and 1000 steps give 100 passes.
  const int width = px(100);
  int passes = 0;
  for (int i = 0; i < 1000; ++i) {
    bar->incrementBy(0.001);
    // Read straight after each step without running the loop, so a repaint put off until later
    // would be missed and the total would fall short.
    passes += static_cast<int>(window->takePaintPasses().size());
  }
  EXPECT_EQ(passes, width) << "one synchronous repaint for each device pixel the bar grew";
  EXPECT_EQ(bar->filledDevicePixels(), width);
}

TEST_F(ProgressTest, FourQuarterStepsFillTheBar)
{
  for (int i = 0; i < 4; ++i)
    bar->incrementBy(0.25);
  EXPECT_DOUBLE_EQ(bar->doubleValue(), 1);
  // The bar's last device column shows the fill colour, straight away.
  const QImage shown = window->retainedImage();
  // The bar ends at x = 20 + 100, so its last column is one device pixel before that. Image rows
  // count from the top and view points from the bottom, so y = 25, halfway up the bar, is
  // subtracted from the height.
  const QColor last = shown.pixelColor(px(20 + 100) - 1, shown.height() - px(25));
  EXPECT_LT(last.red(), 100);
  EXPECT_GT(last.blue(), 150);
  bar->incrementBy(0.5);
  EXPECT_DOUBLE_EQ(bar->doubleValue(), 1) << "kept at the maximum";
}

TEST_F(ProgressTest, AnIndeterminateBarMovesOnlyWhileTheLoopRuns)
{
  bar->setIndeterminate(true);
  bar->display();
  bar->startAnimation();
  // Taken after the animation starts but before the loop runs. Nothing has moved yet, so a
  // difference straight after incrementBy could come only from the step itself.
  const QImage before = window->retainedImage();
  bar->incrementBy(0.5);
  EXPECT_EQ(window->retainedImage(), before) << "a step draws nothing while indeterminate";
  EXPECT_TRUE(DialogScript::runUntil([&] { return window->retainedImage() != before; })) << "the bar animates";
  bar->setIndeterminate(false);
  EXPECT_FALSE(bar->isAnimating()) << "back to determinate stops the animation";
}

TEST(BorderlessKeyWindowTest, TakesTheKeyboardAboveOtherWindows)
{
  // This test has no fixture to set up the application, and Qt needs one before a widget can be
  // created.
  guiTestApplication();
  BorderlessKeyWindow panel(Rect(100, 100, 300, 80));
  panel.setContentView(new RecordingView(Rect(0, 0, 300, 80)));
  bool timerFired = false;
  // With no delay the timer is due at once, so it would fire if showing the panel turned the run
  // loop even briefly. Waiting for it afterwards also keeps it from outliving the local it
  // captures.
  platform::RunLoop::main().performAfterDelay(0, [&] { timerFired = true; });
  panel.orderFrontAndShow();
  EXPECT_FALSE(timerFired) << "showing the panel runs none of our timers";
  EXPECT_TRUE(DialogScript::runUntil([&] { return timerFired; })) << "the timer was due all along";
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(panel.isKeyWindow());
  EXPECT_FALSE(panel.isMainWindow());
  EXPECT_TRUE(panel.surface()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(panel.surface()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

}  // namespace
}  // namespace pellmark::testing
