#include "platform/pdf/PostScriptConverter.h"

#include "platform/system/FileBytes.h"
#include "platform/system/LimitedChildProcess.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/system/TemporaryFolder.h"

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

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

}  // namespace

PostScriptConversion PostScriptConverter::convertFile(const std::string& path) const
{
  std::error_code error;
  // An absolute path cannot be taken for one of Ghostscript's switches.
  const std::filesystem::path input = std::filesystem::absolute(path, error);
  if (error || !std::filesystem::is_regular_file(input, error))
    return failure("cannot read the PostScript file " + path);
  const std::optional<TemporaryFolder> work = conversionFolder();
  if (!work)
    return failure("no temporary folder for the conversion");
  return run(input.string(), work->path());
}

PostScriptConversion PostScriptConverter::convertData(std::span<const std::uint8_t> data) const
{
  if (data.empty())
    return failure("the PostScript data is empty");
  const std::optional<TemporaryFolder> work = conversionFolder();
  if (!work)
    return failure("no temporary folder for the conversion");
  const std::string input = work->path() + "/input.eps";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out)
      return failure("cannot write the PostScript data for the conversion");
  }
  return run(input, work->path());
}

PostScriptConversion PostScriptConverter::run(const std::string& inputPath, const std::string& workFolder) const
{
  const std::string outputPath = workFolder + "/converted.pdf";
  std::vector<std::string> arguments = {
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
  std::vector<char*> argv;
  for (std::string& a : arguments)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  const ChildOutcome end = runInLimitedChild(
      [&](int messageFd) { return runGhostscript(argv, messageFd, workFolder); }, limits_);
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

}  // namespace platform
