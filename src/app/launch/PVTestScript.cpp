#include "app/launch/PVTestScript.h"

#include "app/launch/PVApplicationDelegate.h"
#include "app/launch/PVLayoutReport.h"
#include "app/launch/PVRepaintCheck.h"
#include "app/launch/PVWindowReport.h"
#include "platform/gui/windows/Window.h"

#include "platform/gui/windows/Application.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/documents/DocumentController.h"
#include "platform/gui/menus/Menu.h"
#include "platform/gui/menus/MenuItem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace {

using Command = PVTestScript::Command;

// How often a waiting script looks again whether its last line has settled.
constexpr std::chrono::milliseconds kSettleInterval{10};
// How long no pointer or key event must come before the events a driver
// sent from outside count as handled.
constexpr std::chrono::milliseconds kQuietInput{500};
// A watched window: how long it may take to come up, and to settle on the
// screen before it is reported as it is (generous: only a window that never
// comes or never settles takes them, however loaded the machine), how long
// a window closed from outside may take to go once the driver's events are
// in, and how long the driver may take.
constexpr std::chrono::milliseconds kWatchAppears{30000};
constexpr std::chrono::milliseconds kWatchSettles{30000};
constexpr std::chrono::milliseconds kWatchCloses{300};
constexpr std::chrono::milliseconds kWatchDriven{60000};

// Notes when a pointer, wheel or key event reaches the application.
class InputWatch : public QObject {
public:
  explicit InputWatch(std::function<void()> onInput) : onInput_(std::move(onInput)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      onInput_();
      break;
    default:
      break;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> onInput_;
};

std::string trimmed(std::string_view text)
{
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// The first word and the rest of the line, trimmed.
std::pair<std::string, std::string> splitWord(const std::string& text)
{
  const auto blank = text.find_first_of(" \t");
  if (blank == std::string::npos)
    return {text, {}};
  return {text.substr(0, blank), trimmed(std::string_view(text).substr(blank))};
}

std::vector<std::string> menuPath(const std::string& text)
{
  std::vector<std::string> titles;
  std::size_t from = 0;
  while (true) {
    const auto separator = text.find('>', from);
    titles.push_back(trimmed(std::string_view(text).substr(from, separator - from)));
    if (separator == std::string::npos)
      return titles;
    from = separator + 1;
  }
}

bool isAnswer(Command command)
{
  return command == Command::AnswerButton || command == Command::AnswerFile || command == Command::AnswerCancel ||
         command == Command::AnswerLayout;
}

std::string describe(const PVTestScript::Line& line)
{
  return "line " + std::to_string(line.number) + " (" + line.text + ")";
}

// Reads exactly as many positive numbers as asked for.
bool positiveNumbers(const std::string& text, std::initializer_list<double*> values)
{
  std::istringstream in(text);
  for (double* value : values)
    if (!(in >> *value) || !(*value > 0))
      return false;
  std::string rest;
  return !(in >> rest);
}

// Fills in the line's command from its text; an error says what is wrong.
std::string parseCommand(PVTestScript::Line& line)
{
  const auto [word, rest] = splitWord(line.text);
  if (word == "menu") {
    line.command = Command::Menu;
    line.menuPath = menuPath(rest);
    for (const std::string& title : line.menuPath)
      if (title.empty())
        return "a menu path is titles joined by \">\"";
    return {};
  }
  if (word == "answer") {
    const auto [kind, argument] = splitWord(rest);
    line.argument = argument;
    if (kind == "button" && !argument.empty()) {
      line.command = Command::AnswerButton;
      return {};
    }
    if (kind == "file" && !argument.empty()) {
      line.command = Command::AnswerFile;
      // From the folder the program was started in, not the panel's.
      line.argument = std::filesystem::absolute(argument).lexically_normal().string();
      return {};
    }
    if (kind == "cancel" && argument.empty()) {
      line.command = Command::AnswerCancel;
      return {};
    }
    if (kind == "layout" && !argument.empty() && argument.find_first_of(" \t") == std::string::npos) {
      line.command = Command::AnswerLayout;
      return {};
    }
    return "an answer is \"button TITLE\", \"file PATH\", \"cancel\" or \"layout LABEL\"";
  }
  if (word == "documents") {
    line.command = Command::Documents;
    const char* end = rest.data() + rest.size();
    const auto [stop, error] = std::from_chars(rest.data(), end, line.documents);
    if (rest.empty() || error != std::errc() || stop != end)
      return "the number of documents is a whole number";
    return {};
  }
  if (word == "quit" && rest.empty()) {
    line.command = Command::Quit;
    return {};
  }
  if (word == "pause" || word == "limit") {
    line.command = word == "pause" ? Command::Pause : Command::Limit;
    if (!positiveNumbers(rest, {&line.seconds}))
      return "a pause or a limit is a number of seconds";
    return {};
  }
  if (word == "await" && !rest.empty()) {
    line.command = Command::Await;
    line.argument = std::filesystem::absolute(rest).lexically_normal().string();
    return {};
  }
  if (word == "resize") {
    line.command = Command::Resize;
    if (!positiveNumbers(rest, {&line.width, &line.height}))
      return "a size is a width and a height";
    return {};
  }
  if (word == "closed" && rest.empty()) {
    line.command = Command::Closed;
    return {};
  }
  if (word == "menus" && rest.empty()) {
    line.command = Command::Menus;
    return {};
  }
  if (word == "settle" && rest.empty()) {
    line.command = Command::Settle;
    return {};
  }
  if (word == "watch" && !rest.empty()) {
    const auto [label, keep] = splitWord(rest);
    if (!keep.empty() && keep != "keep")
      return "a watch is a label, then \"keep\" or nothing";
    line.command = Command::Watch;
    line.argument = label;
    line.keep = !keep.empty();
    return {};
  }
  if (word == "widgets" && !rest.empty() && rest.find_first_of(" \t") == std::string::npos) {
    line.command = Command::Widgets;
    line.argument = rest;
    return {};
  }
  if ((word == "layout" || word == "fresh") && rest.find_first_of(" \t") == std::string::npos) {
    line.command = word == "layout" ? Command::Layout : Command::Fresh;
    line.argument = rest;
    return {};
  }
  return "unknown command";
}

platform::gui::DocumentController* documentControllerOf(platform::gui::Application& app)
{
  return dynamic_cast<platform::gui::DocumentController*>(app.documentController());
}

std::string joined(const std::vector<std::string>& texts)
{
  std::string text;
  for (const std::string& t : texts) {
    if (t.empty())
      continue;
    text += (text.empty() ? "\"" : ", \"") + t + "\"";
  }
  return text.empty() ? "(no text)" : text;
}

std::string withoutMnemonics(const QString& title)
{
  QString text = title;
  return text.remove('&').toStdString();
}

std::string secondsText(std::chrono::milliseconds time)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(time.count()) / 1000);
  return text;
}

