// Labels, push buttons and line edits that copy a kept picture of
// themselves: after any change, once drawn again, they must show what a
// control made afresh in that state shows, and fall back to drawing in place
// where a picture could not be sure to match.

#include "platform/gui/controls/images/KeptPictures.h"
#include "support/gui/GuiTestApplication.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace pellmark::testing {
namespace {

using platform::gui::drawsFromPicture;
using platform::gui::keepPicturesOfPlainControls;

struct Change {
  const char* what;
  std::function<void(QWidget&)> change;
  bool pictured;  // whether, drawn several times after it, the control copies a picture
};

// A shown window holding the kept control and, beside it, one that draws
// in place; every change is made to both.
class KeptPicturesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    guiTestApplication();
    window_ = std::make_unique<QWidget>();
    window_->resize(360, 80);
    // Holds the focus, which neither control is to have.
    focusHolder_ = new QWidget(window_.get());
    focusHolder_->setFocusPolicy(Qt::StrongFocus);
    focusHolder_->setGeometry(0, 60, 10, 10);
  }

  template <typename Control>
  std::pair<Control*, Control*> shownPair()
  {
    auto* kept = new Control(window_.get());
    auto* fresh = new Control(window_.get());
    kept->setGeometry(10, 10, 160, 40);
    fresh->setGeometry(190, 10, 160, 40);
    keepPicturesOfPlainControls(*kept);
    window_->show();
    focusHolder_->setFocus();
    return {kept, fresh};
  }

  // Draws the window as a window that changes size keeps being drawn: whole,
  // again and again, with the loop run in between.
  void drawSeveralTimes()
  {
    for (int i = 0; i < 3; ++i) {
      window_->repaint();
      QCoreApplication::processEvents();
    }
  }

  // Makes each change to both controls, and compares them once drawn again.
  void runChanges(QWidget& kept, QWidget& fresh, std::initializer_list<Change> changes)
  {
    for (const Change& c : changes) {
      SCOPED_TRACE(c.what);
      drawSeveralTimes();  // pictures of the look before
      c.change(kept);
      c.change(fresh);
      drawSeveralTimes();
      // At a fractional scale a picture would not fall on whole device pixels.
      const bool wholeScale = kept.devicePixelRatio() == std::floor(kept.devicePixelRatio());
      EXPECT_EQ(drawsFromPicture(kept), c.pictured && wholeScale);
      EXPECT_FALSE(drawsFromPicture(fresh)) << "drawn in place";
      ASSERT_EQ(kept.size(), fresh.size());
      EXPECT_TRUE(kept.grab().toImage() == fresh.grab().toImage());
    }
  }

  std::unique_ptr<QWidget> window_;
  QWidget* focusHolder_ = nullptr;
};

TEST_F(KeptPicturesTest, LabelsShowWhatAFreshLabelShows)
{
  auto controls = shownPair<QLabel>();
  controls.first->setText("Number of copies:");
  controls.second->setText("Number of copies:");
  runChanges(
      *controls.first, *controls.second,
      {
          {"nothing", [](QWidget&) {}, true},
          {"other text", [](QWidget& w) { static_cast<QLabel&>(w).setText("Spacing:"); }, true},
          {"disabled", [](QWidget& w) { w.setEnabled(false); }, true},
          {"enabled again", [](QWidget& w) { w.setEnabled(true); }, true},
          {"a larger font",
           [](QWidget& w) {
             QFont font = w.font();
             font.setPointSize(font.pointSize() + 4);
             w.setFont(font);
           },
           true},
          {"aligned right", [](QWidget& w) { static_cast<QLabel&>(w).setAlignment(Qt::AlignRight); }, true},
          {"rich text, drawn in place", [](QWidget& w) { static_cast<QLabel&>(w).setText("<b>Bold</b>"); }, false},
          {"plain again", [](QWidget& w) { static_cast<QLabel&>(w).setText("Plain"); }, true},
      });
}

TEST_F(KeptPicturesTest, PushButtonsShowWhatAFreshButtonShowsInEachOfTwoStates)
{
  auto controls = shownPair<QPushButton>();
  for (QPushButton* button : {controls.first, controls.second}) {
    button->setText("Show Example");
    button->setCheckable(true);
  }
  runChanges(*controls.first, *controls.second,
             {
                 {"nothing", [](QWidget&) {}, true},
                 {"checked", [](QWidget& w) { static_cast<QPushButton&>(w).setChecked(true); }, true},
                 {"unchecked: the first picture again",
                  [](QWidget& w) { static_cast<QPushButton&>(w).setChecked(false); }, true},
                 {"pressed", [](QWidget& w) { static_cast<QPushButton&>(w).setDown(true); }, true},
                 {"released", [](QWidget& w) { static_cast<QPushButton&>(w).setDown(false); }, true},
                 {"other text", [](QWidget& w) { static_cast<QPushButton&>(w).setText("Hide"); }, true},
                 {"disabled", [](QWidget& w) { w.setEnabled(false); }, true},
             });
}

TEST_F(KeptPicturesTest, LineEditsShowWhatAFreshLineEditShowsAndDrawInPlaceWhileFocused)
{
  auto controls = shownPair<QLineEdit>();
  const QString wide = QStringLiteral("a text far wider than the field can show at once, scrolled");
  runChanges(*controls.first, *controls.second,
             {
                 {"empty", [](QWidget&) {}, true},
                 {"a placeholder", [](QWidget& w) { static_cast<QLineEdit&>(w).setPlaceholderText("points"); }, true},
                 {"a value", [](QWidget& w) { static_cast<QLineEdit&>(w).setText("12.5 mm"); }, true},
                 {"text wider than the field, cursor at its end",
                  [&](QWidget& w) { static_cast<QLineEdit&>(w).setText(wide); }, true},
                 {"the cursor at its start", [](QWidget& w) { static_cast<QLineEdit&>(w).setCursorPosition(0); }, true},
                 {"selected, drawn in place", [](QWidget& w) { static_cast<QLineEdit&>(w).selectAll(); }, false},
                 {"deselected", [](QWidget& w) { static_cast<QLineEdit&>(w).deselect(); }, true},
                 {"read only", [](QWidget& w) { static_cast<QLineEdit&>(w).setReadOnly(true); }, true},
                 {"disabled", [](QWidget& w) { w.setEnabled(false); }, true},
             });

  // With the focus it blinks its cursor: drawn in place.
  QLineEdit& kept = *controls.first;
  kept.setEnabled(true);
  window_->activateWindow();
  kept.setFocus();
  drawSeveralTimes();
  ASSERT_TRUE(kept.hasFocus());
  EXPECT_FALSE(drawsFromPicture(kept));
}

TEST_F(KeptPicturesTest, OnlyPlainControlsKeepPictures)
{
  // A class of its own may draw from more than the plain one's settings.
  struct OwnLabel : QLabel {
    using QLabel::QLabel;
  };
  auto* own = new OwnLabel("Own", window_.get());
  auto* plain = new QLabel("Plain", window_.get());
  own->setGeometry(10, 10, 100, 30);
  plain->setGeometry(120, 10, 100, 30);
  keepPicturesOfPlainControls(*window_);
  keepPicturesOfPlainControls(*window_);  // twice keeps one picture
  window_->show();
  drawSeveralTimes();
  EXPECT_EQ(drawsFromPicture(*plain), plain->devicePixelRatio() == std::floor(plain->devicePixelRatio()));
  EXPECT_FALSE(drawsFromPicture(*own));
  EXPECT_EQ(plain->children().size(), 1);
}

}  // namespace
}  // namespace pellmark::testing
