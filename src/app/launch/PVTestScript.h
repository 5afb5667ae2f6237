#pragma once
// Drives the running program from a script file, for end-to-end tests and
// start-up measurements. Only in test mode: with PELLMARK_TEST_MODE=1,
// PELLMARK_TEST_SCRIPT names the script. Its lines run in order from the
// first idle moment after launch; each line waits until the one before has
// settled (the alerts and panels it brought up answered and closed).
//
//   # a comment; blank lines are skipped as well
//   menu File > Save As…       choose the item at this path of titles in the
//                              main menu; it must exist and be enabled
//   answer button Don't Save   the next alert or panel to come up is answered
//                              by pressing the button with this title
//   answer file out/copy.pl2   ... gets this file name typed in and OK pressed
//                              (relative: from the working folder)
//   answer cancel              ... is cancelled with Escape
//   answer layout open-panel   ... is left up until it has settled (as
//                              "settle" says), then written as
//                              "layout open-panel" (as below) and cancelled
//                              with Escape once the file open-panel.done
//                              exists in the working folder (a driver
//                              outside makes it when it has looked)
//   documents 1                exactly this many documents are open now
//   quit                       quit as File > Quit does (edited documents are
//                              asked about first)
//   pause 0.5                  let this many seconds pass
//   settle                     wait until the launch splash has closed and
//                              every shown window is on the
//                              screen as the window manager left it: exposed,
//                              framed, and where two looks with a round trip
//                              to the window server between them find it;
//                              after a resize, until the window server gave
//                              the main window its new size
//   resize 1200 850            the main window's frame takes this size, its
//                              top-left corner staying where it is
//   layout opened              write "test script: layout opened " (the word
//                              may be left out) and where the windows and
//                              their parts lie (PVLayoutReport.h)
//   limit 150                  the script may run this many seconds before
//                              the watchdog ends it (60 unless a line says;
//                              wherever it stands, it counts from the start)
//   await out/dragged          wait until this file exists (a driver outside
//                              the program makes it when it has sent its
//                              pointer and key events), then for a round
//                              trip to the window server (the events sent
//                              before are in) and until no such event has
//                              come for half a second
//   fresh dragged              write "test script: fresh dragged " and how
//                              far the document window on the screen
//                              differs from a fresh draw (PVRepaintCheck.h)
//   watch about                the next window to come up (from the lines
//                              that follow, or from outside) is reported as
//                              "test script: watch about " and what it shows
//                              (PVWindowReport.h) once it is on the screen
//                              and has settled;
//                              then the script waits for about.done (a
//                              driver outside closes it by its keys or
//                              buttons) and writes "test script: stayed
//                              about ID" for each window of it still up,
//                              and closes it (after "watch about keep" only
//                              a modal one). Without a window within a few
//                              seconds, the report lists none. The script
//                              goes on past the lines that bring the window
//                              up; it waits at the next watch. A driver's
//                              closing is taken in as an await's events are.
//   closed                     wait until the window watched last has been
//                              seen and closed (otherwise only the next
//                              watch and quit wait for it)
//   menus                      write "test script: menus " and every item
//                              of the main menu as JSON: [{"path": [TITLE,
//                              ...], "enabled": BOOL}, ...]
//   widgets details            write "test script: widgets details " and what
//                              every window shown holds (PVWindowReport.h),
//                              for a driver outside to find a control that
//                              an earlier click revealed or moved
//
// Answers are given right before the line that brings up their alerts and
// panels, in the order those come up. When the last line has settled,
// "test script: done" is written to standard error; the program runs on
// until something quits it. A line that fails, an alert or panel with no
// answer left for it, or a program still running 60 s after its script
// began ends the process with status 3 and a message on standard error that
// names the line.

#include "platform/runtime/Result.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QDialog;
class QObject;
class QTimer;
class QWidget;

namespace platform::gui {
class Application;
}

class PVTestScript {
public:
  enum class Command {
    Menu, AnswerButton, AnswerFile, AnswerCancel, AnswerLayout, Documents, Quit, Pause, Resize, Layout, Fresh, Await,
    Limit, Watch, Closed, Menus, Widgets, Settle
  };

