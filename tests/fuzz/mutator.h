// Inputs for the fuzzing driver: each one made from a reader's samples by seeded mutations, so that
// its seed alone makes it again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A small generator whose sequence is fixed by its seed on every platform.
class FuzzRandom {
 public:
  explicit FuzzRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next();
  // Below `bound`, which is not 0.
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }
  bool OneIn(std::size_t chance) { return Below(chance) == 0; }

 private:
  std::uint64_t state_;
};

// The input of that seed for the reader of that name: one of the samples, now and then as it is,
// mostly after a few bit flips, byte inserts, deletions, duplications of a stretch or of markup,
// splices with another sample, and interesting values. Half of the inputs of a reader of markup
// take only changes that keep it well-formed.
std::string MakeFuzzInput(std::string_view reader, std::uint32_t seed,
                          const std::vector<std::string>& samples, bool markup);
