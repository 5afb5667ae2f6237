/*
 * Runs the one shared colour panel: a row of page buttons, a swatch, the chosen page and an
 * optional opacity slider, all showing color_. A change made on a slider page or the opacity
 * slider goes through userChangedColor, and one made by program through setColor; both end in
 * showColor, which refreshes the controls and passes the colour to the active wells. A well that
 * becomes active sends its own colour the other way. Pages, built in or added, are entries in
 * pages_, and setMode picks one and lays the window out around it. build must run before anything
 * else uses the panel.
 */
#include "platform/gui/panels/ColorPanel.h"

#include "platform/color/ColorSpace.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/transfer/ColorDrag.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace platform::gui {
namespace {

ColorPanel* sharedColorPanel = nullptr;

// Wells reach the panel through their own small interface.
const bool kColorWellsFindThePanel = [] {
  // The lambda puts off shared() until the source is called, so registering it does not itself
  // create the panel.
  ColorWell::setPanelSource([]() -> ColorWellPanel& { return ColorPanel::shared(); });
  return true;
}();

constexpr int kPanelWidth = 260;
constexpr int kMargin = 8;
constexpr int kButtonRowHeight = 26;
constexpr int kPageButtonWidth = 44;
constexpr int kPageButtonGap = 3;
constexpr int kSwatchHeight = 24;
constexpr int kRowHeight = 28;
// Where the chosen page starts, below the page buttons and the swatch.
constexpr int kPagesTop = kMargin + kButtonRowHeight + 6 + kSwatchHeight + 8;
// Sliders count in thousandths of the component's range: 0.25 stands at 250.
constexpr int kSliderSteps = 1000;

// The panel's background, with its parts laid out from the top.
class ColorPanelBackground : public View {
public:
  using View::View;
  bool isFlipped() const override { return true; }
  void drawRect(const Rect& dirtyRect) override
  {
    if (GraphicsContext* context = GraphicsContext::current()) {
      context->setFillColor(Color::calibratedWhite(0.94));
      context->fillRect(dirtyRect);
    }
  }
};

struct ComponentRow {
  const char* label;
  int fieldMaximum;  // what the field shows for 1
};

}  // namespace

ColorPanelPage::~ColorPanelPage() = default;

// One of the panel's own pages: a slider and a field per component.
class ColorPanel::SliderPage : public QWidget {
public:
  // The slider and the field of a row drive each other. Labels, sliders and fields are children of
  // the page, so Qt deletes them with it, and the three vectors share one index per component.
  SliderPage(ColorPanel& panel, int mode, std::vector<ComponentRow> rows) : panel_(panel), mode_(mode)
  {
    int y = 0;
    for (const ComponentRow& row : rows) {
      auto* label = new QLabel(QString::fromUtf8(row.label), this);
      label->setGeometry(0, y + 4, 20, 20);
      auto* slider = new QSlider(Qt::Horizontal, this);
      slider->setRange(0, kSliderSteps);
      slider->setGeometry(22, y, 160, kRowHeight - 4);
      auto* field = new QSpinBox(this);
      field->setRange(0, row.fieldMaximum);
      field->setGeometry(188, y, 56, kRowHeight - 4);
      QObject::connect(slider, &QSlider::valueChanged, this, [this, field, max = row.fieldMaximum](int v) {
        // Only the other control is silenced, so one change reports once. It also stops rounding
        // from feeding back: slider 500 on a 0 to 255 field shows 128, and 128 sent back would
        // move the slider to 502.
        const QSignalBlocker block(field);
        field->setValue(static_cast<int>(std::lround(double(v) / kSliderSteps * max)));
        userChanged();
      });
      QObject::connect(field, &QSpinBox::valueChanged, this, [this, slider, max = row.fieldMaximum](int v) {
        const QSignalBlocker block(slider);
        slider->setValue(static_cast<int>(std::lround(double(v) / max * kSliderSteps)));
        userChanged();
      });
      sliders_.push_back(slider);
      fields_.push_back(field);
      maxima_.push_back(row.fieldMaximum);
      y += kRowHeight;
    }
    resize(kPanelWidth - 2 * kMargin, y);
  }