// The failure of a script run from the environment: said, then the process
// ends at once, from whichever thread noticed it and whatever loop it is in.
void reportAndExit(const std::string& message)
{
  const std::string text = "test script: " + message + "\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
  ::_exit(PVTestScript::kFailureStatus);
}

}  // namespace

// --- Reading --------------------------------------------------------------------------

platform::Result<std::vector<PVTestScript::Line>> PVTestScript::parse(const std::string& text)
{
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    Line line;
    line.number = number;
    line.text = trimmed(raw);
    if (line.text.empty() || line.text.front() == '#')
      continue;
    if (const std::string error = parseCommand(line); !error.empty())
      return platform::Failure{describe(line) + ": " + error};
    lines.push_back(std::move(line));
  }
  return lines;
}

std::unique_ptr<PVTestScript> PVTestScript::startIfAsked(platform::gui::Application& app)
{
  const char* testMode = std::getenv("PELLMARK_TEST_MODE");
  const char* path = std::getenv("PELLMARK_TEST_SCRIPT");
  if (!testMode || std::string(testMode) != "1" || !path || !*path)
    return nullptr;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file)
    reportAndExit(std::string("cannot read ") + path);
  auto lines = parse(text.str());
  if (!lines)
    reportAndExit(lines.error());
  Reporting reporting{reportAndExit, [] { std::fputs("test script: done\n", stderr); }};
  std::chrono::milliseconds watchdog = kDefaultWatchdog;
  for (const Line& line : *lines)
    if (line.command == Command::Limit)
      watchdog = std::chrono::milliseconds(static_cast<std::int64_t>(line.seconds * 1000));
  auto script = std::make_unique<PVTestScript>(app, std::move(*lines), std::move(reporting), watchdog);
  script->start();
  return script;
}

