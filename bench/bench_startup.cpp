// How long the built program takes to come up: each repetition starts
// `pellmark` (beside this benchmark's folder, or PELLMARK_PROGRAM) offscreen
// in test mode without a document, with folders of its own for settings and
// temporary files, and measures
//   LaunchToIdle  from starting the process until its test script, which has
//                 no lines, reports that it is done: the script runs from the
//                 first idle moment of the run loop, so this is start-up as
//                 far as the person waiting for the program sees it
//   LaunchToIdleWithFontSamples  LaunchToIdle with "PVFontImagesExist" YES
//                 and the font sample cache full (one launch before the
//                 repetitions fills it), so the font row is made at launch
//                 from the cache; against LaunchToIdle, whose default is NO
//   LaunchToExit  the same with the script "quit": start-up, quit work and
//                 the end of the process
//   LaunchWithLargeDocument  LaunchToIdle with bench_document's 100,000
//                 graphics named on the command line: the launch opens the
//                 document and shows its window, whose views are drawn at the
//                 end of that event pass, before the script's first idle
//                 moment; less LaunchToIdle, that is opening the document to
//                 its first drawn window
//   OpenAndDrawWindowArea  the same work in this process: reading the file
//                 and drawing the window's area (968 × 700 points at
//                 magnification 1) once, the least that opening can cost
// The median of the repetitions is the figure to read.
#include "BenchScene.h"

#include "model/PVGraphicsDocument.h"

#include "graphics/display/PVDrawingContext.h"

#include "options/views/text/PVFontControlsView.h"

#include "platform/drawing/ImageContext.h"
#include "platform/system/ApplicationIdentity.h"
#include "platform/system/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Longer than any start-up could take; the program's own watchdog is 60 s.
constexpr int kGiveUpMilliseconds = 60000;

fs::path programPath()
{
  if (const char* program = std::getenv("PELLMARK_PROGRAM"))
    return program;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "pellmark";
}

// Folders of its own for one run, removed with it.
class Sandbox {
public:
  // With `keptStorage`, test mode keeps its settings and application-support
  // folder in the sandbox, so that they outlive one launch.
  explicit Sandbox(const std::string& script, bool keptStorage = false)
  {
    char name[] = "/tmp/pellmark-bench-startup-XXXXXX";
    if (!::mkdtemp(name))
      throw std::runtime_error("cannot make a folder in /tmp");
    root_ = name;
    fs::create_directories(root_ / "tmp");
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "runtime");
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    std::ofstream(root_ / "script.txt") << script;
    if (keptStorage)
      fs::create_directories(storage());
  }
  ~Sandbox() { fs::remove_all(root_); }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  fs::path storage() const { return root_ / "storage"; }

  // The benchmark's own environment with these folders and test mode.
  std::vector<std::string> environment() const
  {
    const std::string home = (root_ / "home").string();
    std::vector<std::string> settings = {
        "QT_QPA_PLATFORM=offscreen", "PELLMARK_TEST_MODE=1", "PELLMARK_LAUNCH_STAGES=1",
        "PELLMARK_TEST_SCRIPT=" + (root_ / "script.txt").string(),
        "TMPDIR=" + (root_ / "tmp").string(), "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
        "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache", "XDG_RUNTIME_DIR=" + (root_ / "runtime").string()};
    if (fs::is_directory(storage()))
      settings.push_back("PELLMARK_TEST_STORAGE=" + storage().string());
    std::vector<std::string> env = settings;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('=') + 1);
      const bool replaced = std::any_of(settings.begin(), settings.end(),
                                        [&](const std::string& s) { return s.rfind(name, 0) == 0; });
      if (!replaced)
        env.push_back(entry);
    }
    return env;
  }

private:
  fs::path root_;
};

