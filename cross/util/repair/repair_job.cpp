#include "cross/util/repair/repair_job.h"

#include <memory>

#include "cross/util/repair/message_wait.h"
#include "cross/util/repair/repair_channel.h"
#include "cross/util/system/run_flags.h"

namespace {

constexpr int kStatusPollInterval = 500;

}  // namespace

std::optional<DWORD> QwRepairJob::Run(const QwRepairRunArguments& arguments) {
  flags_ = arguments.flags | kRunAsConsoleUser;
  result_ = 0;
  // A command line or path cut short would run something else than was asked.
  const auto record = std::make_unique<QwRepairRunRecord>();
  if (!QwFillRepairField(record->command_line, arguments.command_line) ||
      !QwFillRepairField(record->output_file, arguments.output_file) ||
      !QwFillRepairField(record->error_file, arguments.error_file) ||
      !QwFillRepairField(record->working_directory, arguments.working_directory)) {
    return std::nullopt;
  }
  record->flags = flags_;
  QwSealRepairRecord(*record);
  const std::optional<DWORD> job_id =
      QwSendRepairRequest({QwRepairCommand::kRunJob, QwRecordBytes(*record)});
  if (!job_id) return std::nullopt;
  job_id_ = *job_id;

  if (flags_ & kRunWait) return 0;
  if (flags_ & kRunNoWait) {
    status_ = QueryStatus().value_or(kRepairUnreachable);
    Release();
    return 0;
  }
  std::optional<DWORD> status = QueryStatus();
  while (status == kRepairJobRunning) {
    QwWaitPumpingMessages(kStatusPollInterval);
    status = QueryStatus();
  }
  std::optional<DWORD> result;
  if (status == kRepairJobFinished) result = FetchResult();
  Release();
  status_ = status.value_or(kRepairUnreachable);
  result_ = result.value_or(0);
  return status == kRepairJobFinished ? result : std::nullopt;
}

std::optional<DWORD> QwRepairJob::QueryStatus(DWORD job_id) const {
  return SendJobRequest(QwRepairCommand::kQueryJob, job_id);
}

std::optional<DWORD> QwRepairJob::FetchResult(DWORD job_id) const {
  return SendJobRequest(QwRepairCommand::kFetchJobResult, job_id);
}

bool QwRepairJob::Release(DWORD job_id) const {
  return SendJobRequest(QwRepairCommand::kReleaseJob, job_id) == kRepairDone;
}

std::optional<DWORD> QwRepairJob::SendJobRequest(QwRepairCommand command, DWORD job_id) const {
  QwRepairJobRecord record{};
  record.job_id = job_id ? job_id : job_id_;
  QwSealRepairRecord(record);
  return QwSendRepairRequest({command, QwRecordBytes(record)});
}
