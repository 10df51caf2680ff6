// Small executables for the readers of images, built here byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One block of a version resource, with the blocks below it.
struct VersionNode {
  std::u16string key;
  std::string value;
  std::vector<VersionNode> children;
  // Text values count characters with their terminator, binary ones bytes.
  bool text = false;
  // For a text value: 0 instead of its length.
  bool empty_length = false;
};

std::string BuildVersionBlock(const VersionNode& node);

// A version resource with the file version 1.2.3.4, and one string table for each of the given
// languages, each a table node of strings.
std::string BuildVersionResource(const std::vector<VersionNode>& tables, bool var_file_info_first);

struct ImageLayout {
  std::string bytes;
  // Offsets in the file.
  std::uint32_t optional_header;
  std::uint32_t section_table;
  std::uint32_t resources;
  std::uint32_t version_entry;  // the data entry of the version resource
  std::uint32_t version_data;
};

// A PE32 or PE32+ image with one section that holds the resource directory, and in it the given
// version resource, or none when it is empty.
ImageLayout BuildImage(bool is_64_bit, const std::string& version);

// An executable of an older kind: a DOS header whose new header at 0x40 starts with `signature`.
std::string BuildOlderImage(const std::string& signature);

template <class T>
void Poke(std::string& bytes, std::uint32_t offset, T value) {
  bytes.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
}