  int mode() const { return mode_; }
  QSlider* slider(int index) const
  {
    // An index outside the page's components gives null.
    return index >= 0 && index < static_cast<int>(sliders_.size()) ? sliders_[std::size_t(index)] : nullptr;
  }
  void setTracking(bool tracking)
  {
    for (QSlider* s : sliders_)
      s->setTracking(tracking);
  }

  // Shows `color` in this page's terms; a colour that cannot be converted
  // leaves the controls as they were.
  void show(const Color& color)
  {
    std::vector<double> values;
    switch (mode_) {
    case kGrayModeColorPanel:
      if (auto c = color.colorUsingColorSpace(ColorSpace::calibratedWhite()))
        values = {c->component(0)};
      break;
    case kRGBModeColorPanel:
      if (auto c = color.colorUsingColorSpace(ColorSpace::calibratedRGB()))
        values = {c->component(0), c->component(1), c->component(2)};
      break;
    case kCMYKModeColorPanel:
      if (auto c = color.colorUsingColorSpace(ColorSpace::deviceCMYK()))
        values = {c->component(0), c->component(1), c->component(2), c->component(3)};
      break;
    case kHSBModeColorPanel:
      values = {color.hueComponent(), color.saturationComponent(), color.brightnessComponent()};
      break;
    }
    // No values means the conversion failed, and the loop then touches nothing.
    for (std::size_t i = 0; i < values.size() && i < sliders_.size(); ++i)
      setValue(i, values[i]);
  }

  Color colorWithAlpha(double alpha) const
  {
    // The sliders are read rather than the fields because their steps are finer; a change typed in
    // a field has already been copied to its slider.
    auto v = [this](std::size_t i) { return double(sliders_[i]->value()) / kSliderSteps; };
    switch (mode_) {
    case kGrayModeColorPanel:
      return Color::calibratedWhite(v(0), alpha);
    case kCMYKModeColorPanel:
      return Color::deviceCMYK(v(0), v(1), v(2), v(3), alpha);
    case kHSBModeColorPanel:
      return Color::calibratedHSB(v(0), v(1), v(2), alpha);
    default:
      return Color::calibratedRGB(v(0), v(1), v(2), alpha);
    }
  }

private:
  void setValue(std::size_t i, double value)
  {
    // Both controls are silenced because this shows a colour that is already set; their signals
    // would report it as a new choice by the user, rounded to slider steps.
    const QSignalBlocker blockSlider(sliders_[i]);
    const QSignalBlocker blockField(fields_[i]);
    // A converted component can lie outside 0 to 1. Only the controls are limited: 1.2 shows as
    // full, while the panel's colour keeps its value.
    const double clamped = std::clamp(value, 0.0, 1.0);
    sliders_[i]->setValue(static_cast<int>(std::lround(clamped * kSliderSteps)));
    fields_[i]->setValue(static_cast<int>(std::lround(clamped * maxima_[i])));
  }

  // The page has no opacity of its own, so the current one is carried over. Passing itself tells
  // showColor to leave these sliders alone.
  void userChanged() { panel_.userChangedColor(colorWithAlpha(panel_.color_.alphaComponent()), this); }

  ColorPanel& panel_;
  int mode_;
  std::vector<QSlider*> sliders_;
  std::vector<QSpinBox*> fields_;
  std::vector<int> maxima_;
};

// The current colour, which drags out as a colour.
class ColorPanel::Swatch : public View {
public:
  Swatch(ColorPanel& panel, const Rect& frame) : View(frame), panel_(panel) {}
  bool isFlipped() const override { return true; }
  bool acceptsFirstMouse(const Event*) override { return true; }