// --- Running --------------------------------------------------------------------------

// What one look at the shown windows found: each window and its frame.
// Two looks alike, with a round trip to the window server between them,
// find the windows as the window manager left them.
struct PVTestScript::SettleLook {
  std::vector<std::pair<const QWidget*, QRect>> frames;
  bool looked = false;

  // Whether `windows` are each on the screen as placed and where the last
  // look found them; this look is kept for the next.
  bool sameAsLast(const std::vector<QWidget*>& windows);
};

// Sees the window server give the main window the content size a resize
// asked for.
class PVTestScript::ResizeWatch : public QObject {
public:
  ResizeWatch(QWindow& window, QSize wanted) : window_(&window), wanted_(wanted) { window.installEventFilter(this); }
  bool given() const { return given_ || !window_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == window_ && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(event)->size() == wanted_)
      given_ = true;
    return QObject::eventFilter(watched, event);
  }

private:
  QPointer<QWindow> window_;
  QSize wanted_;
  bool given_ = false;
};

struct PVTestScript::Watch {
  enum class Stage { Waiting, Appeared, Reported };
  std::string label;
  bool keep = false;
  std::string doneFile;
  std::vector<QPointer<QWidget>> before;
  std::vector<QPointer<QWidget>> found;
  Stage stage = Stage::Waiting;
  std::chrono::steady_clock::time_point since;
  std::chrono::steady_clock::time_point quietSince{};
  SettleLook look;
  bool closingTakenIn = false;
  // Its own: the script's ticker does not fire again inside the modal loop
  // of a panel its line brought up.
  std::unique_ptr<QTimer> ticker;
};

namespace {

// The windows a person sees: shown, and neither a menu nor a tooltip.
std::vector<QWidget*> shownWindows()
{
  std::vector<QWidget*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = widget->windowType();
    if (widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
      windows.push_back(widget);
  }
  return windows;
}

// Whether the window manager has had its say on `window`: exposed (but for
// a window lying wholly off every screen, which gets no exposure) and, on
// X, framed unless it asked for no frame.
bool isOnScreenAsPlaced(const QWidget& window)
{
  QWindow* handle = window.windowHandle();
  if (!handle)
    return false;
  bool onAScreen = false;
  for (const QScreen* screen : QGuiApplication::screens())
    onAScreen = onAScreen || screen->geometry().intersects(handle->frameGeometry());
  if (onAScreen && !handle->isExposed())
    return false;
  const bool framedByManager =
      QGuiApplication::platformName() == "xcb" && !window.windowFlags().testFlag(Qt::FramelessWindowHint);
  return !framedByManager || !handle->frameMargins().isNull();
}

}  // namespace

bool PVTestScript::SettleLook::sameAsLast(const std::vector<QWidget*>& windows)
{
  std::vector<std::pair<const QWidget*, QRect>> now;
  bool placed = true;
  for (const QWidget* window : windows) {
    placed = placed && isOnScreenAsPlaced(*window);
    now.emplace_back(window, window->windowHandle() ? window->windowHandle()->frameGeometry() : QRect());
  }
  const bool same = placed && looked && now == frames;
  frames = std::move(now);
  looked = placed;
  return same;
}

namespace {

bool isAmong(const QWidget* widget, const std::vector<QPointer<QWidget>>& widgets)
{
  for (const QPointer<QWidget>& w : widgets)
    if (w == widget)
      return true;
  return false;
}

// Closes a window left up, as its Cancel would: a dialog is rejected, a
// sheet ended, anything else ordered out.
void closeLeftWindow(QWidget& widget)
{
  if (auto* dialog = qobject_cast<QDialog*>(&widget)) {
    dialog->reject();
    return;
  }
  platform::gui::Window* window = platform::gui::Window::forWidget(&widget);
  if (!window || window->surface() != &widget) {
    widget.hide();
    return;
  }
  platform::gui::Window* parent =
      window->isSheet() ? platform::gui::Window::forWidget(widget.parentWidget()) : nullptr;
  if (parent)
    parent->endSheet(*window);
  else
    window->orderOut();
}

std::string menuItemsText(platform::gui::Menu& menu, std::vector<std::string>& path)
{
  menu.update();
  std::string text;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    platform::gui::MenuItem* item = menu.itemAt(i);
    if (!item || item->title().empty())
      continue;
    path.push_back(withoutMnemonics(QString::fromStdString(item->title())));
    std::string part;
    if (item->submenu()) {
      part = menuItemsText(*item->submenu(), path);
    } else {
      std::string pathText;
      for (const std::string& title : path)
        pathText += (pathText.empty() ? "" : ", ") + PVLayoutReport::quoted(title);
      part = "{\"path\": [" + pathText + "], \"enabled\": " + (item->isEnabled() ? "true" : "false") + "}";
    }
    path.pop_back();
    if (!part.empty())
      text += (text.empty() ? "" : ", ") + part;
  }
  return text;
}

}  // namespace

