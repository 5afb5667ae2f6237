#pragma once
// The random values behind the position, width and angle jitter of brush
// strokes. Each draw takes 31 random bits r and gives two values in [-1, 1]
// on steps of 1/1023: the first from the low ten bits of r, positive when
// bit 10 is set; the second from bits 16 to 25, positive when bit 26 is
// set. The generator can be seeded, so that a stroke painted again with the
// same seed jitters the same way.

#include <cstdint>
#include <random>

class PVJitterGenerator {
public:
  PVJitterGenerator() = default;
  explicit PVJitterGenerator(std::uint32_t seed) : engine_(seed) {}

  void seed(std::uint32_t seed) { engine_.seed(seed); }
  // 31 random bits.
  std::uint32_t nextBits() { return static_cast<std::uint32_t>(engine_() >> 1); }
  // Fills both with one draw's values and answers the second.
  double randomJitter(double& first, double& second);

  // The two values of the draw r.
  static void jitterFromBits(std::uint32_t r, double& first, double& second);

  // The generator the brush tools share.
  static PVJitterGenerator& shared();

private:
  std::mt19937 engine_;
};

// One draw of the shared generator: fills both and answers the second.
double randomJitter(double& first, double& second);