  void drawRect(const Rect&) override
  {
    GraphicsContext* context = GraphicsContext::current();
    if (!context)
      return;
    const Rect r = bounds();
    const Color& color = panel_.color();
    context->saveGraphicsState();
    // A translucent colour is drawn over a white right half and a black left half, so that its
    // opacity can be seen.
    if (color.alphaComponent() < 1) {
      context->setFillColor(Color::white());
      context->fillRect(r);
      context->setFillColor(Color::black());
      context->fillRect(Rect(r.minX(), r.minY(), r.width() / 2, r.height()));
    }
    context->setFillColor(color);
    context->fillRect(r);
    context->setFillColor(Color::calibratedWhite(0.5));
    context->frameRect(r, 1);
    context->restoreGraphicsState();
  }

  void mouseDown(Event& e) override
  {
    downPoint_ = e.location;
    dragged_ = false;
  }
  void mouseDragged(Event& e) override
  {
    // Moving far enough along either axis starts the drag; dragged_ then allows no second one
    // until the next mouse down.
    if (dragged_ || (std::abs(e.location.x - downPoint_.x) < ColorWell::kDragThreshold &&
                     std::abs(e.location.y - downPoint_.y) < ColorWell::kDragThreshold))
      return;
    dragged_ = true;
    panel_.dragColor(panel_.color(), e, *this);
  }

private:
  ColorPanel& panel_;
  Point downPoint_;
  bool dragged_ = false;
};

ColorPanel& ColorPanel::shared()
{
  // Made once and kept for the life of the process, as the wells and
  // palettes expect.
  if (!sharedColorPanel) {
    sharedColorPanel = new ColorPanel();
    // The pointer is set before build runs, so a call to shared() made during the build finds this
    // panel instead of starting another.
    sharedColorPanel->build();
  }
  return *sharedColorPanel;
}

bool ColorPanel::exists()
{
  return sharedColorPanel != nullptr;
}

ColorPanel::ColorPanel() = default;
ColorPanel::~ColorPanel() = default;

void ColorPanel::build()
{
  (void)kColorWellsFindThePanel;
  // The height of 240 is provisional: setMode at the end of build calls layOut, which sizes the
  // window to its page.
  window_ = std::make_unique<Window>(Rect(0, 0, kPanelWidth, 240), WindowKind::UtilityPanel);
  window_->setTitle("Colors");
  window_->setBecomesKeyOnlyIfNeeded(true);
  auto* background = new ColorPanelBackground(Rect(0, 0, kPanelWidth, 240));
  window_->setContentView(background);

  buttonRow_ = new QWidget(background);
  buttonRow_->setGeometry(kMargin, kMargin, kPanelWidth - 2 * kMargin, kButtonRowHeight);
  swatch_ = new Swatch(*this, Rect(kMargin, kMargin + kButtonRowHeight + 6, kPanelWidth - 2 * kMargin, kSwatchHeight));
  background->addSubview(swatch_);
  pageHolder_ = new ColorPanelBackground(Rect(kMargin, kPagesTop, kPanelWidth - 2 * kMargin, 0));
  background->addSubview(pageHolder_);

  opacityRow_ = new QWidget(background);
  auto* opacityLabel = new QLabel(QStringLiteral("Opacity"), opacityRow_);
  opacityLabel->setGeometry(0, 4, 50, 20);
  opacitySlider_ = new QSlider(Qt::Horizontal, opacityRow_);
  opacitySlider_->setRange(0, kSliderSteps);
  // Set before the signal is connected, so that this first value does not run opacityChanged on a
  // half-built panel.
  opacitySlider_->setValue(kSliderSteps);
  opacitySlider_->setGeometry(54, 0, kPanelWidth - 2 * kMargin - 54, kRowHeight - 4);
  QObject::connect(opacitySlider_, &QSlider::valueChanged, opacitySlider_, [this](int) { opacityChanged(); });
  opacityRow_->hide();

  const std::pair<int, std::vector<ComponentRow>> own[] = {
      {kGrayModeColorPanel, {{"W", 100}}},
      {kRGBModeColorPanel, {{"R", 255}, {"G", 255}, {"B", 255}}},
      {kCMYKModeColorPanel, {{"C", 100}, {"M", 100}, {"Y", 100}, {"K", 100}}},
      {kHSBModeColorPanel, {{"H", 360}, {"S", 100}, {"B", 100}}},
  };
  // Indexed by mode below, so the four mode constants must run from 0 to 3 in this order.
  const char* const titles[] = {"Grey", "RGB", "CMYK", "HSB"};
  for (const auto& [mode, rows] : own) {
    ownPages_.push_back(std::make_unique<SliderPage>(*this, mode, rows));
    auto entry = std::make_unique<PageEntry>();
    entry->mode = mode;
    entry->own = ownPages_.back().get();
    entry->view = entry->own;
    // Built-in pages have their view from the start and no program, so setMode never asks them for
    // one.
    entry->viewRequested = true;
    holdPageView(*entry->own);
    auto* button = new QToolButton(buttonRow_);
    button->setText(QString::fromUtf8(titles[mode]));
    button->setToolTip(QString::fromUtf8(titles[mode]));
    entry->button = button;
    pages_.push_back(std::move(entry));
  }
  for (std::size_t i = 0; i < pages_.size(); ++i)
    addButton(*pages_[i], {}, {});
  window_->setFrameAutosaveName("ColorPanel");
  showColor(color_, nullptr);
  setMode(kRGBModeColorPanel);
}