PVTestScript::PVTestScript(platform::gui::Application& app, std::vector<Line> lines, Reporting reporting,
                           std::chrono::milliseconds watchdog)
    : app_(app), lines_(std::move(lines)), reporting_(std::move(reporting)), watchdogLimit_(watchdog)
{
}

PVTestScript::~PVTestScript()
{
  if (ticker_)
    ticker_->stop();
  if (platform::gui::DialogAnswerer::hasHandler())
    platform::gui::DialogAnswerer::setHandler({});
  if (watchdog_.joinable()) {
    {
      std::lock_guard lock(watchdogMutex_);
      watchdogDisarmed_ = true;
    }
    watchdogWake_.notify_all();
    watchdog_.join();
  }
}

void PVTestScript::start()
{
  platform::gui::DialogAnswerer::setHandler(
      [this](QDialog& dialog, const std::vector<std::string>& texts) { answerDialog(dialog, texts); });
  inputWatch_ = std::make_unique<InputWatch>([this] { lastInput_ = std::chrono::steady_clock::now(); });
  QApplication::instance()->installEventFilter(inputWatch_.get());
  ticker_ = std::make_unique<QTimer>();
  ticker_->setInterval(kSettleInterval);
  QObject::connect(ticker_.get(), &QTimer::timeout, [this] { step(); });
  // The first tick comes once the run loop has started and is idle.
  QTimer::singleShot(0, ticker_.get(), [this] {
    ticker_->start();
    step();
  });
  watchdog_ = std::thread([this, limit = watchdogLimit_] { watch(limit); });
}

bool PVTestScript::settled() const
{
  // A watch lets the lines that bring its window up run, and holds the rest
  // until its window has been seen and closed.
  if (watch_ && (watch_->stage != Watch::Stage::Waiting ||
                 (next_ < lines_.size() &&
                  (lines_[next_].command == Command::Watch || lines_[next_].command == Command::Closed ||
                   lines_[next_].command == Command::Quit))))
    return false;
  if (running_ || app_.isRunningModal() || QApplication::activeModalWidget())
    return false;
  const auto now = std::chrono::steady_clock::now();
  if (now < pausedUntil_)
    return false;
  if (!awaitedFile_.empty()) {
    std::error_code error;
    if (!std::filesystem::exists(awaitedFile_, error) || now - lastInput_ < kQuietInput)
      return false;
  }
  // Answers given for the last line wait for their alerts and panels (a
  // sheet comes up after its menu command returns).
  std::lock_guard lock(answersMutex_);
  return answers_.empty() || next_ == 0 || isAnswer(lines_[next_ - 1].command);
}

void PVTestScript::step()
{
  if (failed_) {
    ticker_->stop();
    return;
  }
  // Timers still fire inside the modal loops a line runs.
  if (finished_)
    return;
  // The driver's events were sent before it made the awaited file: a round
  // trip to the window server brings them in, however late they would come.
  if (!awaitedFile_.empty() && !awaitRoundTripDone_ && !running_) {
    std::error_code error;
    if (std::filesystem::exists(awaitedFile_, error)) {
      roundTrip();
      awaitRoundTripDone_ = true;
    }
  }
  if (!settled())
    return;
  if (settling_) {
    if (!windowsSettled())
      return;
    settling_ = false;
    settleLook_.reset();
    resizeWatch_.reset();
  }
  if (next_ == lines_.size()) {
    ticker_->stop();
    finished_ = true;
    if (reporting_.finished)
      reporting_.finished();
    return;
  }
  awaitedFile_.clear();
  current_ = next_;
  const Line& line = lines_[next_++];
  running_ = true;
  run(line);
  running_ = false;
}

