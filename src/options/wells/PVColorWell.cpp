#include "options/wells/PVColorWell.h"

#include "graphics/paint/PVColor.h"
#include "platform/gui/controls/InterfaceLoader.h"

#include <QHelpEvent>
#include <QToolTip>

#include <cstdio>

namespace {

const bool registeredChipWell = [] {
  platform::gui::InterfaceLoader::registerWidgetClass("PVColorWell", [](QWidget* parent) -> QWidget* {
    auto* well = new PVColorWell(platform::Rect(), parent);
    well->awakeFromNib();
    return well;
  });
  return true;
}();

// The formats print whole numbers only, so the locale's decimal mark never
// shows: the text reads the same on every desktop.
template <class... Args>
std::string formatted(const char* format, Args... args)
{
  char text[256];
  const int n = std::snprintf(text, sizeof text, format, args...);
  return n < 0 ? std::string() : std::string(text, std::min<std::size_t>(std::size_t(n), sizeof text - 1));
}

long times255(double component)
{
  return static_cast<long>(component * 255);
}

}  // namespace

void PVColorWell::awakeFromNib()
{
  (void)registeredChipWell;
  PVSetableBorderColorWell::awakeFromNib();
  toolTipRect_ = bounds();
}

void PVColorWell::enableToolTip()
{
  const platform::Rect b = bounds();
  toolTipRect_ = platform::Rect(b.minX() + 2, b.minY() + 2, b.width() - 4, b.height() - 4);
}

std::optional<std::string> PVColorWell::stringForToolTip(platform::Point) const
{
  const std::optional<platform::Color> shown = color();
  if (!isEnabled() || !shown)
    return std::nullopt;
  const std::shared_ptr<PVColor> chip = pvColor();
  const long refs = chip ? static_cast<long>(chip->numRefs()) : 0;
  const platform::Color& c = *shown;
  const double alpha = c.alphaComponent() * 100;
  switch (c.numberOfComponents()) {
  case 2:
    return formatted("B: %3.0f %%\n\nA: %3.0f %%\nNumRefs: %ld", c.component(0) * 100, alpha, refs);
  case 4:
    return formatted("R: %ld\nG: %ld\nB: %ld\n\nA: %3.0f %%\nNumRefs: %ld", times255(c.component(0)),
                     times255(c.component(1)), times255(c.component(2)), alpha, refs);
  case 5:
    return formatted("C: %3.0f %%\nM: %3.0f %%\nY: %3.0f %%\nK: %3.0f %%\n\nA: %3.0f %%\nNumRefs: %ld",
                     c.component(0) * 100, c.component(1) * 100, c.component(2) * 100, c.component(3) * 100,
                     alpha, refs);
  default:
    return std::nullopt;
  }
}

void PVColorWell::setColor(const platform::Color& color)
{
  if (!wellColorSpace_) {
    PVSetableBorderColorWell::setColor(color);
    return;
  }
  if (const std::optional<platform::Color> converted = color.colorUsingColorSpace(wellColorSpace_))
    PVSetableBorderColorWell::setColor(*converted);
}

bool PVColorWell::event(QEvent* event)
{
  if (event->type() != QEvent::ToolTip || !toolTipRect_)
    return PVSetableBorderColorWell::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  // Qt's position runs down from the top; the well's y runs up.
  const platform::Point p{double(help->pos().x()), bounds().height() - help->pos().y()};
  const std::optional<std::string> text = platform::pointInRect(p, *toolTipRect_) ? stringForToolTip(p) : std::nullopt;
  if (text)
    QToolTip::showText(help->globalPos(), QString::fromStdString(*text), this);
  else
    QToolTip::hideText();
  return true;
}
