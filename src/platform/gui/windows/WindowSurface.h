#pragma once
// The QWidget that stands for a Window on screen: a top-level for ordinary
// windows, a child widget for overlays. It hands what Qt tells it (paint,
// resize, move, activation, and the input events of its native window) to
// its Window.

#include <QRect>
#include <QWidget>

#include <vector>

namespace platform::gui {

class Window;

class WindowSurface final : public QWidget {
public:
  WindowSurface(Window& owner, QWidget* parent, Qt::WindowFlags flags);
  ~WindowSurface() override;

  Window* owner() const { return owner_; }
  // The window is going; nothing more is handed to it.
  void detach() { owner_ = nullptr; }
  // Input arrives through the native window, which exists once the widget
  // is created; called again after Qt recreates it.
  void watchNativeWindow();
  // What a floating panel placed where free must not cover: the frames of
  // the other floating windows, every title bar and the menu bars of the
  // document windows; the document windows' frames into `documents` when
  // given. Defined in Window.cpp with
  // Window::placeWhereFree, whose search rules it shares.
  static std::vector<QRect> keptClearAround(const Window& window, std::vector<QRect>* documents);

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  Window* owner_;
  QObject* watched_ = nullptr;
};

}  // namespace platform::gui
