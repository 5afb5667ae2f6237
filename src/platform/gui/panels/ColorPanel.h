#pragma once
// The shared colour panel: one utility panel for the whole program (its
// frame saved as "ColorPanel"), whose pages choose a colour: grey, RGB, CMYK
// and HSB sliders with fields, and pages the program registers, chosen
// from a row of page buttons. Grey gives calibrated white, RGB and HSB
// calibrated RGB, CMYK device CMYK. Below the pages an opacity slider
// (once shown) and a swatch of the colour that drags out as a colour.
//
// Active colour wells follow the panel: while continuous (the start) they
// get every change as a slider moves, otherwise one change at its release.
// Every page hears every colour change, also those it caused.

#include "platform/color/Color.h"
#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/transfer/DraggingSource.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QSlider;
class QWidget;

namespace platform::gui {

class Event;
class View;
class Window;

// The panel's own modes; a page the program registers brings its own.
inline constexpr int kGrayModeColorPanel = 0;
inline constexpr int kRGBModeColorPanel = 1;
inline constexpr int kCMYKModeColorPanel = 2;
inline constexpr int kHSBModeColorPanel = 3;
// The modes the panel has, as bits (1 << mode).
inline constexpr unsigned kColorPanelModeMask =
    (1u << kGrayModeColorPanel) | (1u << kRGBModeColorPanel) | (1u << kCMYKModeColorPanel) | (1u << kHSBModeColorPanel);
inline constexpr unsigned kHSBModeColorPanelMask = 1u << kHSBModeColorPanel;

// A page of the program's own.
class ColorPanelPage {
public:
  virtual ~ColorPanelPage();
  virtual int currentMode() const = 0;
  virtual bool supportsMode(int mode) const { return mode == currentMode(); }
  virtual QImage provideNewButtonImage() = 0;
  virtual std::string buttonToolTip() = 0;
  // The page's view; asked for each time the page is shown (the first time
  // with `initialRequest`). The panel takes the view into its window.
  virtual QWidget* provideNewView(bool initialRequest) = 0;
  // The panel's colour changed.
  virtual void setColor(const Color& color) = 0;
  virtual void alphaControlAddedOrRemoved() {}
};

class ColorPanel : public ColorWellPanel, public DraggingSource {
public:
  static ColorPanel& shared();
  static bool exists();
  ~ColorPanel() override;

  Window& window() const { return *window_; }
  void orderFront();
  void orderOut();
  bool isVisible() const;

  // --- Colour ---------------------------------------------------------------------
  const Color& color() const { return color_; }
  // Every page shows the colour; active wells take it.
  void setColor(const Color& color);

  void setShowsAlpha(bool shows);
  bool showsAlpha() const { return showsAlpha_; }
  // Whether active wells hear every change while a slider moves.
  void setContinuous(bool continuous);
  bool isContinuous() const { return continuous_; }

  // --- Pages ------------------------------------------------------------------------
  // Shows the page of `mode`; an unknown mode is ignored.
  void setMode(int mode);
  int mode() const { return mode_; }
  // The modes of the panel's own pages, as bits.
  unsigned modeMask() const { return kColorPanelModeMask; }
  // The panel keeps the page; its button joins the row.
  void addPage(std::unique_ptr<ColorPanelPage> page);
  ColorPanelPage* pageForMode(int mode) const;
  QAbstractButton* buttonForMode(int mode) const;

  // --- Dragging ---------------------------------------------------------------------
  // A colour drag from `view` with a swatch image of 12 × 12.
  DragOperation dragColor(const Color& color, const Event& event, View& view);
  DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;

  // --- Wells ---------------------------------------------------------------------------
  void colorWellActivated(ColorWell& well, bool exclusive) override;
  void colorWellDeactivated(ColorWell& well) override;
  std::vector<ColorWell*> activeWells() const;

  // For tests: the sliders of a page of the panel's own (red, green, blue;
  // cyan ... black; hue, saturation, brightness; grey), and the opacity.
  QSlider* slider(int mode, int index) const;
  QSlider* opacitySlider() const;
  View* swatch() const;

private:
  class SliderPage;
  class Swatch;
  struct PageEntry {
    int mode;
    QPointer<QAbstractButton> button;
    QPointer<QWidget> view;
    SliderPage* own = nullptr;                 // one of the panel's pages
    std::unique_ptr<ColorPanelPage> program;   // one the program registered
    bool viewRequested = false;
  };

  ColorPanel();
  void build();
  void addButton(PageEntry& entry, const QImage& image, const std::string& toolTip);
  void layOut();
  PageEntry* entryForMode(int mode) const;
  // A page's sliders moved: the colour is the user's.
  void userChangedColor(const Color& color, const SliderPage* from);
  // Puts a page's view into the page area, hidden until chosen.
  void holdPageView(QWidget& view);
  void showColor(const Color& color, const SliderPage* from);
  void opacityChanged();

  std::unique_ptr<Window> window_;
  // The pages' area: a view, so that pages made of views get their events.
  View* pageHolder_ = nullptr;
  QPointer<QWidget> currentPage_;
  QWidget* buttonRow_ = nullptr;
  QWidget* opacityRow_ = nullptr;
  QSlider* opacitySlider_ = nullptr;
  Swatch* swatch_ = nullptr;
  std::vector<std::unique_ptr<PageEntry>> pages_;
  std::vector<std::unique_ptr<SliderPage>> ownPages_;
  Color color_ = Color::calibratedWhite(1);
  int mode_ = kRGBModeColorPanel;
  bool showsAlpha_ = false;
  bool continuous_ = true;
  std::vector<QPointer<ColorWell>> activeWells_;
  // Set while the panel takes an activated well's colour: the wells are
  // not told of it.
  bool takingWellColor_ = false;
};

}  // namespace platform::gui
