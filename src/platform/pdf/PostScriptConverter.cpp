#include "platform/pdf/PostScriptConverter.h"

#include "platform/system/FileBytes.h"
#include "platform/system/LimitedChildProcess.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/system/TemporaryFolder.h"

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kMaxPDFBytes = std::size_t{1} << 30;

PostScriptConversion failure(std::string reason)
{
  return Failure{std::move(reason)};
}

// Ghostscript reads '%' in an output file name as the start of a page
// number format.
std::string escapedOutputPath(const std::string& path)
{
  std::string out;
  for (char c : path) {
    out += c;
    if (c == '%')
      out += '%';
  }
  return out;
}

int noInput(void*, char*, int) { return 0; }

int writeMessage(void* handle, const char* text, int length)
{
  const int fd = *static_cast<int*>(handle);
  for (int done = 0; done < length;) {
    const ssize_t n = ::write(fd, text + done, static_cast<std::size_t>(length - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<int>(n);
  }
  return length;
}

// Ghostscript's run in the child; answers the child's exit code.
int runGhostscript(std::vector<char*>& argv, int messageFd, const std::string& workFolder)
{
  // The user's GS_OPTIONS could switch the safe mode off; Ghostscript's own
  // scratch files go into the conversion's folder, which goes with them
  // however the child ends.
  ::unsetenv("GS_OPTIONS");
  ::setenv("TMPDIR", workFolder.c_str(), 1);

  void* instance = nullptr;
  if (gsapi_new_instance(&instance, nullptr) < 0)
    return 3;
  gsapi_set_stdio_with_handle(instance, noInput, writeMessage, writeMessage, &messageFd);
  gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
  const int code = gsapi_init_with_args(instance, static_cast<int>(argv.size()) - 1, argv.data());
  const int exitCode = gsapi_exit(instance);
  gsapi_delete_instance(instance);
  return (code == 0 || code == gs_error_Quit) && exitCode == 0 ? 0 : 1;
}

// A folder of its own for each conversion, inside the process's private
// folder: the input, the output and Ghostscript's scratch files live there,
// and removing it leaves nothing behind even when the child was killed
// before it could clean up after itself.
std::optional<TemporaryFolder> conversionFolder()
{
  const std::optional<std::string> folder = TemporaryFolder::processFolderPath();
  if (!folder)
    return std::nullopt;
  return TemporaryFolder::create("conversion", *folder);
}

std::vector<std::string> ghostscriptArguments(const std::string& inputPath, const std::string& outputPath)
{
  return {
      "pellmark-postscript",
      "-dSAFER",
      "-dBATCH",
      "-dNOPAUSE",
      "-dQUIET",
      "-sDEVICE=pdfwrite",
      // An EPS page is its bounding box; a page is never turned to its text.
      "-dEPSCrop",
      "-dAutoRotatePages=/None",
      "-dFirstPage=1",
      "-dLastPage=1",
      "-sOutputFile=" + escapedOutputPath(outputPath),
      "-f",
      inputPath,
  };
}

// The PDF a child left at `outputPath`, or why there is none.
PostScriptConversion resultOf(const ChildOutcome& end, const std::string& outputPath)
{
  const std::string detail = end.messages.empty() ? std::string() : ": " + end.firstMessageLine();
  if (!end.started)
    return failure("cannot start the conversion");
  if (end.timedOut)
    return failure("the PostScript conversion took too long and was stopped");
  if (const std::optional<int> signal = end.signal())
    return failure("the PostScript conversion stopped with signal " + std::to_string(*signal) + detail);
  if (!end.succeeded())
    return failure("Ghostscript could not convert the PostScript" + detail);

  Result<std::vector<std::uint8_t>> pdf = readFileBytes(outputPath, kMaxPDFBytes);
  if (!pdf)
    return failure("cannot read the converted PDF: " + pdf.error());
  if (Result<PDFDocumentRef> document = PDFDocument::fromData(*pdf); !document)
    return failure("the PostScript conversion gave no usable PDF: " + document.error());
  return pdf;
}

}  // namespace

struct PostScriptConverter::Job {
  std::optional<TemporaryFolder> folder;
  std::vector<std::string> arguments;
  std::string output;
  std::optional<std::string> failure;  // why it cannot run

  // A job that cannot run, for `reason`.
  static Job failed(std::string reason)
  {
    Job job;
    job.failure = std::move(reason);
    return job;
  }

  // Ghostscript's arguments for `inputPath`, the output going into the
  // job's folder.
  void setInput(const std::string& inputPath)
  {
    output = folder->path() + "/converted.pdf";
    arguments = ghostscriptArguments(inputPath, output);
  }

  // The file read where it is, Ghostscript's own files in a folder of the
  // job's own.
  static Job forFile(const std::string& path)
  {
    std::error_code error;
    // An absolute path cannot be taken for one of Ghostscript's switches.
    const std::filesystem::path input = std::filesystem::absolute(path, error);
    if (error || !std::filesystem::is_regular_file(input, error))
      return failed("cannot read the PostScript file " + path);
    Job job;
    job.folder = conversionFolder();
    if (!job.folder)
      return failed("no temporary folder for the conversion");
    job.setInput(input.string());
    return job;
  }

  // The data written into the job's own folder.
  static Job forData(std::span<const std::uint8_t> data)
  {
    if (data.empty())
      return failed("the PostScript data is empty");
    Job job;
    job.folder = conversionFolder();
    if (!job.folder)
      return failed("no temporary folder for the conversion");
    const std::string input = job.folder->path() + "/input.eps";
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out)
      return failed("cannot write the PostScript data for the conversion");
    job.setInput(input);
    return job;
  }

  // Ghostscript's run, in the child.
  int run(int messageFd)
  {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    return runGhostscript(argv, messageFd, folder->path());
  }
};