// Places a page's button at the end of the row and makes it choose the page.
void ColorPanel::addButton(PageEntry& entry, const QImage& image, const std::string& toolTip)
{
  // Built-in pages arrive with a text button already made; added pages get one here with their
  // image.
  if (!entry.button) {
    auto* button = new QToolButton(buttonRow_);
    if (!image.isNull())
      button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setToolTip(QString::fromStdString(toolTip));
    entry.button = button;
  }
  entry.button->setCheckable(true);
  // Qt keeps auto-exclusive buttons of one parent to a single checked one, which is why every page
  // button sits in buttonRow_.
  entry.button->setAutoExclusive(true);
  // Its place follows from the pages before it, whether or not the panel
  // was ever shown, and however often a page is added.
  int x = 0;
  // With two pages before it, a button starts at 2 * (44 + 3) = 94.
  for (const auto& other : pages_) {
    if (other.get() == &entry)
      break;
    if (other->button)
      x += kPageButtonWidth + kPageButtonGap;
  }
  entry.button->setGeometry(x, 0, kPageButtonWidth, kButtonRowHeight);
  entry.button->show();
  const int mode = entry.mode;
  QObject::connect(entry.button.data(), &QAbstractButton::clicked, entry.button.data(), [this, mode] { setMode(mode); });
}

void ColorPanel::holdPageView(QWidget& view)
{
  // A View has to enter the holder through addSubview, while a plain widget is simply given a new
  // parent. Either way it stays hidden until setMode shows it.
  if (auto* pageView = dynamic_cast<View*>(&view)) {
    pageHolder_->addSubview(pageView);
    pageView->setFrameOrigin({0, 0});
  } else {
    view.setParent(pageHolder_);
    view.move(0, 0);
  }
  view.hide();
}

void ColorPanel::layOut()
{
  QWidget* page = currentPage_.data();
  const int pageHeight = page ? page->height() : 0;
  // A page may widen the panel but not narrow it: the least page width is 244, and a page 300 wide
  // makes the content 316 wide.
  const int pageWidth = page ? std::max(page->width(), kPanelWidth - 2 * kMargin) : kPanelWidth - 2 * kMargin;
  pageHolder_->setFrame(Rect(kMargin, kPagesTop, pageWidth, pageHeight));
  // The pages start at 72, so the RGB page with three rows of 28 gives 72 + 84 + 8 = 164. The
  // opacity row then begins at 164 and brings the height to 200.
  int height = kPagesTop + pageHeight + kMargin;
  if (showsAlpha_) {
    opacityRow_->setGeometry(kMargin, height, kPanelWidth - 2 * kMargin, kRowHeight);
    opacityRow_->show();
    height += kRowHeight + kMargin;
  } else {
    opacityRow_->hide();
  }
  window_->setContentSize(Size{double(pageWidth + 2 * kMargin), double(height)});
  window_->contentView()->setNeedsDisplay(true);
}