void PVTestScript::run(const Line& line)
{
  switch (line.command) {
  case Command::Menu:
    chooseMenuItem(line);
    return;
  case Command::AnswerButton:
  case Command::AnswerFile:
  case Command::AnswerCancel:
  case Command::AnswerLayout: {
    std::lock_guard lock(answersMutex_);
    answers_.push_back(Answer{line.command, line.argument, &line});
    return;
  }
  case Command::Documents:
    expectDocuments(line);
    return;
  case Command::Quit:
    quit(line);
    return;
  case Command::Pause:
    pausedUntil_ = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(line.seconds));
    return;
  case Command::Resize:
    resizeMainWindow(line);
    return;
  case Command::Layout:
    writeLayout(line.argument);
    return;
  case Command::Limit:
    return;  // taken before the script began
  case Command::Await:
    awaitedFile_ = line.argument;
    awaitRoundTripDone_ = false;
    lastInput_ = std::chrono::steady_clock::now();
    return;
  case Command::Settle:
    settling_ = true;
    settleLook_ = std::make_unique<SettleLook>();
    return;
  case Command::Watch:
    startWatch(line);
    return;
  case Command::Closed:
    return;  // held until the watch ended
  case Command::Menus:
    reportMenus();
    return;
  case Command::Widgets:
    std::fputs(("test script: widgets " + line.argument + " " + PVWindowReport::json(shownWindows()) + "\n").c_str(),
               stderr);
    return;
  case Command::Fresh:
    std::fputs(("test script: fresh " + (line.argument.empty() ? "" : line.argument + " ") +
                PVRepaintCheck::json(app_) + "\n")
                   .c_str(),
               stderr);
    return;
  }
}

bool PVTestScript::windowsSettled()
{
  if (resizeWatch_ && !resizeWatch_->given())
    return false;
  // The splash belongs to launching: a window opened before it closes
  // would be the splash, or be hidden with it.
  if (const PVApplicationDelegate* delegate = PVApplicationDelegate::shared(); delegate && delegate->showsSplash())
    return false;
  roundTrip();
  return settleLook_->sameAsLast(shownWindows());
}

void PVTestScript::roundTrip()
{
  // Events run meanwhile: the script's own tick finds a line running.
  const bool wasRunning = std::exchange(running_, true);
  QGuiApplication::sync();
  running_ = wasRunning;
}

void PVTestScript::writeLayout(const std::string& label) const
{
  std::fputs(("test script: layout " + (label.empty() ? "" : label + " ") + PVLayoutReport::json(app_) + "\n").c_str(),
             stderr);
}

void PVTestScript::reportLayoutThenCancel(QDialog& dialog, const std::string& label)
{
  const std::string done = std::filesystem::absolute(label + ".done").lexically_normal().string();
  QPointer<QDialog> guarded(&dialog);
  // Reported once the window manager has framed, placed and stacked the
  // dialog: looked at from its own timer, which runs in its modal loop.
  auto* settle = new QTimer(&dialog);
  settle->setInterval(kSettleInterval);
  auto look = std::make_shared<SettleLook>();
  QObject::connect(settle, &QTimer::timeout, settle, [this, guarded, settle, look, label, done] {
    if (!guarded || failed_)
      return;
    roundTrip();
    if (!guarded || !look->sameAsLast(shownWindows()))
      return;
    settle->stop();
    writeLayout(label);
    auto* lookForDone = new QTimer(guarded);
    lookForDone->setInterval(kSettleInterval * 10);
    QObject::connect(lookForDone, &QTimer::timeout, lookForDone, [guarded, lookForDone, done] {
      std::error_code error;
      if (!std::filesystem::exists(done, error))
        return;
      lookForDone->stop();
      lookForDone->deleteLater();
      if (guarded)
        guarded->reject();
    });
    lookForDone->start();
  });
  settle->start();
}

void PVTestScript::resizeMainWindow(const Line& line)
{
  platform::gui::Window* window = app_.mainWindow();
  if (!window)
    return fail(&line, "no window is main");
  const platform::Rect f = window->frame();
  // The content size Qt asks the window server for: the frame's less the
  // window manager's border, within the window's own bounds.
  QWidget* surface = window->surface();
  QWindow* handle = surface ? surface->windowHandle() : nullptr;
  if (surface && handle) {
    const QSize border = handle->frameGeometry().size() - handle->geometry().size();
    const QSize wanted = QSize(static_cast<int>(std::lround(line.width)) - border.width(),
                               static_cast<int>(std::lround(line.height)) - border.height())
                             .boundedTo(surface->maximumSize())
                             .expandedTo(surface->minimumSize());
    if (wanted != handle->geometry().size())
      resizeWatch_ = std::make_unique<ResizeWatch>(*handle, wanted);
  }
  window->setFrame(platform::Rect(f.minX(), f.maxY() - line.height, line.width, line.height));
}