PostScriptConversion PostScriptConverter::convertOne(Job job) const
{
  std::vector<Job> jobs;
  jobs.push_back(std::move(job));
  // A job alone always has the time to start: it answers, whatever happens.
  return std::move(*runAll(jobs, 1, std::max(0.0, limits_.seconds) + 1).front());
}

PostScriptConversion PostScriptConverter::convertFile(const std::string& path) const
{
  return convertOne(Job::forFile(path));
}

PostScriptConversion PostScriptConverter::convertData(std::span<const std::uint8_t> data) const
{
  return convertOne(Job::forData(data));
}

// The conversions side by side share the memory limit (runInLimitedChildren).
std::vector<std::optional<PostScriptConversion>> PostScriptConverter::convertAll(
    const std::vector<std::span<const std::uint8_t>>& inputs, std::size_t maxRunning, double totalSeconds) const
{
  std::vector<Job> jobs;
  for (std::span<const std::uint8_t> input : inputs)
    jobs.push_back(Job::forData(input));
  return runAll(jobs, maxRunning, totalSeconds);
}

std::vector<std::optional<PostScriptConversion>> PostScriptConverter::runAll(std::vector<Job>& jobs,
                                                                             std::size_t maxRunning,
                                                                             double totalSeconds) const
{
  std::vector<std::optional<PostScriptConversion>> conversions(jobs.size());
  std::vector<std::function<int(int)>> works;
  std::vector<std::size_t> jobOfWork;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].failure) {
      conversions[i] = failure(*jobs[i].failure);
      continue;
    }
    works.emplace_back([&job = jobs[i]](int messageFd) { return job.run(messageFd); });
    jobOfWork.push_back(i);
  }
  const std::vector<std::optional<ChildOutcome>> outcomes =
      runInLimitedChildren(works, limits_, maxRunning, totalSeconds, whileWaiting_);
  for (std::size_t w = 0; w < outcomes.size(); ++w) {
    if (outcomes[w])
      conversions[jobOfWork[w]] = resultOf(*outcomes[w], jobs[jobOfWork[w]].output);
  }
  return conversions;
}

}  // namespace platform
