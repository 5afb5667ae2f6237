#pragma once
// Where printed PDF goes to reach a printer: the printing system (CUPS)
// unless a test installs a queue of its own.

#include "platform/runtime/Result.h"

#include <string>

namespace platform {

class PrintQueue {
public:
  struct Job {
    std::string printer;  // empty: the default printer
    std::string title;
    std::string pdfPath;
    int copies = 1;
  };

  virtual ~PrintQueue();
  // Hands the file to the printer; it may be removed once this answers.
  virtual Result<void> submit(const Job& job) = 0;

  // The installed queue, else the printing system's.
  static PrintQueue& shared();
  // None puts the printing system's back.
  static void install(PrintQueue* queue);
};

}  // namespace platform
