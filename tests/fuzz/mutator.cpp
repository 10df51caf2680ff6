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

// Inputs grow to this, or to a little more than a larger sample, such as one that nests deep.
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

// Half of the bytes are printable, so that a text stays text more often.
char Byte(FuzzRandom& random) {
  return static_cast<char>(random.OneIn(2) ? ' ' + random.Below(95) : random.Next());
}

// Where a markup element may begin: at a "<", or anywhere when there is none.
std::size_t ElementStart(FuzzRandom& random, const std::string& input) {
  const std::size_t at = input.find('<', Position(random, input));
  return at == std::string::npos ? input.rfind('<') : at;
}

void Mutate(FuzzRandom& random, std::string& input, const std::vector<std::string>& samples,
            std::size_t limit) {
  switch (random.Below(11)) {
    case 0:  // a bit flipped
      if (!input.empty())
        input[random.Below(input.size())] ^= static_cast<char>(1 << random.Below(8));
      break;
    case 1:  // a byte replaced
      if (!input.empty()) input[random.Below(input.size())] = Byte(random);
      break;
    case 2:  // bytes inserted
      for (std::size_t count = Length(random), at = Position(random, input); count; --count) {
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), Byte(random));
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
    case 9: {  // markup from a "<" to a later ">" copied to before another "<"
      const std::size_t from = ElementStart(random, input);
      if (from == std::string::npos) break;
      std::size_t to = from;
      for (std::size_t count = 1 + random.Below(8); count && to != std::string::npos; --count) {
        to = input.find('>', to + 1);
      }
      if (to == std::string::npos) to = input.size() - 1;
      const std::string element = input.substr(from, to - from + 1);
      input.insert(ElementStart(random, input), element);
      break;
    }
    default:  // cut short
      input.resize(Position(random, input));
      break;
  }
  if (input.size() > limit) input.resize(limit);
}

// Whether the position is in a text or an attribute value of the markup, where a character that
// no markup needs leaves the document well-formed.
bool InValue(const std::string& input, std::size_t at) {
  bool in_tag = false;
  char quote = 0;
  for (std::size_t i = 0; i < at; ++i) {
    const char c = input[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (in_tag) {
      if (c == '"' || c == '\'') quote = c;
      if (c == '>') in_tag = false;
    } else if (c == '<') {
      in_tag = true;
    }
  }
  return !in_tag || quote;
}

bool IsMarkup(char c) { return std::string_view("<>&\"'").find(c) != std::string_view::npos; }

// A printable character that no markup needs.
char ValueByte(FuzzRandom& random) {
  char c;
  do c = static_cast<char>(' ' + random.Below(95));
  while (IsMarkup(c));
  return c;
}

// The end of the element that begins at the position, after its end tag; none when it is not
// closed.
std::size_t ElementEnd(const std::string& input, std::size_t from) {
  int depth = 0;
  for (std::size_t at = from; (at = input.find('<', at)) != std::string::npos;) {
    const std::size_t close = input.find('>', at);
    if (close == std::string::npos) return close;
    if (input[at + 1] == '/') {
      --depth;
    } else if (input[at + 1] != '?' && input[at + 1] != '!' && input[close - 1] != '/') {
      ++depth;
    }
    at = close + 1;
    if (depth <= 0) return at;
  }
  return std::string::npos;
}

// A change that keeps markup well-formed: characters changed, added or taken in a text or an
// attribute value, or a whole element copied before another.
void MutateValues(FuzzRandom& random, std::string& input) {
  std::size_t at = Position(random, input);
  for (int tries = 0; tries < 8 && !InValue(input, at); ++tries) at = Position(random, input);
  if (!InValue(input, at)) return;
  switch (random.Below(5)) {
    case 0:  // a character replaced
      if (at < input.size() && !IsMarkup(input[at])) input[at] = ValueByte(random);
      break;
    case 1:  // characters inserted
      for (std::size_t count = Length(random); count; --count) {
        input.insert(at, 1, ValueByte(random));
      }
      break;
    case 2:  // characters deleted, up to what begins markup or ends a value
      while (at < input.size() && (input[at] == '>' || !IsMarkup(input[at])) && !random.OneIn(6)) {
        input.erase(at, 1);
      }
      break;
    case 3:  // one character repeated many times
      input.insert(at, random.OneIn(4) ? 1 + random.Below(5000) : Length(random),
                   ValueByte(random));
      break;
    default: {  // an element copied whole
      const std::size_t from = ElementStart(random, input);
      if (from == std::string::npos || input.compare(from, 2, "</") == 0) break;
      const std::size_t end = ElementEnd(input, from);
      if (end == std::string::npos) break;
      const std::string element = input.substr(from, end - from);
      const std::size_t to = ElementStart(random, input);
      input.insert(to, element);
      break;
    }
  }
}

}  // namespace

std::uint64_t FuzzRandom::Next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);  // splitmix64
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

std::string MakeFuzzInput(std::string_view reader, std::uint32_t seed,
                          const std::vector<std::string>& samples, bool markup) {
  FuzzRandom random(HashName(reader) ^ seed);
  std::string input = samples[random.Below(samples.size())];
  if (random.OneIn(32)) return input;
  const std::size_t limit = std::max(kMaxInputSize, input.size() + input.size() / 8);
  // Half of the markup stays well-formed, to reach what reads the document past its parser.
  const bool well_formed = markup && random.OneIn(2);
  // Mostly one to four changes, at times many.
  const std::size_t changes = random.OneIn(8) ? 1 + random.Below(32) : 1 + random.Below(4);
  for (std::size_t i = 0; i < changes; ++i) {
    if (well_formed) {
      MutateValues(random, input);
      if (input.size() > limit) input.resize(limit);
    } else {
      Mutate(random, input, samples, limit);
    }
  }
  return input;
}
