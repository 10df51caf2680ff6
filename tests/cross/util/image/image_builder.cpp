#include "tests/cross/util/image/image_builder.h"

#include "cross/util/base/win32.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kNewHeader = 0x40;
constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAddress = 0x1000;
constexpr std::uint16_t kVersionType = 16;
constexpr std::uint16_t kVersionId = 1;
constexpr std::uint16_t kEnglish = 0x409;

void Align(std::string& bytes, std::size_t alignment) {
  bytes.resize((bytes.size() + alignment - 1) / alignment * alignment, '\0');
}

template <class T>
void Append(std::string& bytes, T value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string DosHeader(std::uint16_t relocations) {
  std::string header(kNewHeader, '\0');
  header[0] = 'M';
  header[1] = 'Z';
  Poke<std::uint16_t>(header, 0x18, relocations);
  Poke<std::uint32_t>(header, 0x3C, kNewHeader);
  return header;
}

// A directory with one numbered entry that leads to `target`, an offset from the root.
void AppendDirectory(std::string& section, std::uint16_t id, std::uint32_t target) {
  Append(section, IMAGE_RESOURCE_DIRECTORY{});
  Poke<std::uint16_t>(section, section.size() - 2, 1);
  Append<std::uint32_t>(section, id);
  Append<std::uint32_t>(section, target);
}

}  // namespace

std::string BuildVersionBlock(const VersionNode& node) {
  std::string block(6, '\0');
  for (const char16_t ch : node.key) Append(block, ch);
  Append(block, char16_t{0});
  Align(block, 4);
  block += node.value;
  for (const VersionNode& child : node.children) {
    Align(block, 4);
    block += BuildVersionBlock(child);
  }
  const std::uint16_t value_length =
      node.text ? (node.empty_length ? 0 : node.value.size() / 2) : node.value.size();
  Poke<std::uint16_t>(block, 0, block.size());
  Poke<std::uint16_t>(block, 2, value_length);
  Poke<std::uint16_t>(block, 4, node.text ? 1 : 0);
  return block;
}

std::string BuildVersionResource(const std::vector<VersionNode>& tables, bool var_file_info_first) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  fixed.dwFileVersionMS = 0x00010002;
  fixed.dwFileVersionLS = 0x00030004;
  fixed.dwFileOS = VOS_NT_WINDOWS32;
  const VersionNode strings{u"StringFileInfo", "", tables};
  const VersionNode variables{
      u"VarFileInfo", "", {{u"Translation", std::string("\x09\x04\xE4\x04", 4), {}}}};
  VersionNode root{
      u"VS_VERSION_INFO", std::string(reinterpret_cast<const char*>(&fixed), sizeof fixed), {}};
  root.children =
      var_file_info_first ? std::vector{variables, strings} : std::vector{strings, variables};
  return BuildVersionBlock(root);
}

ImageLayout BuildImage(bool is_64_bit, const std::string& version) {
  ImageLayout image;
  std::string& bytes = image.bytes;
  bytes = DosHeader(0x40);
  bytes += std::string("PE\0\0", 4);
  IMAGE_FILE_HEADER file{};
  file.Machine = is_64_bit ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
  file.NumberOfSections = 1;
  file.SizeOfOptionalHeader =
      is_64_bit ? sizeof(IMAGE_OPTIONAL_HEADER64) : sizeof(IMAGE_OPTIONAL_HEADER32);
  file.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_DLL;
  Append(bytes, file);
  image.optional_header = bytes.size();

  // The resource section: the type, name and language levels, the data entry, then the data.
  std::string section;
  if (!version.empty()) {
    AppendDirectory(section, kVersionType, IMAGE_RESOURCE_DATA_IS_DIRECTORY | 24);
    AppendDirectory(section, kVersionId, IMAGE_RESOURCE_DATA_IS_DIRECTORY | 48);
    AppendDirectory(section, kEnglish, 72);
    IMAGE_RESOURCE_DATA_ENTRY data{};
    data.OffsetToData = kSectionAddress + 88;
    data.Size = version.size();
    Append(section, data);
    section += version;
  }
  const std::uint32_t section_size = section.size();
  Align(section, kFileAlignment);

  const auto fill = [&](auto& optional) {
    optional.AddressOfEntryPoint = 0;
    optional.SectionAlignment = 0x1000;
    optional.FileAlignment = kFileAlignment;
    optional.SizeOfImage = kSectionAddress + 0x1000;
    optional.SizeOfHeaders = kFileAlignment;
    optional.Subsystem = IMAGE_SUBSYSTEM_WINDOWS_GUI;
    optional.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    if (!version.empty()) {
      optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE] = {kSectionAddress, section_size};
    }
    Append(bytes, optional);
  };
  if (is_64_bit) {
    IMAGE_OPTIONAL_HEADER64 optional{};
    optional.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    fill(optional);
  } else {
    IMAGE_OPTIONAL_HEADER32 optional{};
    optional.Magic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    fill(optional);
  }
  image.section_table = bytes.size();
  IMAGE_SECTION_HEADER header{};
  std::copy_n(".rsrc", 5, header.Name);
  header.Misc.VirtualSize = section_size;
  header.VirtualAddress = kSectionAddress;
  header.SizeOfRawData = section.size();
  header.PointerToRawData = kFileAlignment;
  header.Characteristics = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ;
  Append(bytes, header);
  Align(bytes, kFileAlignment);
  image.resources = bytes.size();
  image.version_entry = image.resources + 72;
  image.version_data = image.resources + 88;
  bytes += section;
  return image;
}

std::string BuildOlderImage(const std::string& signature) {
  std::string bytes = DosHeader(0x40) + signature;
  bytes.resize(0x80, '\0');
  return bytes;
}
