#include "tests/fuzz/watched_run.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_list.h"
#include "cross/util/text/qx_str.h"
#include "tests/fuzz/mutator.h"

namespace {

// Shared between the watcher and one child.
struct Progress {
  std::atomic<std::uint32_t> current;  // the seed being read
  std::atomic<std::uint32_t> done;     // inputs read to their end
  std::atomic<std::uint32_t> faults;   // exceptions that left the reader
};

struct ViewDeleter {
  void operator()(Progress* progress) const { UnmapViewOfFile(progress); }
};
using ProgressView = std::unique_ptr<Progress, ViewDeleter>;

ProgressView MapProgress(HANDLE mapping) {
  return ProgressView(static_cast<Progress*>(
      MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(Progress))));
}

void PrintFault(const FuzzReader& reader, std::uint32_t seed, const char* what) {
  std::printf("FAULT reader %.*s seed %lu: %s\n  replay: ./dev fuzz --reader %.*s --seed %lu\n",
              static_cast<int>(reader.name.size()), reader.name.data(),
              static_cast<unsigned long>(seed), what, static_cast<int>(reader.name.size()),
              reader.name.data(), static_cast<unsigned long>(seed));
  std::fflush(stdout);
}

// One child over a stretch of one reader's seeds, and what the watcher knows of it.
class Watched {
 public:
  Watched(const FuzzReader& reader, std::uint32_t first, std::uint32_t end, FuzzTally& tally)
      : reader_(reader), next_(first), end_(end), tally_(tally) {}

  // False once every seed is read.
  bool Step() {
    if (!process_) {
      if (next_ >= end_) {
        tally_.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        std::printf("%-14.*s %8lu inputs %8.1f s %6lu faults\n",
                    static_cast<int>(reader_.name.size()), reader_.name.data(),
                    static_cast<unsigned long>(tally_.inputs), tally_.seconds,
                    static_cast<unsigned long>(tally_.faults));
        std::fflush(stdout);
        return false;
      }
      Start();
      return true;
    }
    const std::uint32_t current = progress_->current;
    const std::uint32_t done = progress_->done;
    if (current != last_current_ || done != last_done_) {
      last_current_ = current, last_done_ = done, last_change_ = GetTickCount();
    }
    DWORD exit_code = STILL_ACTIVE;
    GetExitCodeProcess(process_.Get(), &exit_code);
    if (exit_code == STILL_ACTIVE) {
      if (GetTickCount() - last_change_ < kInputTimeLimitMs) return true;
      TerminateProcess(process_.Get(), ERROR_TIMEOUT);
      WaitForSingleObject(process_.Get(), INFINITE);
      Finish(QxStr::Format("no end after %lu s", kInputTimeLimitMs / 1000UL).c_str());
      return true;
    }
    Finish(exit_code == 0 && next_ + progress_->done == end_
               ? nullptr
               : QxStr::Format("the process ended with code 0x%08lx", exit_code).c_str());
    return true;
  }

 private:
  void Start() {
    const QxStr name = QxStr::Format("Local\\qxmirel-fuzz-%lu-%.*s-%lu", GetCurrentProcessId(),
                                     static_cast<int>(reader_.name.size()), reader_.name.data(),
                                     static_cast<unsigned long>(next_));
    mapping_.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(Progress), name.c_str()));
    progress_ = MapProgress(mapping_.Get());
    if (!progress_) {
      std::printf("can't share the progress of %s: %lu\n", name.c_str(), GetLastError());
      std::exit(2);
    }
    progress_->current = next_;
    progress_->done = progress_->faults = 0;
    last_current_ = next_, last_done_ = 0, last_change_ = GetTickCount();

    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string command = QxStr::Format("\"%s\" --child %.*s --seed %lu --count %lu --progress %s",
                                        program, static_cast<int>(reader_.name.size()),
                                        reader_.name.data(), static_cast<unsigned long>(next_),
                                        static_cast<unsigned long>(end_ - next_), name.c_str())
                              .c_str();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
      std::printf("can't start %s: %lu\n", command.c_str(), GetLastError());
      std::exit(2);
    }
    CloseHandle(process.hThread);
    process_.Reset(process.hProcess);
  }

  // Counts what the child read, and goes on after the input that failed, if any.
  void Finish(const char* fault) {
    tally_.inputs += progress_->done;
    tally_.faults += progress_->faults;
    if (fault) {
      const std::uint32_t seed = progress_->current;
      PrintFault(reader_, seed, fault);
      ++tally_.inputs, ++tally_.faults;
      next_ = seed + 1;
    } else {
      next_ = end_;
    }
    process_.Reset();
    progress_.reset();
    mapping_.Reset();
  }

  using Clock = std::chrono::steady_clock;

  const FuzzReader& reader_;
  const Clock::time_point start_ = Clock::now();
  std::uint32_t next_;
  const std::uint32_t end_;
  FuzzTally& tally_;
  UniqueHandle process_;
  UniqueHandle mapping_;
  ProgressView progress_;
  std::uint32_t last_current_ = 0;
  std::uint32_t last_done_ = 0;
  DWORD last_change_ = 0;
};

}  // namespace

std::vector<FuzzTally> RunWatched(std::span<const FuzzReader* const> readers, std::uint32_t first,
                                  std::uint32_t count, unsigned jobs) {
  std::vector<FuzzTally> tallies(readers.size());
  std::vector<std::unique_ptr<Watched>> running;
  std::size_t started = 0;
  while (started < readers.size() || !running.empty()) {
    while (running.size() < jobs && started < readers.size()) {
      running.push_back(
          std::make_unique<Watched>(*readers[started], first, first + count, tallies[started]));
      ++started;
    }
    std::erase_if(running, [](const auto& watched) { return !watched->Step(); });
    Sleep(20);
  }
  return tallies;
}

int ReadOne(const FuzzReader& reader, FuzzScratch& scratch, const std::vector<std::string>& samples,
            std::uint32_t seed) {
  const std::string input = MakeFuzzInput(reader.name, seed, samples, reader.markup);
  const char* fault = nullptr;
  std::string what;
  try {
    reader.read(input, scratch);
  } catch (const std::exception& exception) {
    what = std::string("an exception left the reader: ") + exception.what();
    fault = what.c_str();
  } catch (...) {
    fault = "an exception left the reader";
  }
  QxClearErrors();
  if (fault) PrintFault(reader, seed, fault);
  return fault ? 1 : 0;
}

int RunChild(const FuzzReader& reader, std::uint32_t first, std::uint32_t count,
             std::string_view progress_name) {
  const UniqueHandle mapping(
      OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, QxStr(progress_name).c_str()));
  const ProgressView progress = MapProgress(mapping.Get());
  if (!progress) return 2;
  FuzzScratch scratch;
  const std::vector<std::string> samples = reader.samples(scratch);
  for (std::uint32_t seed = first; seed - first < count; ++seed) {
    progress->current = seed;
    progress->faults += ReadOne(reader, scratch, samples, seed);
    ++progress->done;
  }
  return 0;
}
