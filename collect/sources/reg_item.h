// Items: entries of the machine's state that can be read, compared, written back, deleted and
// kept as one line of text. QxItemReg is the item of one registry value or key.
#pragma once

#include "cross/util/base/win32.h"

#include <objidl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cross/util/base/bytes.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/text/encoding.h"
#include "cross/util/text/qx_str.h"

// Flag bits of an item.
inline constexpr DWORD kItemMergeMultiSz = 4;  // written REG_MULTI_SZ strings join those present
inline constexpr DWORD kItemIsKey = 0x1000000;
inline constexpr DWORD kItemIsValue = 0x2000000;  // read from the registry or from a text line

// What UpdateSharedDllCount is to do.
struct QxSharedDllOptions {
  bool check = false;   // tell the shared DLL counters from plain items
  bool repair = false;  // and set a counter that is missing or 0 to 1
};

class QxItemBase {
 public:
  explicit QxItemBase(QxStr kind) : kind_(std::move(kind)) {}
  virtual ~QxItemBase() = default;

  virtual std::unique_ptr<QxItemBase> Clone() const = 0;
  // False, changing nothing, for an item of another kind.
  virtual bool Assign(const QxItemBase& other) = 0;
  virtual const QxStr& GetDisplayText() = 0;
  virtual void SetFromPath(std::string_view path) = 0;
  // Negative, zero or positive; -101 for an item of another kind.
  virtual int Compare(const QxItemBase& other) const = 0;

  // The text line, in the context's encoding. Parse must be given the encoding of the writer.
  virtual bool WriteText(FILE* file) const = 0;
  virtual bool WriteToStream(IStream* stream) const = 0;
  // Reads one line from `text`; `end` receives the offset after it, before its line end.
  virtual bool Parse(std::string_view text, std::size_t& end, Encoding encoding) = 0;

  virtual bool Exists() const { return false; }
  // False for an item of another kind; else `different` tells.
  virtual bool Equals(const QxItemBase& other, bool& different) const = 0;
  virtual bool Read() = 0;
  // A copy of this item, read afresh.
  virtual bool ReadCurrent(std::unique_ptr<QxItemBase>& current) const = 0;
  virtual void Reset() = 0;
  // True when the directory macros of any table changed the item.
  virtual bool ApplySubstitutions(const std::vector<const QwDirMacroTable*>& /*tables*/) {
    return false;
  }
  virtual bool Apply() { return true; }
  virtual bool Write() { return true; }
  virtual bool Delete() { return true; }
  // `plain` is false for a shared DLL counter.
  virtual bool UpdateSharedDllCount(const QxSharedDllOptions& /*options*/, bool& plain) {
    plain = true;
    return true;
  }
  QxStr GetKind() const { return kind_; }

  DWORD GetFlags() const { return flags_; }
  void SetFlags(DWORD flags) { flags_ = flags; }

 protected:
  QxItemBase(const QxItemBase&) = default;
  QxItemBase& operator=(const QxItemBase&) = default;

  bool text_valid_ = false;
  DWORD flags_ = 0;
  QxStr kind_;
  QxStr display_text_;
};

class QxItemReg final : public QxItemBase {
 public:
  QxItemReg();
  QxItemReg(const QxItemReg& other);
  QxItemReg& operator=(const QxItemReg& other);

  std::unique_ptr<QxItemBase> Clone() const override;
  bool Assign(const QxItemBase& other) override;
  // "HKLM\key path-value name"; a key ends with the hyphen.
  const QxStr& GetDisplayText() override;
  void SetFromPath(std::string_view path) override;
  int Compare(const QxItemBase& other) const override;
  bool WriteText(FILE* file) const override;
  bool WriteToStream(IStream* stream) const override;
  bool Parse(std::string_view text, std::size_t& end, Encoding encoding) override;
  bool Exists() const override;
  bool Equals(const QxItemBase& other, bool& different) const override;
  bool Read() override;
  bool ReadCurrent(std::unique_ptr<QxItemBase>& current) const override;
  void Reset() override;
  bool ApplySubstitutions(const std::vector<const QwDirMacroTable*>& tables) override;
  bool Apply() override { return Write(); }
  // Through the repair service when Windows refuses.
  bool Write() override;
  // True when the item is gone, or is a key that still holds something and so is kept.
  bool Delete() override;
  bool UpdateSharedDllCount(const QxSharedDllOptions& options, bool& plain) override;

  // The line that WriteText writes, in that encoding.
  std::string FormatLine(Encoding encoding) const;

  // Into `present`: its strings, then each new one it lacks, the case ignored. False unless both
  // are REG_MULTI_SZ.
  static bool MergeMultiSz(QxItemReg& present, const QxItemReg& added);

  HKEY GetRoot() const { return root_; }
  void SetRoot(HKEY root) { root_ = root, text_valid_ = false; }
  const QxStr& GetKeyPath() const { return key_path_; }
  void SetKeyPath(QxStr path) { key_path_ = std::move(path), text_valid_ = false; }
  const QxStr& GetValueName() const { return value_name_; }
  void SetValueName(QxStr name) { value_name_ = std::move(name), text_valid_ = false; }
  DWORD GetType() const { return type_; }
  void SetType(DWORD type) { type_ = type; }
  // The data, followed by one zero byte that its length does not count.
  const std::uint8_t* GetData() const { return data_.data(); }
  DWORD GetDataLength() const { return static_cast<DWORD>(data_.size() - 1); }
  ByteView GetDataView() const { return {data_.data(), data_.size() - 1}; }
  void SetData(ByteView data);
  bool IsKey() const { return flags_ & kItemIsKey; }

 private:
  HKEY root_ = nullptr;
  QxStr key_path_;
  QxStr value_name_;
  DWORD type_ = REG_NONE;
  Bytes data_;
};

// The path order of registry keys: letter case ignored, and a backslash before any other
// character, so that a key comes right before its subkeys.
int QxComparePathNoCase(std::string_view a, std::string_view b, char separator = '\\');

// The item interface through which the registry scan makes its records. Each takes a missing
// item as the table of its results says.
bool QxItemCreate(QxItemReg*& item);
bool QxItemDestroy(QxItemReg* item);
bool QxItemSetRoot(QxItemReg* item, HKEY root);
bool QxItemSetKeyPath(QxItemReg* item, const QxStr& path);
QxStr QxItemGetValueName(const QxItemReg* item);
bool QxItemSetValueName(QxItemReg* item, const char* name);
DWORD QxItemGetType(const QxItemReg* item);
bool QxItemSetType(QxItemReg* item, DWORD type);
const std::uint8_t* QxItemGetData(const QxItemReg* item);
bool QxItemSetData(QxItemReg* item, ByteView data);
DWORD QxItemGetDataLength(const QxItemReg* item);
bool QxItemSetFlags(QxItemReg* item, DWORD flags);
QxStr QxItemGetDisplayText(QxItemReg* item);
bool QxItemRead(QxItemReg* item);
bool QxItemSetFromPath(QxItemReg* item, std::string_view path);
