#include "tests/fuzz/readers.h"

#include <ranges>

#include "tests/support/fact_tree.h"

FuzzScratch::FuzzScratch() : tree(MakeFactTree({})) {
  summary.hostName = "host";
  summary.userName = "bob";
  summary.description = "The printer does not print";
}

std::string FuzzNested(std::string_view open, int levels, std::string_view inside,
                       std::string_view close) {
  std::string text;
  text.reserve((open.size() + close.size()) * levels + inside.size());
  for (int level = 0; level < levels; ++level) text += open;
  text += inside;
  for (int level = 0; level < levels; ++level) text += close;
  return text;
}

std::span<const FuzzReader> FuzzReaders() {
  static const std::vector<FuzzReader> readers = [] {
    std::vector<FuzzReader> all = FileReaders();
    std::ranges::move(TextReaders(), std::back_inserter(all));
    return all;
  }();
  return readers;
}

const FuzzReader* FindFuzzReader(std::string_view name) {
  for (const FuzzReader& reader : FuzzReaders()) {
    if (reader.name == name) return &reader;
  }
  return nullptr;
}
