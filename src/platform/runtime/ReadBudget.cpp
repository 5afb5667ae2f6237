/*
 * Keeps byte and time allowances as running remainders: an oversized byte charge is refused whole,
 * while time overspent just leaves zero.
 */
#include "platform/runtime/ReadBudget.h"

#include <algorithm>

namespace platform {

namespace {

ReadBudget::Limits& processDefaultLimits()
{
  static ReadBudget::Limits limits;
  return limits;
}

}  // namespace

ReadBudget::Limits ReadBudget::defaultLimits()
{
  return processDefaultLimits();
}

void ReadBudget::setDefaultLimits(Limits limits)
{
  processDefaultLimits() = limits;
}

bool ReadBudget::chargeBytes(std::uint64_t bytes)
{
  // Compared before subtracting, as the unsigned remainder would wrap; a charge of exactly the
  // rest passes.
  if (bytes > bytesLeft_) {
    ++refusals_;
    return false;
  }
  bytesLeft_ -= bytes;
  return true;
}

double ReadBudget::conversionSecondsFor(double longest) const
{
  // `longest` must not be negative, or the clamp's bounds cross.
  return std::clamp(secondsLeft_, 0.0, longest);
}

void ReadBudget::spendConversionSeconds(double seconds)
{
  // A negative duration gives nothing back; 8 spent of 5 leaves 0.
  secondsLeft_ = std::max(0.0, secondsLeft_ - std::max(0.0, seconds));
}

}  // namespace platform
