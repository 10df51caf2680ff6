// The fuzzing driver: seeded mutations of valid samples, fed to each reader of outside input.
//
//   fuzz [--reader NAME] [--seed FIRST] [--count N] [--jobs J]
//
// Reads the inputs of N seeds (300) from FIRST (1) on, for every reader or the one named, each
// reader's inputs in a watched child, J children at a time. With --seed and no --count, reads that
// one input here, as a replay.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/watched_run.h"

namespace {

constexpr std::uint32_t kDefaultCount = 300;

int Usage() {
  std::printf("usage: fuzz [--reader NAME] [--seed FIRST] [--count N] [--jobs J]\nreaders:");
  for (const FuzzReader& reader : FuzzReaders()) {
    std::printf(" %.*s", static_cast<int>(reader.name.size()), reader.name.data());
  }
  std::printf("\n");
  return 2;
}

struct Options {
  std::string_view reader;
  std::string_view child;     // the reader of a child's run
  std::string_view progress;  // a child's progress block
  std::uint32_t seed = 1;
  std::uint32_t count = 0;
  unsigned jobs = 1;
  bool seed_given = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (i + 1 == argc) return false;
    const char* const value = argv[++i];
    const auto number = [value] {
      return static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
    };
    if (name == "--reader") {
      options.reader = value;
    } else if (name == "--seed") {
      options.seed = number(), options.seed_given = true;
    } else if (name == "--count") {
      options.count = number();
    } else if (name == "--jobs") {
      options.jobs = std::max<unsigned>(1, number());
    } else if (name == "--child") {
      options.child = value;
    } else if (name == "--progress") {
      options.progress = value;
    } else {
      return false;
    }
  }
  return true;
}

int Replay(const FuzzReader& reader, std::uint32_t seed) {
  FuzzScratch scratch;
  const std::vector<std::string> samples = reader.samples(scratch);
  const int fault = ReadOne(reader, scratch, samples, seed);
  if (!fault)
    std::printf("reader %.*s seed %lu: no fault\n", static_cast<int>(reader.name.size()),
                reader.name.data(), static_cast<unsigned long>(seed));
  return fault;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  if (!options.child.empty()) {
    const FuzzReader* const reader = FindFuzzReader(options.child);
    return reader ? RunChild(*reader, options.seed, options.count, options.progress) : 2;
  }

  std::vector<const FuzzReader*> readers;
  for (const FuzzReader& reader : FuzzReaders()) {
    if (options.reader.empty() || reader.name == options.reader) readers.push_back(&reader);
  }
  if (readers.empty()) return Usage();
  if (options.seed_given && options.count == 0) {
    if (readers.size() != 1) return Usage();
    return Replay(*readers.front(), options.seed);
  }

  const std::uint32_t count = options.count ? options.count : kDefaultCount;
  std::printf("seeds %lu to %lu of %zu readers, %u at a time\n",
              static_cast<unsigned long>(options.seed),
              static_cast<unsigned long>(options.seed + count - 1), readers.size(), options.jobs);
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<FuzzTally> tallies = RunWatched(readers, options.seed, count, options.jobs);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  std::uint32_t faults = 0;
  std::uint32_t inputs = 0;
  for (const FuzzTally& tally : tallies) inputs += tally.inputs, faults += tally.faults;
  std::printf("%lu inputs in %.1f s, %lu faults\n", static_cast<unsigned long>(inputs),
              elapsed.count(), static_cast<unsigned long>(faults));
  return faults ? 1 : 0;
}
