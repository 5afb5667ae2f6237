/*
 * Splits one random draw into two signed values, for a generator of the caller's own or the shared
 * one.
 */
#include "graphics/brushes/PVJitterGenerator.h"

namespace {

double signedSteps(std::uint32_t r, int shift, std::uint32_t signBit)
{
  // Dividing by 1023 rather than 1024 lets ten set bits reach exactly 1.
  double magnitude = static_cast<double>((r >> shift) & 0x3FFu) / 1023.0;
  return (r & signBit) ? magnitude : -magnitude;
}

}  // namespace

// For r = 0x03FF07FF, first is 1 because bit 10 is set, and second is -1 because bit 26 is clear.
void PVJitterGenerator::jitterFromBits(std::uint32_t r, double& first, double& second)
{
  first = signedSteps(r, 0, 0x400u);
  second = signedSteps(r, 16, 0x4000000u);
}

double PVJitterGenerator::randomJitter(double& first, double& second)
{
  jitterFromBits(nextBits(), first, second);
  return second;
}

PVJitterGenerator& PVJitterGenerator::shared()
{
  static PVJitterGenerator generator;
  return generator;
}

double randomJitter(double& first, double& second)
{
  return PVJitterGenerator::shared().randomJitter(first, second);
}