void PVTestScript::chooseMenuItem(const Line& line)
{
  platform::gui::Menu* menu = app_.mainMenu();
  if (!menu)
    return fail(&line, "the application has no main menu");
  const std::vector<std::string>& path = line.menuPath;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // As when it opens: its delegate updates it and its items are validated.
    menu->update();
    platform::gui::MenuItem* item = menu->itemWithTitle(path[i]);
    if (!item)
      return fail(&line, "no item \"" + path[i] + "\" in menu \"" + menu->title() + "\"");
    if (!item->isEnabled())
      return fail(&line, "\"" + path[i] + "\" is disabled");
    if (i + 1 < path.size()) {
      if (!item->submenu())
        return fail(&line, "\"" + path[i] + "\" has no submenu");
      menu = item->submenu();
      continue;
    }
    if (!app_.sendAction(item->action(), item->target(), item))
      return fail(&line, "nothing answered \"" + item->action() + "\"");
  }
}

void PVTestScript::expectDocuments(const Line& line)
{
  platform::gui::DocumentController* controller = documentControllerOf(app_);
  const std::size_t open = controller ? controller->documents().size() : 0;
  if (open != line.documents)
    fail(&line, "documents open: " + std::to_string(open));
}

void PVTestScript::quit(const Line& line)
{
  if (!app_.sendAction("terminate:", nullptr, nullptr))
    fail(&line, "nothing answered \"terminate:\"");
}

void PVTestScript::answerDialog(QDialog& dialog, const std::vector<std::string>& texts)
{
  if (failed_)
    return;
  std::optional<Answer> answer;
  {
    std::lock_guard lock(answersMutex_);
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
  }
  if (!answer && watch_)
    return;  // watched, and closed from outside
  if (!answer) {
    fail(currentLine(), "no answer for " + joined(texts));
    dialog.reject();  // never leaves a run waiting, should it go on
    return;
  }
  switch (answer->command) {
  case Command::AnswerButton:
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
      if (button->isVisible() && withoutMnemonics(button->text()) == answer->argument) {
        button->click();
        return;
      }
    }
    fail(answer->line, "no button \"" + answer->argument + "\" in " + joined(texts));
    dialog.reject();
    return;
  case Command::AnswerFile:
    if (auto* panel = qobject_cast<QFileDialog*>(&dialog)) {
      // Qt's panel keeps the name in its field while the field has the
      // focus, and the panel may have given it the focus by now: the
      // proposed name (often the document's own file) would be saved over.
      if (QWidget* focused = panel->focusWidget())
        focused->clearFocus();
      panel->selectFile(QString::fromStdString(answer->argument));
      static_cast<QDialog*>(panel)->accept();  // OK, as its button does
      return;
    }
    fail(answer->line, "not a file panel: " + joined(texts));
    dialog.reject();
    return;
  case Command::AnswerLayout:
    reportLayoutThenCancel(dialog, answer->argument);
    return;
  default: {
    // Escape, as a person cancels: an alert takes it as its Cancel button.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    return;
  }
  }
}

void PVTestScript::startWatch(const Line& line)
{
  watch_ = std::make_unique<Watch>();
  watch_->label = line.argument;
  watch_->keep = line.keep;
  watch_->doneFile = std::filesystem::absolute(line.argument + ".done").lexically_normal().string();
  for (QWidget* window : shownWindows())
    watch_->before.emplace_back(window);
  watch_->since = std::chrono::steady_clock::now();
  watch_->ticker = std::make_unique<QTimer>();
  watch_->ticker->setInterval(kSettleInterval);
  QObject::connect(watch_->ticker.get(), &QTimer::timeout, [this] { followWatch(); });
  watch_->ticker->start();
}

