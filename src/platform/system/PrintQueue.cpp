/*
 * Hands PDF files to CUPS as print jobs, through one process-wide queue that an installed one can
 * replace.
 */
#include "platform/system/PrintQueue.h"

#include <cups/cups.h>

#include <string>

namespace platform {

namespace {

class CupsPrintQueue : public PrintQueue {
public:
  Result<void> submit(const Job& job) override
  {
    const char* printer = job.printer.empty() ? cupsGetDefault() : job.printer.c_str();
    if (!printer)
      return Failure{"there is no printer to print to"};
    // Must start null: cupsAddOption allocates the array through this pointer, and each returned
    // count feeds the next call.
    cups_option_t* options = nullptr;
    int count = cupsAddOption("copies", std::to_string(job.copies).c_str(), 0, &options);
    count = cupsAddOption("document-format", "application/pdf", count, &options);
    const int id = cupsPrintFile(printer, job.pdfPath.c_str(), job.title.c_str(), count, options);
    cupsFreeOptions(count, options);
    // Zero means CUPS refused the job; any other id means queued, not yet printed.
    if (id == 0)
      return Failure{cupsLastErrorString()};
    return {};
  }
};

PrintQueue*& installedQueue()
{
  static PrintQueue* queue = nullptr;
  return queue;
}

}  // namespace

PrintQueue::~PrintQueue() = default;

PrintQueue& PrintQueue::shared()
{
  static CupsPrintQueue cups;
  return installedQueue() ? *installedQueue() : cups;
}

void PrintQueue::install(PrintQueue* queue)
{
  // Not owned, so it must outlive its use; null brings the CUPS queue back.
  installedQueue() = queue;
}

}  // namespace platform
