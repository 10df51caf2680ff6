// Runs a reader's inputs in a child process that the driver watches, since a bad memory access
// or a trap ends a process here without a word: the child posts the seed of each input before it
// reads it, so that a crash or a hang names its input.
#pragma once

#include <cstdint>
#include <string_view>

#include "tests/fuzz/readers.h"

// How long one input may take before it counts as a hang.
inline constexpr std::uint32_t kInputTimeLimitMs = 30000;

struct FuzzTally {
  std::uint32_t inputs = 0;
  std::uint32_t faults = 0;
  double seconds = 0;  // from the reader's first child to the end of its last
};

// The seeds [first, first + count) of each reader, up to `jobs` children at a time. Each fault
// is printed with its reader and seed as it is found, and each reader's tally when it is done;
// the tallies come back in the readers' order.
std::vector<FuzzTally> RunWatched(std::span<const FuzzReader* const> readers, std::uint32_t first,
                                  std::uint32_t count, unsigned jobs);

// The child's side: reads the seeds, posting each to the watcher's progress block.
int RunChild(const FuzzReader& reader, std::uint32_t first, std::uint32_t count,
             std::string_view progress_name);

// Reads one input in this process and says how it went: 0 when no fault was seen.
int ReadOne(const FuzzReader& reader, FuzzScratch& scratch, const std::vector<std::string>& samples,
            std::uint32_t seed);
