#pragma once
// The one seeded random generator of the game. Same seed, same run.
#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }
  // Integer in [min, max_exclusive); returns min when the range is empty.
  int range(int min, int max_exclusive);
  // Float in [min, max].
  float range(float min, float max);
  // Float in [0, 1].
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace eng