void PVTestScript::followWatch()
{
  if (!watch_ || failed_)
    return;
  Watch& watch = *watch_;
  const auto now = std::chrono::steady_clock::now();
  if (watch.stage != Watch::Stage::Reported) {
    for (QWidget* window : shownWindows()) {
      if (isAmong(window, watch.before) || isAmong(window, watch.found))
        continue;
      watch.found.emplace_back(window);
      if (watch.stage == Watch::Stage::Waiting) {
        watch.stage = Watch::Stage::Appeared;
        watch.since = now;
      }
    }
  }
  switch (watch.stage) {
  case Watch::Stage::Waiting:
    if (now - watch.since < kWatchAppears)
      return;
    break;
  case Watch::Stage::Appeared: {
    // Reported once what came up has settled (as "settle" looks), or as it
    // is should it never settle.
    roundTrip();
    if (!watch_)
      return;  // ended by what ran meanwhile
    std::vector<QWidget*> shown;
    for (const QPointer<QWidget>& window : watch.found)
      if (window && window->isVisible())
        shown.push_back(window);
    if (!watch.look.sameAsLast(shown) && now - watch.since < kWatchSettles)
      return;
    break;
  }
  case Watch::Stage::Reported: {
    std::error_code error;
    // The driver's closing was sent before it made the file: a round trip
    // brings it in, however late it would come.
    if (!watch.closingTakenIn && std::filesystem::exists(watch.doneFile, error)) {
      roundTrip();
      if (!watch_)
        return;
      watch.closingTakenIn = true;
    }
    if (!std::filesystem::exists(watch.doneFile, error) || now - lastInput_ < kQuietInput) {
      watch.quietSince = {};
      if (now - watch.since > kWatchDriven)
        fail(currentLine(), "nothing made " + watch.doneFile);
      return;
    }
    if (watch.quietSince == std::chrono::steady_clock::time_point{})
      watch.quietSince = now;
    if (now - watch.quietSince < kWatchCloses)
      return;
    break;
  }
  }
  if (watch.stage != Watch::Stage::Reported) {
    std::vector<QWidget*> windows;
    for (const QPointer<QWidget>& window : watch.found)
      if (window && window->isVisible())
        windows.push_back(window);
    std::fputs(("test script: watch " + watch.label + " " + PVWindowReport::json(windows) + "\n").c_str(), stderr);
    watch.stage = Watch::Stage::Reported;
    watch.since = now;
    lastInput_ = now;
    return;
  }
  // What the driver did not close is closed, so that it covers nothing
  // watched later, unless it is to be kept.
  std::unique_ptr<Watch> ended = std::move(watch_);
  ended->ticker->stop();
  ended->ticker.release()->deleteLater();  // this is its call
  for (const QPointer<QWidget>& window : ended->found) {
    if (!window || !window->isVisible())
      continue;
    std::fputs(("test script: stayed " + ended->label + " " + std::to_string(window->winId()) + "\n").c_str(), stderr);
    if (!ended->keep || window->isModal())
      closeLeftWindow(*window);
  }
}

void PVTestScript::reportMenus()
{
  std::vector<std::string> path;
  platform::gui::Menu* menu = app_.mainMenu();
  std::fputs(("test script: menus [" + (menu ? menuItemsText(*menu, path) : std::string()) + "]\n").c_str(), stderr);
}

// Also from the watchdog's thread: the ticker sees the failure and stops.
void PVTestScript::fail(const Line* line, const std::string& reason)
{
  if (failed_.exchange(true))
    return;
  reporting_.failed(line ? describe(*line) + ": " + reason : reason);
}

const PVTestScript::Line* PVTestScript::currentLine() const
{
  return lines_.empty() ? nullptr : &lines_[current_];
}

// --- Watchdog ---------------------------------------------------------------------------

std::string PVTestScript::pendingAnswersText() const
{
  std::lock_guard lock(answersMutex_);
  std::string text;
  for (const Answer& answer : answers_)
    text += (text.empty() ? "" : ", ") + describe(*answer.line);
  return text;
}

void PVTestScript::watch(std::chrono::milliseconds limit)
{
  std::unique_lock lock(watchdogMutex_);
  if (watchdogWake_.wait_for(lock, limit, [this] { return watchdogDisarmed_; }))
    return;
  lock.unlock();
  const std::string after = secondsText(limit) + " after the script began";
  if (finished_) {
    fail(nullptr, "the program was still running " + after);
    return;
  }
  std::string reason = "still running " + after;
  if (const std::string pending = pendingAnswersText(); !pending.empty())
    reason += "; unused answers: " + pending;
  fail(currentLine(), reason);
}
