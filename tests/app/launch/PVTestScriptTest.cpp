// The test script runner against a real application, menu and dialogs: a
// menu of commands that ask, save and count, a document controller with
// documents, and the answers the script gives.
#include "app/launch/PVTestScript.h"

#include "platform/gui/panels/Alert.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/documents/Document.h"
#include "platform/gui/documents/DocumentController.h"
#include "platform/gui/menus/Menu.h"
#include "platform/gui/panels/SavePanel.h"
#include "support/gui/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;
using platform::gui::ActionSender;
using platform::gui::ActionTable;

namespace {

// Answers the commands of the test menu.
class CommandTarget : public platform::gui::ApplicationDelegate {
public:
  const ActionTable& actionTable() const override
  {
    // "neverEnabled:" leads to the same method as "count:", so if the script chose the disabled
    // item in spite of its state, `counted` would give it away.
    static const ActionTable table(&ApplicationDelegate::actionTable(),
                                   {
                                       {"askToSave:", ActionTable::member(&CommandTarget::askToSave)},
                                       {"saveCopy:", ActionTable::member(&CommandTarget::saveCopy)},
                                       {"count:", ActionTable::member(&CommandTarget::count)},
                                       {"neverEnabled:", ActionTable::member(&CommandTarget::count)},
                                   });
    return table;
  }
  // Every action but one is allowed, which leaves the item "Disabled" as the only one turned down
  // here.
  bool validateMenuItem(const platform::gui::MenuItem& item) override { return item.action() != "neverEnabled:"; }