  struct Line {
    int number = 0;          // in the file, from 1
    std::string text;        // as written, for messages
    Command command = Command::Menu;
    std::vector<std::string> menuPath;  // Menu
    std::string argument;    // AnswerButton: the title; AnswerFile, Await: the absolute path;
                             // Layout, Fresh, AnswerLayout, Watch, Widgets: the label
    std::size_t documents = 0;
    double seconds = 0;                 // Pause, Limit
    double width = 0, height = 0;       // Resize
    bool keep = false;                  // Watch: its windows stay up
  };

  // What a run reports. `failed` may be called from the watchdog's thread.
  struct Reporting {
    std::function<void(const std::string& message)> failed;
    std::function<void()> finished;
  };

  static constexpr int kFailureStatus = 3;
  static constexpr std::chrono::seconds kDefaultWatchdog{60};

  // The script's lines, or why the first line that cannot run is wrong.
  static platform::Result<std::vector<Line>> parse(const std::string& text);

  // Starts the script the environment names, in test mode; nothing
  // otherwise. A script that cannot be read or understood ends the process
  // at once. Keep the answer until the application's run loop has ended.
  static std::unique_ptr<PVTestScript> startIfAsked(platform::gui::Application& app);

  PVTestScript(platform::gui::Application& app, std::vector<Line> lines, Reporting reporting,
               std::chrono::milliseconds watchdog = kDefaultWatchdog);
  ~PVTestScript();
  PVTestScript(const PVTestScript&) = delete;
  PVTestScript& operator=(const PVTestScript&) = delete;

  // Runs the first line once the run loop is idle, and arms the watchdog.
  void start();
  bool isFinished() const { return finished_; }
  bool hasFailed() const { return failed_; }

private:
  struct SettleLook;
  class ResizeWatch;
  struct Answer {
    Command command;
    std::string argument;
    const Line* line;
  };

  void step();
  bool settled() const;
  // Looks whether the windows have settled (as "settle" says), for the
  // line under way; from the script's own tick only.
  bool windowsSettled();
  // A round trip to the window server: what it sent before is handled.
  void roundTrip();
  void run(const Line& line);
  void chooseMenuItem(const Line& line);
  void expectDocuments(const Line& line);
  void quit(const Line& line);
  void resizeMainWindow(const Line& line);
  void answerDialog(QDialog& dialog, const std::vector<std::string>& texts);
  void writeLayout(const std::string& label) const;
  void reportLayoutThenCancel(QDialog& dialog, const std::string& label);
  void startWatch(const Line& line);
  void followWatch();
  void reportMenus();
  void fail(const Line* line, const std::string& reason);
  const Line* currentLine() const;
  void watch(std::chrono::milliseconds limit);
  std::string pendingAnswersText() const;

  platform::gui::Application& app_;
  const std::vector<Line> lines_;
  Reporting reporting_;
  std::chrono::milliseconds watchdogLimit_;
  std::size_t next_ = 0;
  // The line that ran last, or is running (an index into lines_).
  std::atomic<std::size_t> current_{0};
  std::atomic<bool> finished_{false};
  std::atomic<bool> failed_{false};
  bool running_ = false;
  std::chrono::steady_clock::time_point pausedUntil_{};
  // Await: the file waited for, and when the last input event came.
  std::string awaitedFile_;
  bool awaitRoundTripDone_ = false;
  std::unique_ptr<QObject> inputWatch_;
  std::chrono::steady_clock::time_point lastInput_{};
  // Settle: whether one is under way, and what its last look saw.
  bool settling_ = false;
  std::unique_ptr<SettleLook> settleLook_;
  // Resize: the main window's content size asked for, until the window
  // server has given it.
  std::unique_ptr<ResizeWatch> resizeWatch_;
  std::unique_ptr<QTimer> ticker_;
  // Watch: the windows shown when it began, those that came up since.
  struct Watch;
  std::unique_ptr<Watch> watch_;

  mutable std::mutex answersMutex_;
  std::deque<Answer> answers_;

  std::mutex watchdogMutex_;
  std::condition_variable watchdogWake_;
  bool watchdogDisarmed_ = false;
  std::thread watchdog_;
};
