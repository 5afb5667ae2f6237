#pragma once
// What reading one document may spend in all, however many pictures it
// holds. Each stream and each picture has its own limit, but a small file
// can repeat a picture that stays within them a dozen times, or place many
// pictures that each stall their conversion for its full time: without a
// total, a few kilobytes take gigabytes or minutes. The reader of a
// document makes one budget and every reader below it charges against it:
// the bytes decompressed and the pixels made (charged before the memory is
// taken, so the excess is refused without being allocated), and the time
// its pictures' preparation takes: the conversions of its EPS pictures and
// the trials of its placed PDF pages in child processes, and the opening
// and drawing for picking of those pages in this one.

#include <cstdint>
#include <functional>

namespace platform {

class ReadBudget {
public:
  struct Limits {
    // Bytes decompressed plus bytes of pixels, across the whole document.
    std::uint64_t bytes = std::uint64_t{4} << 30;
    // Seconds the conversions, trials and in-process drawing of the
    // document's pictures take together.
    double conversionSeconds = 60;
  };

  // A budget of the process's default limits.
  ReadBudget() : ReadBudget(defaultLimits()) {}
  explicit ReadBudget(Limits limits)
      : limits_(limits), bytesLeft_(limits.bytes), secondsLeft_(limits.conversionSeconds)
  {
  }

  // The limits new budgets get; a program or test may set others.
  static Limits defaultLimits();
  static void setDefaultLimits(Limits limits);

  const Limits& limits() const { return limits_; }

  // Takes `bytes` from what is left: false, taking nothing, when fewer are
  // left.
  bool chargeBytes(std::uint64_t bytes);
  std::uint64_t bytesLeft() const { return bytesLeft_; }
  // How many charges were refused so far: a reader that got nothing back
  // from a lower one tells a refusal from damage by it.
  std::uint64_t refusals() const { return refusals_; }

  // The time the next conversion or trial may take: what is left, at most
  // `longest`.
  double conversionSecondsFor(double longest) const;
  // Takes the time a conversion or trial took from what is left.
  void spendConversionSeconds(double seconds);
  bool conversionTimeLeft() const { return secondsLeft_ > 0; }

  // Called often while a child converts, tries or draws a picture for the
  // read: a window showing the wait keeps painting. Called on the thread
  // that reads; none by default.
  void setWhileWaiting(std::function<void()> whileWaiting) { whileWaiting_ = std::move(whileWaiting); }
  const std::function<void()>& whileWaiting() const { return whileWaiting_; }

private:
  Limits limits_;
  std::uint64_t bytesLeft_;
  double secondsLeft_;
  std::uint64_t refusals_ = 0;
  std::function<void()> whileWaiting_;
};

}  // namespace platform
