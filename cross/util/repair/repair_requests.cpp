#include "cross/util/repair/repair_requests.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "cross/util/repair/repair_channel.h"

namespace {

template <class Record>
bool Send(QwRepairCommand command, Record& record) {
  QwSealRepairRecord(record);
  return QwSendRepairRequest({command, QwRecordBytes(record)}) == kRepairDone;
}

bool SendFileRequest(QwRepairCommand command, const QxStr& path, const QxStr& second_path = {}) {
  if (path.IsEmpty()) return false;
  QwRepairFileRecord record{};
  if (!QwFillRepairField(record.path, path) ||
      !QwFillRepairField(record.second_path, second_path)) {
    return false;
  }
  return Send(command, record);
}

template <class Record>
bool SendRegistryRequest(QwRepairCommand command, QwRepairRegistryTarget target, HKEY root,
                         std::string_view key_path, std::string_view value_name, DWORD value_type,
                         ByteView data) {
  // Heap-allocated: the large record alone is 9 KB.
  const auto record = std::make_unique<Record>();
  record->target = target;
  record->root = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(root));
  if (key_path.empty() || !QwFillRepairField(record->key_path, key_path) ||
      !QwFillRepairField(record->value_name, value_name)) {
    return false;
  }
  if (target == QwRepairRegistryTarget::kValue) {
    if (value_name.empty()) return false;
    record->value_type = value_type;
    record->data_size = data.size();
    std::copy(data.begin(), data.end(), record->data);
  }
  return Send(command, *record);
}

}  // namespace

bool QwRepairCopyFile(const QxStr& source, const QxStr& destination) {
  return SendFileRequest(QwRepairCommand::kCopyFile, source, destination);
}

bool QwRepairDeleteFile(const QxStr& path) {
  return SendFileRequest(QwRepairCommand::kDeleteFile, path);
}

bool QwRepairCreateDirectory(const QxStr& path) {
  return SendFileRequest(QwRepairCommand::kCreateDirectory, path);
}

bool QwRepairRegistryRequest(QwRepairCommand command, QwRepairRegistryTarget target, HKEY root,
                             std::string_view key_path, std::string_view value_name,
                             DWORD value_type, ByteView data) {
  if (command != QwRepairCommand::kSetRegistry && command != QwRepairCommand::kDeleteRegistry) {
    return false;
  }
  if (target == QwRepairRegistryTarget::kKey) data = {};
  if (data.size() <= kRepairDataField) {
    return SendRegistryRequest<QwRepairRegistryRecord>(command, target, root, key_path, value_name,
                                                       value_type, data);
  }
  if (data.size() <= kRepairLargeDataField && command == QwRepairCommand::kSetRegistry &&
      QwCanSendLargeRepairData()) {
    return SendRegistryRequest<QwRepairLargeRegistryRecord>(
        QwRepairCommand::kSetLargeRegistry, target, root, key_path, value_name, value_type, data);
  }
  return false;
}