  int alertAnswer = 0;
  int panelAnswer = -1;
  std::string savedPath;
  int counted = 0;

private:
  // The order of the buttons fixes the result: "Save" returns the first button's code, "Don't
  // Save" that code plus 1 and "Cancel" plus 2. The call to runModal() does not return until the
  // script has answered the dialog.
  void askToSave(ActionSender*)
  {
    platform::gui::Alert alert;
    alert.setMessageText("Save changes?");
    alert.addButtonWithTitle("Save");
    alert.addButtonWithTitle("Don't Save");
    alert.addButtonWithTitle("Cancel");
    alertAnswer = alert.runModal();
  }
  void saveCopy(ActionSender*)
  {
    platform::gui::SavePanel panel;
    panel.setTitle("Save a Copy");
    panel.setRequiredFileType("pl2");
    // The file name is read only after the panel has closed, when it holds the path the script's
    // answer gave.
    panelAnswer = panel.runModal();
    savedPath = panel.filename();
  }
  void count(ActionSender*) { ++counted; }
};

// The fixture gives the shared application a small menu, a delegate and a controller with one open
// document. The tests then read what the script did from `target`, `terminated` and the message
// returned by run().
class TestScriptTest : public ::testing::Test {
protected:
  TestScriptTest() : app(pellmark::testing::guiTestApplication())
  {
    // The menus are filled before they are attached, because setSubmenu() takes them over by move
    // and the local pointers are empty afterwards.
    auto file = std::make_unique<platform::gui::Menu>("File");
    file->addItem("Ask…", "askToSave:");
    file->addItem("Save a Copy…", "saveCopy:");
    file->addItem("Disabled", "neverEnabled:");
    auto more = std::make_unique<platform::gui::Menu>("More");
    more->addItem("Count", "count:");
    file->addItem("More", "").setSubmenu(std::move(more));
    menu.addItem("File", "").setSubmenu(std::move(file));
    app.setMainMenu(&menu);
    app.setDelegate(&target);
    app.setDocumentController(&controller);
    // Quitting only raises a counter, so the test process lives on and can check that it happened.
    controller.setTerminator([this] { ++terminated; });
    controller.addDocument(std::make_unique<platform::gui::Document>());
    // The process number in the name keeps test processes running at the same time out of each
    // other's folder.
    folder = fs::temp_directory_path() / ("pellmark-script-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  // The application outlives the fixture and holds plain pointers to its members. They are cleared
  // here, before the members themselves are destroyed.
  ~TestScriptTest() override
  {
    app.setMainMenu(nullptr);
    app.setDelegate(nullptr);
    app.setDocumentController(nullptr);
    fs::remove_all(folder);
  }

  // Runs the script until it has finished or failed; the failure message,
  // empty when it finished.
  std::string run(const std::string& text, std::chrono::milliseconds watchdog = std::chrono::seconds(30),
                  bool waitForWatchdog = false)
  {
    // A script that cannot be read comes back with "parse: " in front, so it cannot pass for a
    // failure while running.
    auto lines = PVTestScript::parse(text);
    if (!lines)
      return "parse: " + lines.error();
    // The watchdog reports from a thread of its own.
    std::mutex mutex;
    std::string failure;
    // The waiting loop polls this flag without taking the mutex, so it has to be atomic.
    std::atomic<bool> reported{false};
    // The script is declared after the mutex, the message and the flag its callback refers to, and
    // is therefore destroyed before them.
    PVTestScript script(app, std::move(*lines),
                        {[&](const std::string& message) {
                           // The message is written before the flag goes up, so once the loop sees
                           // the flag the text is complete.
                           std::lock_guard lock(mutex);
                           failure = message;
                           reported = true;
                         },
                         {}},
                        watchdog);
    // The loop below keeps handling events in slices of up to 10 ms, so that menus and dialogs can
    // work. It ends at a report or, unless the caller waits for the watchdog, as soon as the
    // script has finished.
    script.start();
    // Bounded by the script's own watchdog.
    while (!reported && (waitForWatchdog || !script.isFinished()))
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The lock is held until the return value has been copied, in case the watchdog reports at
    // this moment.
    std::lock_guard lock(mutex);
    return failure;
  }

  platform::gui::Application& app;
  platform::gui::Menu menu;
  CommandTarget target;
  platform::gui::DocumentController controller;
  int terminated = 0;
  fs::path folder;
};

TEST(TestScriptParseTest, ReadsEachCommandAndNamesTheFirstWrongLine)
{
  // Of these seventeen lines the comment and the blank one yield no entry, which leaves fifteen.
  // They still count for numbering, so the first command carries number 3.
  const auto lines = PVTestScript::parse("# saves a copy\n"
                                         "\n"
                                         "  menu File > More >  Count  \n"
                                         "answer button Don't Save\r\n"
                                         "answer file /tmp/a b.pl2\n"
                                         "answer cancel\n"
                                         "documents 12\n"
                                         "quit\n"
                                         "limit 90\n"
                                         "await /tmp/moved.done\n"
                                         "fresh moved\n"
                                         "watch about\n"
                                         "watch grid keep\n"
                                         "menus\n"
                                         "widgets details\n"
                                         "closed\n"
                                         "settle\n");
  ASSERT_TRUE(lines) << lines.error();
  ASSERT_EQ(lines->size(), 15u);
  using C = PVTestScript::Command;
  const auto& l = *lines;
  EXPECT_EQ(l[0].number, 3);
  EXPECT_EQ(l[0].command, C::Menu);
  // Spaces around each ">" and at the ends of the line are dropped; those within a title would
  // stay.
  EXPECT_EQ(l[0].menuPath, (std::vector<std::string>{"File", "More", "Count"}));
  EXPECT_EQ(l[1].command, C::AnswerButton);
  // The line ended in "\r\n", and the carriage return must not become part of the button's title,
  // or no button would match.
  EXPECT_EQ(l[1].argument, "Don't Save");
  EXPECT_EQ(l[2].command, C::AnswerFile);
  // Everything after "answer file" is one path, so the space in "a b.pl2" needs no quotes.
  EXPECT_EQ(l[2].argument, "/tmp/a b.pl2");
  EXPECT_EQ(l[3].command, C::AnswerCancel);
  EXPECT_EQ(l[4].command, C::Documents);
  EXPECT_EQ(l[4].documents, 12u);
  EXPECT_EQ(l[5].command, C::Quit);
  EXPECT_EQ(l[6].command, C::Limit);
  EXPECT_EQ(l[6].seconds, 90);
  EXPECT_EQ(l[7].command, C::Await);
  EXPECT_EQ(l[7].argument, "/tmp/moved.done");
  EXPECT_EQ(l[8].command, C::Fresh);
  EXPECT_EQ(l[8].argument, "moved");
  EXPECT_EQ(l[9].command, C::Watch);
  EXPECT_EQ(l[9].argument, "about");
  // Without the word "keep" the flag stays off; the next entry has it on.
  EXPECT_FALSE(l[9].keep);
  EXPECT_EQ(l[10].argument, "grid");
  EXPECT_TRUE(l[10].keep);
  EXPECT_EQ(l[11].command, C::Menus);
  EXPECT_EQ(l[12].command, C::Widgets);
  EXPECT_EQ(l[12].argument, "details");
  EXPECT_EQ(l[13].command, C::Closed);
  EXPECT_EQ(l[14].command, C::Settle);

  const auto relative = PVTestScript::parse("answer file out/copy.pl2");
  ASSERT_TRUE(relative);
  // A relative path is made absolute against the current directory during parsing, so the entry no
  // longer depends on it.
  EXPECT_EQ(relative->front().argument, (fs::current_path() / "out/copy.pl2").string());

  struct Case {
    const char* script;
    const char* error;
  };
  const Case wrong[] = {
      {"menu", "line 1 (menu): "},
      {"menu File >", "line 1 (menu File >): "},
      {"menu File >> Save", "line 1 (menu File >> Save): "},
      {"quit\nanswer button", "line 2 (answer button): "},
      {"answer file", "line 1 (answer file): "},
      {"answer cancel now", "line 1 (answer cancel now): "},
      {"answer maybe", "line 1 (answer maybe): "},
      {"documents", "line 1 (documents): "},
      {"documents -1", "line 1 (documents -1): "},
      {"documents 2x", "line 1 (documents 2x): "},
      {"quit now", "line 1 (quit now): "},
      {"limit", "line 1 (limit): "},
      {"limit 0", "line 1 (limit 0): "},
      {"await", "line 1 (await): "},
      {"fresh after drag", "line 1 (fresh after drag): "},
      {"watch", "line 1 (watch): "},
      {"watch grid always", "line 1 (watch grid always): "},
      {"menus all", "line 1 (menus all): "},
      {"closed about", "line 1 (closed about): "},
      {"widgets", "line 1 (widgets): "},
      {"widgets dash row", "line 1 (widgets dash row): "},
      {"settle down", "line 1 (settle down): "},
      {"\n\nclick Save", "line 3 (click Save): unknown command"},
  };
  for (const Case& c : wrong) {
    const auto parsed = PVTestScript::parse(c.script);
    ASSERT_FALSE(parsed) << c.script;
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the message begins with the expected text.
    EXPECT_EQ(parsed.error().rfind(c.error, 0), 0u) << parsed.error();
  }
}

TEST_F(TestScriptTest, ChoosesMenuItemsAnswersDialogsCountsDocumentsAndQuits)
{
  const fs::path copy = folder / "copy.pl2";
  // Each answer stands before the menu line that needs it, because the dialog blocks the command
  // until it is answered. The alert is opened twice, first for "Don't Save" and then for the
  // cancel, so `alertAnswer` keeps the second result.
  EXPECT_EQ(run("menu File > More > Count\n"
                "settle\n"
                "answer button Don't Save\n"
                "menu File > Ask…\n"
                "answer file " + copy.string() + "\n"
                "menu File > Save a Copy…\n"
                "answer cancel\n"
                "menu File > Ask…\n"
                "documents 1\n"
                "quit\n"),
            "");
  EXPECT_EQ(target.counted, 1);
  EXPECT_EQ(target.panelAnswer, platform::gui::kPanelOKButton);
  EXPECT_EQ(target.savedPath, copy.string());
  // The last alert was cancelled: its Escape button, "Cancel".
  EXPECT_EQ(target.alertAnswer, platform::gui::kAlertFirstButtonReturn + 2);
  // Reaching the terminator exactly once shows that the last line of the script ran.
  EXPECT_EQ(terminated, 1);
}

TEST_F(TestScriptTest, TheFirstFailingLineStopsTheScriptAndIsNamed)
{
  struct Case {
    std::string script;
    std::string failure;
  };
  const Case cases[] = {
      {"menu File > Print\nmenu File > More > Count", "line 1 (menu File > Print): no item \"Print\" in menu \"File\""},
      {"menu Edit > Undo", "line 1 (menu Edit > Undo): no item \"Edit\""},
      {"menu File > Disabled", "line 1 (menu File > Disabled): \"Disabled\" is disabled"},
      {"menu File > Ask… > Now", "line 1 (menu File > Ask… > Now): \"Ask…\" has no submenu"},
      {"documents 0", "line 1 (documents 0): documents open: 1"},
      {"menu File > Ask…", "line 1 (menu File > Ask…): no answer for \"Save changes?\", \"Save\""},
      {"answer button Maybe\nmenu File > Ask…", "line 1 (answer button Maybe): no button \"Maybe\""},
      {"answer file x.pl2\nmenu File > Ask…", "line 1 (answer file x.pl2): not a file panel"},
      {"answer button Save\nanswer button Save\nmenu File > Ask…\nmenu File > More > Count",
       "line 3 (menu File > Ask…): still running 2 s after the script began; unused answers: line 2"},
  };
  for (const Case& c : cases) {
    // The watchdog's case waits out its two seconds; the others fail at
    // their line long before a watchdog of half a minute, however loaded
    // the machine.
    const bool watchdogCase = c.failure.find("still running") != std::string::npos;
    const std::string failure = run(c.script, watchdogCase ? std::chrono::seconds(2) : std::chrono::seconds(30));
    // Only the start is compared, so a message may go on with details; the whole of it is printed
    // when the check fails.
    EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << c.script << "\n  failed with: " << failure;
  }
  EXPECT_EQ(target.counted, 0);
}

// The watchdog's time counts from the start whatever the script does: the
// one line gets far more of it than it takes, also on a loaded machine, so
// that the script has surely finished when the watchdog looks.
TEST_F(TestScriptTest, AProgramStillRunningAfterItsScriptIsReported)
{
  // With no document controller the script finds no open documents, so "documents 0" holds
  // although the fixture's controller has one.
  app.setDocumentController(nullptr);
  // The last argument keeps run() waiting after the script has finished, since the report expected
  // here comes only later.
  EXPECT_EQ(run("documents 0", std::chrono::seconds(2), true),
            "the program was still running 2 s after the script began");
}

}  // namespace