void ColorPanel::orderFront()
{
  window_->orderFront();
}

void ColorPanel::orderOut()
{
  window_->orderOut();
}

bool ColorPanel::isVisible() const
{
  return window_->isVisible();
}

// --- Colour ---------------------------------------------------------------------------

void ColorPanel::setColor(const Color& color)
{
  showColor(color, nullptr);
}

void ColorPanel::userChangedColor(const Color& color, const SliderPage* from)
{
  // Without the opacity control the user chooses opaque colours.
  showColor(showsAlpha_ ? color : color.withAlphaComponent(1), from);
}

// Each change of colour comes through here. The colour is stored first, then shown by the
// controls, and the wells come last, since they may call back into the panel and should find it up
// to date.
void ColorPanel::showColor(const Color& color, const SliderPage* from)
{
  color_ = color;
  // The page being dragged keeps its sliders: a hue is kept while the
  // saturation passes 0.
  for (const auto& page : ownPages_)
    if (page.get() != from)
      page->show(color);
  {
    // Without the block, setting the slider would run opacityChanged and so this method again,
    // with the opacity rounded to thousandths.
    const QSignalBlocker block(opacitySlider_);
    opacitySlider_->setValue(static_cast<int>(std::lround(std::clamp(color.alphaComponent(), 0.0, 1.0) * kSliderSteps)));
  }
  for (const auto& entry : pages_)
    if (entry->program)
      entry->program->setColor(color);
  swatch_->setNeedsDisplay(true);
  // Set while an activated well lends the panel its colour; passing that on would overwrite the
  // colours of other active wells.
  if (takingWellColor_)
    return;
  // A well may deactivate others or itself while it takes the colour.
  const std::vector<QPointer<ColorWell>> wells = activeWells_;
  // The copy holds QPointers, so a well destroyed on the way reads null, and one deactivated on
  // the way fails isActive.
  for (const QPointer<ColorWell>& well : wells)
    if (well && well->isActive())
      well->takeColorFromPanel(color);
}

void ColorPanel::opacityChanged()
{
  // No page is named as the source, so all the slider pages are refreshed.
  userChangedColor(color_.withAlphaComponent(double(opacitySlider_->value()) / kSliderSteps), nullptr);
}

void ColorPanel::setShowsAlpha(bool shows)
{
  if (showsAlpha_ == shows)
    return;
  // Hiding the control leaves color_ as it is; the next change through userChangedColor makes it
  // opaque.
  showsAlpha_ = shows;
  layOut();
  for (const auto& entry : pages_)
    if (entry->program)
      entry->program->alphaControlAddedOrRemoved();
}

void ColorPanel::setContinuous(bool continuous)
{
  continuous_ = continuous;
  // A slider without tracking reports its value only on release. The number fields are not
  // affected.
  for (const auto& page : ownPages_)
    page->setTracking(continuous);
  opacitySlider_->setTracking(continuous);
}

// --- Pages --------------------------------------------------------------------------------

ColorPanel::PageEntry* ColorPanel::entryForMode(int mode) const
{
  // The first match in page order wins, and the built-in pages come first. An added page can
  // answer for several modes.
  for (const auto& entry : pages_)
    if (entry->mode == mode || (entry->program && entry->program->supportsMode(mode)))
      return entry.get();
  return nullptr;
}

// An unknown mode, or a page that has no view to show, leaves the current page in place.
void ColorPanel::setMode(int mode)
{
  PageEntry* entry = entryForMode(mode);
  if (!entry)
    return;
  if (entry->program) {
    // The argument is true only for the first request, so a page can tell when it has to build its
    // view. A different view returned later replaces the old one, which is hidden.
    QWidget* view = entry->program->provideNewView(!entry->viewRequested);
    entry->viewRequested = true;
    if (view && view != entry->view) {
      if (entry->view)
        entry->view->hide();
      entry->view = view;
      holdPageView(*view);
    }
    // The colour follows the request for the view, so that controls created there can take it.
    entry->program->setColor(color_);
  }
  if (!entry->view)
    return;
  // The entry's own mode is kept, which may differ from the one asked for when the page supports
  // several.
  mode_ = entry->mode;
  if (currentPage_ && currentPage_ != entry->view)
    currentPage_->hide();
  currentPage_ = entry->view;
  currentPage_->show();
  if (entry->button)
    entry->button->setChecked(true);
  layOut();
}

