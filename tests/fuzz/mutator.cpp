#include "tests/fuzz/mutator.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Values that sit on the edges of lengths, counts, offsets and signs.
constexpr std::array<std::uint32_t, 14> kInterestingValues = {
    0,      1,      2,      0x7f,    0x80,       0xff,       0x100,
    0x7fff, 0x8000, 0xffff, 0x10000, 0x7fffffff, 0x80000000, 0xffffffff,
};

// Texts that the readers of text treat apart.
constexpr std::array<std::string_view, 22> kInterestingTexts = {
    "\"", "'",  "<", ">", "&", "&amp;", "]]>", "%",    "%%", "\\", "\\\\",
    "/",  "//", "|", ",", ";", "=",     ":",   "\r\n", "\n", "*",  std::string_view("\0", 1),
};

constexpr std::size_t kMaxInputSize = 1 << 16;

std::uint64_t HashName(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  return hash;
}

// A position in the input, its end included.
std::size_t Position(FuzzRandom& random, const std::string& input) {
  return random.Below(input.size() + 1);
}

// A length that is mostly short.
std::size_t Length(FuzzRandom& random) {
  return random.OneIn(8) ? 1 + random.Below(512) : 1 + random.Below(8);
}

void Mutate(FuzzRandom& random, std::string& input, const std::vector<std::string>& samples) {
  switch (random.Below(10)) {
    case 0:  // a bit flipped
      if (!input.empty())
        input[random.Below(input.size())] ^= static_cast<char>(1 << random.Below(8));
      break;
    case 1:  // a byte replaced
      if (!input.empty()) input[random.Below(input.size())] = static_cast<char>(random.Next());
      break;
    case 2:  // bytes inserted
      for (std::size_t count = Length(random), at = Position(random, input); count; --count) {
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                     static_cast<char>(random.Next()));
      }
      break;
    case 3: {  // bytes deleted
      const std::size_t at = Position(random, input);
      input.erase(at, Length(random));
      break;
    }
    case 4: {  // a stretch duplicated elsewhere
      const std::size_t from = Position(random, input);
      const std::string stretch = input.substr(from, Length(random));
      input.insert(Position(random, input), stretch);
      break;
    }
    case 5: {  // one byte repeated many times
      const std::size_t at = Position(random, input);
      const char c =
          at < input.size() && random.OneIn(2) ? input[at] : static_cast<char>(random.Next());
      input.insert(at, random.OneIn(4) ? 1 + random.Below(5000) : Length(random), c);
      break;
    }
    case 6: {  // an interesting value of 1, 2 or 4 bytes over what is there
      const std::uint32_t value = kInterestingValues[random.Below(kInterestingValues.size())];
      const std::size_t width = std::size_t{1} << random.Below(3);
      if (input.size() < width) break;
      const std::size_t at = random.Below(input.size() - width + 1);
      std::memcpy(input.data() + at, &value, width);  // little-endian, as the files are
      break;
    }
    case 7: {  // an interesting text inserted, or a number
      const std::size_t at = Position(random, input);
      if (random.OneIn(3)) {
        input.insert(at, std::to_string(static_cast<std::int32_t>(
                             kInterestingValues[random.Below(kInterestingValues.size())])));
      } else {
        input.insert(at, kInterestingTexts[random.Below(kInterestingTexts.size())]);
      }
      break;
    }
    case 8: {  // spliced with a stretch of another sample
      const std::string& other = samples[random.Below(samples.size())];
      const std::size_t from = random.Below(other.size() + 1);
      const std::string stretch = other.substr(from, Length(random) * 4);
      const std::size_t at = Position(random, input);
      if (random.OneIn(2)) {
        input.replace(at, stretch.size(), stretch);
      } else {
        input.insert(at, stretch);
      }
      break;
    }
    default:  // cut short
      input.resize(Position(random, input));
      break;
  }
  if (input.size() > kMaxInputSize) input.resize(kMaxInputSize);
}

}  // namespace

std::uint64_t FuzzRandom::Next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);  // splitmix64
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

std::string MakeFuzzInput(std::string_view reader, std::uint32_t seed,
                          const std::vector<std::string>& samples) {
  FuzzRandom random(HashName(reader) ^ seed);
  std::string input = samples[random.Below(samples.size())];
  if (random.OneIn(32)) return input;
  // Mostly one to four changes, at times many.
  const std::size_t changes = random.OneIn(8) ? 1 + random.Below(32) : 1 + random.Below(4);
  for (std::size_t i = 0; i < changes; ++i) Mutate(random, input, samples);
  return input;
}