// The program, started with its standard error in a pipe this end reads.
class RunningProgram {
public:
  explicit RunningProgram(const Sandbox& sandbox, const std::string& document = {})
  {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
      throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string program = programPath().string();
    std::vector<std::string> env = sandbox.environment();
    std::vector<char*> envp;
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), document.empty() ? nullptr : const_cast<char*>(document.c_str()),
                    nullptr};
    const int error = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    errors_ = pipeEnds[0];
    if (error != 0) {
      ::close(errors_);
      throw std::runtime_error("cannot start " + program);
    }
  }
  ~RunningProgram()
  {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(errors_);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Whether the program wrote `line` to its standard error before it ended;
  // what it wrote so far is kept in written().
  bool waitForLine(const std::string& line)
  {
    char buffer[4096];
    while (written_.find(line) == std::string::npos) {
      pollfd wait{errors_, POLLIN, 0};
      if (::poll(&wait, 1, kGiveUpMilliseconds) <= 0)
        return false;
      const ssize_t got = ::read(errors_, buffer, sizeof buffer);
      if (got <= 0)
        return false;
      written_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }
  const std::string& written() const { return written_; }

  // The exit status; nothing when it ended otherwise.
  std::optional<int> waitForExit()
  {
    // Its standard error is read to the end, so that it never blocks writing.
    char buffer[4096];
    while (::read(errors_, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    if (!WIFEXITED(status))
      return std::nullopt;
    return WEXITSTATUS(status);
  }

  void terminate() { ::kill(pid_, SIGTERM); }

private:
  pid_t pid_ = 0;
  int errors_ = -1;
  std::string written_;
};

// The launch stages the program reports ("launch stage: <name> <seconds>"
// on the monotonic clock, which steady_clock reads here too), as
// milliseconds from `start`; a stage not reported is left out.
std::vector<std::pair<std::string, double>> launchStages(const std::string& written, Clock::time_point start)
{
  static const std::string kPrefix = "launch stage: ";
  const double startSeconds = std::chrono::duration<double>(start.time_since_epoch()).count();
  std::vector<std::pair<std::string, double>> stages;
  std::size_t at = 0;
  while ((at = written.find(kPrefix, at)) != std::string::npos) {
    const std::size_t end = written.find('\n', at);
    const std::string line = written.substr(at + kPrefix.size(), end - at - kPrefix.size());
    at = end;
    const std::size_t space = line.find_last_of(' ');
    if (space == std::string::npos)
      continue;
    const double seconds = std::strtod(line.c_str() + space + 1, nullptr);
    stages.emplace_back(line.substr(0, space), (seconds - startSeconds) * 1000);
  }
  return stages;
}

// Counter names without spaces: "woke up" → "WokeUp".
std::string counterName(const std::string& stage)
{
  std::string name;
  bool upper = true;
  for (char c : stage) {
    if (c == ' ') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name + "_ms";
}

// Launch to the script's first idle moment in `sandbox`, with the document
// when given; false when the program did not get there.
bool timeLaunchToIdle(benchmark::State& state, const Sandbox& sandbox, const std::string& document)
{
  const auto start = Clock::now();
  RunningProgram program(sandbox, document);
  if (!program.waitForLine("test script: done")) {
    state.SkipWithError("the program did not report its script done");
    return false;
  }
  const double idle = std::chrono::duration<double>(Clock::now() - start).count();
  state.SetIterationTime(idle);
  for (const auto& [stage, milliseconds] : launchStages(program.written(), start))
    state.counters[counterName(stage)] = milliseconds;
  state.counters["Idle_ms"] = idle * 1000;
  program.terminate();
  program.waitForExit();
  return true;
}

// Launch to the script's first idle moment, with the document when given.
void launchToIdle(benchmark::State& state, const std::string& document)
{
  for (auto _ : state) {
    Sandbox sandbox("");
    if (!timeLaunchToIdle(state, sandbox, document))
      return;
  }
}

void LaunchToIdle(benchmark::State& state)
{
  launchToIdle(state, {});
}
BENCHMARK(LaunchToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)
    ->ReportAggregatesOnly(true);

// A sandbox whose kept settings say the font samples exist, and whose cache
// one launch has filled.
class FontSampleSandbox {
public:
  static const Sandbox* shared()
  {
    static FontSampleSandbox made;
    return made.filled_ ? &made.sandbox_ : nullptr;
  }

private:
  FontSampleSandbox()
  {
    const fs::path settings = sandbox_.storage() / "config" / std::string(platform::kSettingsOrganisation) /
                              (std::string(platform::kSettingsApplication) + ".ini");
    {
      platform::UserDefaults defaults(settings.string());
      defaults.setBool("PVFontImagesExist", true);
      defaults.synchronize();
    }
    RunningProgram program(sandbox_);
    const fs::path samples =
        sandbox_.storage() / "data" / std::string(platform::kApplicationIdentifier) / PVFontControlsView::kFontImagesFolderName;
    filled_ = program.waitForLine("test script: done") && fs::is_directory(samples) && !fs::is_empty(samples);
    program.terminate();
    program.waitForExit();
  }

  Sandbox sandbox_{"", true};
  bool filled_ = false;
};

void LaunchToIdleWithFontSamples(benchmark::State& state)
{
  const Sandbox* sandbox = FontSampleSandbox::shared();
  if (!sandbox) {
    state.SkipWithError("the first launch did not fill the font sample cache");
    return;
  }
  for (auto _ : state)
    if (!timeLaunchToIdle(state, *sandbox, {}))
      return;
}
BENCHMARK(LaunchToIdleWithFontSamples)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)
    ->ReportAggregatesOnly(true);

void LaunchToExit(benchmark::State& state)
{
  for (auto _ : state) {
    Sandbox sandbox("quit\n");
    const auto start = Clock::now();
    RunningProgram program(sandbox);
    const std::optional<int> status = program.waitForExit();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (status != 0) {
      state.SkipWithError("the program did not quit with status 0");
      return;
    }
  }
}
BENCHMARK(LaunchToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)
    ->ReportAggregatesOnly(true);

// bench_document's design of 100,000 graphics, written once for the run.
class LargeDocument {
public:
  static const std::string& path()
  {
    static LargeDocument document;
    return document.path_;
  }

private:
  LargeDocument()
  {
    PVGraphicsDocument made;
    bench_scene::fillDesign(made.design(), 100000);
    if (!made.writeToFile(path_))
      throw std::runtime_error("cannot write " + path_);
  }
  ~LargeDocument() { fs::remove(path_); }

  std::string path_ = (fs::temp_directory_path() / ("bench-startup-" + std::to_string(::getpid()) + ".pl2")).string();
};

void LaunchWithLargeDocument(benchmark::State& state)
{
  launchToIdle(state, LargeDocument::path());
}
BENCHMARK(LaunchWithLargeDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)
    ->ReportAggregatesOnly(true);

void OpenAndDrawWindowArea(benchmark::State& state)
{
  const std::string& path = LargeDocument::path();
  const platform::Rect window(0, 0, 968, 700);
  for (auto _ : state) {
    PVGraphicsDocument document;
    document.setFontAvailability([](const std::string&) { return true; });
    if (!document.readFromFile(path, kPellmarkFileType) || document.doa()) {
      state.SkipWithError("the document could not be read");
      return;
    }
    auto context = platform::ImageContext::create(window.size, 1);
    const PVDrawOptions options = PVDrawingContext::currentOptions();
    context->setFillColor(platform::Color::white());
    context->fillRect(window);
    for (const auto& layer : document.design().graphicsLayers())
      if (layer->visible())
        layer->drawMe(*context, options, window);
    benchmark::DoNotOptimize(context.get());
  }
}
BENCHMARK(OpenAndDrawWindowArea)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