void ColorPanel::addPage(std::unique_ptr<ColorPanelPage> page)
{
  if (!page)
    return;
  auto entry = std::make_unique<PageEntry>();
  // The page is asked for its mode, image and tool tip here, but its view waits until setMode
  // first chooses it.
  entry->mode = page->currentMode();
  const QImage image = page->provideNewButtonImage();
  const std::string toolTip = page->buttonToolTip();
  entry->program = std::move(page);
  // The entry lives on the heap, so this reference stays valid when its unique_ptr moves into the
  // vector.
  PageEntry& added = *entry;
  pages_.push_back(std::move(entry));
  addButton(added, image, toolTip);
  added.program->setColor(color_);
}

ColorPanelPage* ColorPanel::pageForMode(int mode) const
{
  PageEntry* entry = entryForMode(mode);
  // A built-in page has no program, so its mode gives null just as an unknown one does.
  return entry ? entry->program.get() : nullptr;
}

QAbstractButton* ColorPanel::buttonForMode(int mode) const
{
  PageEntry* entry = entryForMode(mode);
  return entry ? entry->button.data() : nullptr;
}

QSlider* ColorPanel::slider(int mode, int index) const
{
  for (const auto& page : ownPages_)
    if (page->mode() == mode)
      return page->slider(index);
  return nullptr;
}

QSlider* ColorPanel::opacitySlider() const
{
  return opacitySlider_;
}

View* ColorPanel::swatch() const
{
  return swatch_;
}

// --- Dragging ---------------------------------------------------------------------------------

DragOperation ColorPanel::dragColor(const Color& color, const Event& event, View& view)
{
  return ColorDrag::dragColor(color, event, view, this);
}

DragOperation ColorPanel::draggingSourceOperationMaskForLocal(bool)
{
  // A colour is copied whether it is dropped inside this program or outside.
  return kDragOperationCopy;
}

// --- Wells --------------------------------------------------------------------------------------

void ColorPanel::colorWellActivated(ColorWell& well, bool exclusive)
{
  if (exclusive) {
    // Iterates over a copy, because a well being deactivated may call colorWellDeactivated, which
    // erases from activeWells_.
    const std::vector<QPointer<ColorWell>> others = activeWells_;
    for (const QPointer<ColorWell>& other : others)
      if (other && other.data() != &well)
        other->deactivate();
  }
  // Removing the well before appending it keeps it in the list once, however often it is
  // activated, and clears out destroyed wells.
  std::erase_if(activeWells_, [&](const QPointer<ColorWell>& w) { return !w || w.data() == &well; });
  activeWells_.emplace_back(&well);
  // A well without a colour leaves the panel's colour unchanged, but the panel still comes to the
  // front.
  if (const std::optional<Color> color = well.color()) {
    takingWellColor_ = true;
    showColor(*color, nullptr);
    takingWellColor_ = false;
  }
  orderFront();
}

void ColorPanel::colorWellDeactivated(ColorWell& well)
{
  // Only the list changes: the panel keeps its colour and stays open.
  std::erase_if(activeWells_, [&](const QPointer<ColorWell>& w) { return !w || w.data() == &well; });
}

std::vector<ColorWell*> ColorPanel::activeWells() const
{
  // Destroyed wells are left out, so the pointers are valid on return, but nothing keeps them so
  // afterwards.
  std::vector<ColorWell*> wells;
  for (const QPointer<ColorWell>& well : activeWells_)
    if (well)
      wells.push_back(well.data());
  return wells;
}

}  // namespace platform::gui
