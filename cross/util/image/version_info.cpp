#include "cross/util/image/version_info.h"

#include "cross/util/image/resource_dir.h"
#include "cross/util/text/converted_text.h"

namespace {

constexpr std::uint16_t kVersionResourceId = VS_VERSION_INFO;
constexpr std::uint16_t kVersionType = 16;  // RT_VERSION
constexpr std::uint64_t kBlockHeaderSize = 3 * sizeof(std::uint16_t);
constexpr std::uint64_t kAlignment = sizeof(DWORD);
// The root block's length is 16 bits wide, so nothing of a version resource lies further out.
constexpr std::uint64_t kMaxVersionResource = UINT16_MAX;

constexpr std::wstring_view kRootKey = L"VS_VERSION_INFO";
constexpr std::wstring_view kVarFileInfo = L"VarFileInfo";
constexpr std::wstring_view kStringFileInfo = L"StringFileInfo";

// Blocks align on 32 bits from the start of the resource, as Windows' own reader counts them.
constexpr std::uint64_t Align(std::uint64_t offset) {
  return (offset + kAlignment - 1) & ~(kAlignment - 1);
}

// A key up to its terminator, which must come before `end`.
std::optional<std::wstring> ReadKey(const ByteReader& resource, std::uint64_t offset,
                                    std::uint64_t end) {
  std::wstring text;
  for (; offset + sizeof(wchar_t) <= end; offset += sizeof(wchar_t)) {
    const std::optional<wchar_t> ch = resource.Read<wchar_t>(offset);
    if (!ch) return std::nullopt;
    if (*ch == L'\0') return text;
    text += *ch;
  }
  return std::nullopt;
}

// Text up to its terminator or to `end`, whichever comes first.
std::wstring ReadValueText(const ByteReader& resource, std::uint64_t offset, std::uint64_t end) {
  std::wstring text;
  for (; offset + sizeof(wchar_t) <= end; offset += sizeof(wchar_t)) {
    const std::optional<wchar_t> ch = resource.Read<wchar_t>(offset);
    if (!ch || *ch == L'\0') break;
    text += *ch;
  }
  return text;
}

enum class Walk { kGoOn, kFound, kBroken };

// Visits the blocks that follow one another from `offset` up to `end`, until one visit gives
// another result than kGoOn. Every step moves forward, and a block of length 0 breaks the walk.
Walk WalkBlocks(const ByteReader& resource, std::uint64_t offset, std::uint64_t end,
                const auto& visit) {
  while (offset < end) {
    const std::optional<QxVersionBlock> block = QxVersionBlock::Read(resource, offset);
    if (!block || block->length == 0) return Walk::kBroken;
    if (const Walk result = visit(*block); result != Walk::kGoOn) return result;
    offset = block->GetNext();
  }
  return Walk::kGoOn;
}

}  // namespace

std::optional<QxVersionBlock> QxVersionBlock::Read(const ByteReader& resource,
                                                   std::uint64_t offset) {
  const std::optional<std::uint16_t> length = resource.Read<std::uint16_t>(offset);
  const std::optional<std::uint16_t> value_length = resource.Read<std::uint16_t>(offset + 2);
  const std::optional<std::uint16_t> type = resource.Read<std::uint16_t>(offset + 4);
  if (!length || !value_length || !type) return std::nullopt;
  std::optional<std::wstring> key = ReadKey(resource, offset + kBlockHeaderSize, offset + *length);
  if (!key) return std::nullopt;
  return QxVersionBlock{offset, *length, *value_length, *type, std::move(*key)};
}

std::uint64_t QxVersionBlock::GetHeaderSize() const {
  const std::uint64_t size = kBlockHeaderSize + (key.size() + 1) * sizeof(wchar_t);
  return Align(offset + size) - offset;
}

std::uint64_t QxVersionBlock::GetNext() const { return Align(GetEnd()); }

QxVersionInfo::QxVersionInfo(HMODULE module) {
  HRSRC resource =
      FindResourceA(module, MAKEINTRESOURCEA(kVersionResourceId), MAKEINTRESOURCEA(kVersionType));
  const HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data) {
    block_ = ByteReader({static_cast<const std::uint8_t*>(data), SizeofResource(module, resource)});
  }
}

QxVersionInfo::QxVersionInfo(const QxStr& path, bool want_64_bit)
    : image_(std::make_unique<QxPeImage>(path, want_64_bit)), image_64_bit_(image_->Is64Bit()) {
  if (image_64_bit_ == want_64_bit) {
    if (const std::optional<QxResourceDir> root = QxResourceDir::OpenRoot(*image_)) {
      if (const std::optional<QxResourceDir> versions = root->OpenSubdir(kVersionType)) {
        // The last entry, though in practice there is only one.
        for (std::optional<QxResourceEntry> entry; versions->NextEntry(entry);) {
          if (std::optional<Bytes> data = versions->GetData(*entry, kMaxVersionResource)) {
            image_block_ = std::move(*data);
            block_ = ByteReader(image_block_);
          }
        }
      }
    }
  }
  if (!IsOk()) image_.reset();
}

std::optional<QxVersionBlock> QxVersionInfo::ReadRoot() const {
  std::optional<QxVersionBlock> root = QxVersionBlock::Read(block_, 0);
  if (!root || root->key != kRootKey) return std::nullopt;
  return root;
}

std::optional<QxFixedVersion> QxVersionInfo::GetFixedVersion() const {
  const std::optional<QxVersionBlock> root = ReadRoot();
  if (!root || root->value_length == 0) return std::nullopt;
  const std::optional<VS_FIXEDFILEINFO> fixed =
      block_.Read<VS_FIXEDFILEINFO>(root->GetValueOffset());
  if (!fixed) return std::nullopt;
  return QxFixedVersion{fixed->dwFileVersionMS, fixed->dwFileVersionLS, fixed->dwFileOS};
}

std::optional<QxStr> QxVersionInfo::QueryValue(std::string_view name) const {
  const std::optional<QxVersionBlock> root = ReadRoot();
  if (!root) return std::nullopt;
  std::optional<QxVersionBlock> child =
      QxVersionBlock::Read(block_, Align(root->GetValueOffset() + root->value_length));
  if (child && child->key == kVarFileInfo) {
    child = QxVersionBlock::Read(block_, child->GetNext());
  }
  if (!child || child->key != kStringFileInfo) return std::nullopt;

  const std::wstring wanted = QwConvertedText::WideFromAnsi(name);
  std::optional<QxStr> value;
  // A string table for each language and code page, and the strings in each.
  WalkBlocks(block_, child->GetValueOffset(), child->GetEnd(), [&](const QxVersionBlock& table) {
    return WalkBlocks(block_, table.GetValueOffset(), table.GetEnd(),
                      [&](const QxVersionBlock& string) {
                        if (string.key != wanted || string.value_length == 0) return Walk::kGoOn;
                        // The value's length counts characters in some files and bytes in others,
                        // so the text ends at its terminator.
                        value = QwConvertedText::AnsiFromWide(
                            ReadValueText(block_, string.GetValueOffset(), string.GetEnd()));
                        return Walk::kFound;
                      });
  });
  return value;
}
