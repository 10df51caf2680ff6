#include "cross/util/text/command_line.h"

#include <algorithm>
#include <string>

#include "cross/util/text/multibyte.h"

namespace {

constexpr std::string_view kBlanks = " \t";
// What makes an argument need quotes.
constexpr std::string_view kQuoteWorthy = " \t\"";

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// Builds the arguments within the limits. Every text put in leaves room for its terminator.
class ArgumentWriter {
 public:
  ArgumentWriter(std::size_t max_arguments, std::size_t max_characters)
      : max_arguments_(max_arguments), max_characters_(max_characters) {}

  // False, and the split is incomplete, when no further argument may start.
  bool Start() {
    if (result_.arguments.size() >= max_arguments_ || result_.characters >= max_characters_) {
      return Stop();
    }
    result_.arguments.emplace_back();
    ++result_.characters;
    return true;
  }

  // False when the text does not fit: the argument then ends with the whole characters that do, and
  // the split with it.
  bool Put(std::string_view text) {
    const std::string_view part = CutToLength(text, max_characters_ - result_.characters);
    result_.arguments.back() += part;
    result_.characters += part.size();
    return part.size() == text.size() || Stop();
  }

  bool IsLast() const { return result_.arguments.size() >= max_arguments_; }
  bool Stop() {
    result_.complete = false;
    return false;
  }
  CommandLineArguments Take() { return std::move(result_); }

 private:
  const std::size_t max_arguments_;
  const std::size_t max_characters_;
  CommandLineArguments result_;
};

// Puts the program name, quoted or not, and returns the rest of the line, or none when a limit
// ended the split.
std::optional<std::string_view> PutProgramName(std::string_view line, ArgumentWriter& writer) {
  std::size_t end;
  std::size_t next;
  if (line.starts_with('"')) {
    line.remove_prefix(1);
    end = std::min(FindChar(line, '"'), line.size());
    next = std::min(end + 1, line.size());
  } else {
    end = next = std::min(line.find_first_of(kBlanks), line.size());
  }
  // Neither a quote nor a blank is ever the trail byte of a character.
  if (!writer.Put(line.substr(0, end))) return std::nullopt;
  return line.substr(next);
}

// Puts one argument and returns the rest of the line, or none when a limit ended the split.
std::optional<std::string_view> PutArgument(std::string_view line, ArgumentWriter& writer) {
  bool quoted = false;
  std::size_t i = 0;
  const auto put = [&](std::string_view text, std::size_t consumed) {
    i += consumed;
    return writer.Put(text);
  };
  while (i < line.size() && (quoted || !IsBlank(line[i]))) {
    bool fits = true;
    if (line[i] == '\\') {
      const std::size_t run = std::min(line.find_first_not_of('\\', i), line.size()) - i;
      const bool before_quote = i + run < line.size() && line[i + run] == '"';
      const std::string backslashes(before_quote ? run / 2 : run, '\\');
      fits = put(backslashes, run);
      if (fits && before_quote && run % 2 == 1) fits = put("\"", 1);
    } else if (line[i] == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        fits = put("\"", 2);
      } else {
        quoted = !quoted;
        ++i;
      }
    } else {
      const std::size_t length = CharLength(line, i);
      fits = put(line.substr(i, length), length);
    }
    if (!fits) return std::nullopt;
  }
  return line.substr(i);
}

// The program name takes no escapes: it is quoted as it is, or not at all.
std::optional<QxStr> WriteProgramName(const QxStr& name) {
  const std::string_view text = name;
  const bool has_quote = FindChar(text, '"') != kNotFound;
  if (text.empty() || text.find_first_of(kBlanks) != std::string_view::npos) {
    if (has_quote) return std::nullopt;
    return QxStr("\"") + name + '"';
  }
  if (text.starts_with('"')) return std::nullopt;
  return name;
}

void WriteArgument(std::string_view argument, std::string& line) {
  if (!argument.empty() && argument.find_first_of(kQuoteWorthy) == std::string_view::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < argument.size(); i += CharLength(argument, i)) {
    if (argument[i] == '\\') {
      ++backslashes;
      line += '\\';
      continue;
    }
    // The backslashes before a quote are doubled, and the quote itself is escaped.
    if (argument[i] == '"') line.append(backslashes + 1, '\\');
    backslashes = 0;
    line.append(argument.substr(i, CharLength(argument, i)));
  }
  // Those before the closing quote are doubled too.
  line.append(backslashes, '\\');
  line += '"';
}

}  // namespace

CommandLineArguments QwSplitCommandLine(std::string_view line, std::size_t max_arguments,
                                        std::size_t max_characters) {
  ArgumentWriter writer(max_arguments ? max_arguments : kMaxCommandLineArguments,
                        max_characters ? max_characters : kMaxCommandLineCharacters);
  if (!writer.Start()) return writer.Take();
  std::optional<std::string_view> rest = PutProgramName(line, writer);
  while (rest) {
    rest->remove_prefix(std::min(rest->find_first_not_of(kBlanks), rest->size()));
    if (rest->empty() || !writer.Start()) break;
    if (writer.IsLast()) {
      writer.Stop();
      break;
    }
    rest = PutArgument(*rest, writer);
  }
  return writer.Take();
}

std::optional<QxStr> QwJoinCommandLine(const std::vector<QxStr>& arguments) {
  if (arguments.empty()) return QxStr();
  const std::optional<QxStr> program = WriteProgramName(arguments.front());
  if (!program) return std::nullopt;
  std::string line(program->View());
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    line += ' ';
    WriteArgument(arguments[i], line);
  }
  return QxStr(line);
}
