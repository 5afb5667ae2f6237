#include "platform/runtime/QtRunLoopDriver.h"

#include "platform/runtime/RunLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cmath>

namespace platform {
namespace {

// Watches presses and releases as they reach a window, which sees each
// physical press once (widgets may see it again while it propagates).
class MouseWatcher : public QObject {
public:
  MouseWatcher(RunLoop& loop, QObject* parent) : QObject(parent), loop_(loop) {}

  bool eventFilter(QObject* receiver, QEvent* event) override
  {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
      if (receiver->isWindowType())
        loop_.setMouseButtonDown(true);
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::TabletRelease:
      if (receiver->isWindowType())
        loop_.setMouseButtonDown(false);
      break;
    case QEvent::ApplicationDeactivate:
      // A release we never saw must not hold the queues for good.
      loop_.setMouseButtonDown(false);
      break;
    default:
      break;
    }
    return false;
  }

private:
  RunLoop& loop_;
};

}  // namespace

struct QtRunLoopDriver::Hooks {
  QPointer<QObject> context;  // a child of the application, gone with it
  QPointer<QTimer> timer;
};

QtRunLoopDriver::QtRunLoopDriver(RunLoop& loop) : loop_(loop), hooks_(std::make_unique<Hooks>()) {}

QtRunLoopDriver::~QtRunLoopDriver()
{
  delete hooks_->context.data();
}

bool QtRunLoopDriver::applicationExists()
{
  return QCoreApplication::instance() != nullptr;
}

bool QtRunLoopDriver::attach()
{
  QCoreApplication* app = QCoreApplication::instance();
  if (!app)
    return false;
  if (hooks_->context && hooks_->context->parent() == app)
    return true;

  delete hooks_->context.data();
  auto* context = new QObject(app);
  hooks_->context = context;
  wakePending_ = false;  // a new application's loop was never woken

  auto* timer = new QTimer(context);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, context, [this] { timerFired(); });
  hooks_->timer = timer;

  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context, [this] { aboutToBlock(); });

  app->installEventFilter(new MouseWatcher(loop_, context));
  return true;
}

void QtRunLoopDriver::armTimer(double seconds)
{
  if (!hooks_->timer)
    return;
  // Rounded up so that the timer never fires before its perform is due.
  double milliseconds = std::ceil(seconds * 1000.0);
  int interval = milliseconds >= double(INT_MAX) ? INT_MAX : int(std::max(0.0, milliseconds));
  hooks_->timer->start(std::chrono::milliseconds(interval));
}

void QtRunLoopDriver::stopTimer()
{
  if (hooks_->timer)
    hooks_->timer->stop();
}

void QtRunLoopDriver::wake()
{
  // Waking writes to the dispatcher's wake-up descriptor, a system call; a
  // layout marking many views, or a burst of events, needs one.
  if (wakePending_)
    return;
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread())) {
      dispatcher->wakeUp();
      wakePending_ = true;
    }
  }
}

void QtRunLoopDriver::aboutToBlock()
{
  // Whatever woke the loop is seen by the wait that follows; what asks for
  // a wake from here on (the drain below, a modal loop inside it) wakes
  // that wait or the next.
  wakePending_ = false;
  // A modal loop opened by an observer blocks inside our own drain.
  if (draining_)
    return;
  draining_ = true;
  bool worked = loop_.drainOnce();
  draining_ = false;
  // Once more round the loop: what the work scheduled gets its turn before
  // the dispatcher sleeps.
  if (worked || loop_.hasPostableIdleWork())
    wake();
}

void QtRunLoopDriver::timerFired()
{
  loop_.fireDueTimers();
  loop_.timersChanged();
}

}  // namespace platform
