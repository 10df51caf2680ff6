// A page's process killed while the control writes a report, sends it or packs it on release: the
// report stays readable, as it was before or as it became, never torn and never gone.
//
// The test kills QXMIREL_KILLS times (20 unless set), at delays drawn from QXMIREL_KILL_SEED or
// from a seed that it prints, and prints where the kills fell.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cross/util/archive/archive.h"
#include "report/issue_file_reader.h"
#include "report/issue_file_writer.h"
#include "tests/e2e/registered_dll.h"
#include "tests/e2e/script_run.h"
#include "tests/support/http_server.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

constexpr char kIssueId[] = "interrupted";
constexpr char kScript[] = "tests\\e2e\\scripts\\interrupted_round.vbs";
constexpr int kDefaultKills = 20;
// Large enough that writing, packing and sending it take a while to land a kill in.
constexpr int kInstances = 1000;
constexpr int kProperties = 8;

// The steps of the script, in the order in which it names them.
constexpr const char* kSteps[] = {"EndXMLIO", "SubmitIssue", "release", "done"};

int EnvironmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

// The last step that the script named.
std::string LastStep(const ScriptRun& run) {
  const std::string output = run.Output();
  std::string last;
  for (const char* step : kSteps) {
    if (output.find(step) != std::string::npos) last = step;
  }
  return last;
}

// The round that the report records, read by our reader; none when it can't be read.
std::optional<int> ReadRound(const QxStr& path) {
  QxIssueDocument document;
  QxStr error;
  if (QxReadIssueFile(path, document, error) != kIssueReadOk) return std::nullopt;
  const QxCimInstance* notes = document.FindInstance("Notes", "User");
  const QxCimProperty* round = notes ? notes->FindProperty("Round") : nullptr;
  return round ? std::atoi(round->value.c_str()) : 0;
}

class Interrupted : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(server_.Files("issue").c_str(), nullptr);
    QxIssueDocument document;
    FillHeader(document);
    for (int i = 0; i < kInstances; ++i) {
      const QxStr value = QxStr::Format("value of instance %d", i);
      auto instance =
          MakeInstance(QxStr::Format("Class%02d", i % 40), QxStr::Format("Instance%05d", i), {});
      for (int p = 0; p < kProperties; ++p) {
        instance->AddProperty(
            std::make_unique<QxCimProperty>(QxStr::Format("Property%d", p), "string", value));
      }
      document.AddInstance(std::move(instance));
    }
    // At rest, as a released control leaves it.
    ASSERT_TRUE(QxWriteIssueFile(Xml(), document));
    ASSERT_EQ(QxCabCompressFile(Xml(), Cabinet(), true), 1);
    ASSERT_TRUE(DeleteFileA(Xml().c_str()));
  }

  QxStr Xml() const { return reports_.Path(QxStr(kIssueId) + ".xml"); }
  QxStr Cabinet() const { return reports_.Path(QxStr(kIssueId) + ".cab"); }

  QxStr Arguments(int round) const {
    const QxStr folder = reports_.Path().Slice(0, reports_.Path().GetLength() - 1);
    return QxStr::Format("\"%s\" \"%s\" %s %d", folder.c_str(), server_.HttpUrl("/files/").c_str(),
                         kIssueId, round);
  }

  // The round that the cabinet holds, unpacked by a program that owes nothing to ours.
  std::optional<int> ReadCabinetRound() const {
    const std::optional<int> status = RunUnixCommand(
        scratch_.Path(), "rm -rf out && cabextract -q -d out '" + UnixPath(Cabinet()) + "'");
    if (status != 0) return std::nullopt;
    return ReadRound(scratch_.Path(QxStr("out\\") + kIssueId + ".xml"));
  }

  // Every copy of the report that is there can be read, and the one that a control would open,
  // the XML before the cabinet, holds one of the two rounds.
  void ExpectReadable(int old_round, int new_round, int& current,
                      std::map<std::string, int>& kinds) {
    const bool has_xml = GetFileAttributesA(Xml().c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool has_cabinet = GetFileAttributesA(Cabinet().c_str()) != INVALID_FILE_ATTRIBUTES;
    ASSERT_TRUE(has_xml || has_cabinet) << "the report is gone";
    std::optional<int> xml_round, cabinet_round;
    if (has_xml) {
      xml_round = ReadRound(Xml());
      ASSERT_TRUE(xml_round) << "the XML can't be read";
    }
    if (has_cabinet) {
      cabinet_round = ReadCabinetRound();
      ASSERT_TRUE(cabinet_round) << "the cabinet can't be read";
    }
    current = has_xml ? *xml_round : *cabinet_round;
    EXPECT_TRUE(current == old_round || current == new_round)
        << current << " is neither " << old_round << " nor " << new_round;
    ++kinds[has_xml && has_cabinet ? "XML and cabinet" : has_xml ? "XML" : "cabinet"];
  }

  const RegisteredDll dll_;
  const TestHttpServer server_;
  const TestFolder reports_;
  const TestFolder scratch_;
};

TEST_F(Interrupted, KillsAtAnyStepLeaveTheReportReadableAsItWasOrBecame) {
  const int kills = EnvironmentNumber("QXMIREL_KILLS", kDefaultKills);
  const unsigned seed = static_cast<unsigned>(
      EnvironmentNumber("QXMIREL_KILL_SEED", static_cast<int>(std::random_device()() >> 1)));
  std::printf("seed %u (set QXMIREL_KILL_SEED to repeat)\n", seed);
  std::mt19937 random(seed);

  // A whole round first, to learn when each step begins.
  int round = 1;
  std::vector<DWORD> starts;
  {
    const ScriptRun run(scratch_.Path("output.txt"), kScript, Arguments(round));
    ASSERT_TRUE(run);
    for (const char* step : kSteps) {
      ASSERT_TRUE(run.WaitForStep(step)) << run.Output();
      starts.push_back(GetTickCount());
    }
    ASSERT_EQ(run.Wait(), 0u) << run.Output();
    int current = 0;
    std::map<std::string, int> ignored;
    ExpectReadable(round, round, current, ignored);
  }
  const DWORD origin = starts.front();
  for (DWORD& start : starts) start -= origin;

  std::map<std::string, int> steps;
  std::map<std::string, int> kinds;
  // Each step as likely as the others, however long it takes.
  std::uniform_int_distribution<std::size_t> pick_step(0, starts.size() - 2);
  int made = 0;
  for (int attempt = 0; made < kills && attempt < 2 * kills; ++attempt) {
    const int old_round = round++;
    const ScriptRun run(scratch_.Path("output.txt"), kScript, Arguments(round));
    ASSERT_TRUE(run);
    const std::size_t step = pick_step(random);
    ASSERT_TRUE(run.WaitForStep(kSteps[step])) << run.Output();
    Sleep(std::uniform_int_distribution<DWORD>(0, starts[step + 1] - starts[step])(random));
    const bool killed = run.Kill();
    if (killed) {
      ++made;
      ++steps[LastStep(run)];
    }
    int current = 0;
    ExpectReadable(old_round, round, current, kinds);
    if (testing::Test::HasFailure()) {
      ADD_FAILURE() << "after a kill in " << LastStep(run) << ", seed " << seed << ": "
                    << run.Output();
      return;
    }
    // As a release would, so that the next round unpacks the report and packs it again.
    if (GetFileAttributesA(Xml().c_str()) != INVALID_FILE_ATTRIBUTES) {
      ASSERT_EQ(QxCabCompressFile(Xml(), Cabinet(), true), 1);
      ASSERT_TRUE(DeleteFileA(Xml().c_str()));
    }
    round = current;
  }
  EXPECT_EQ(made, kills);

  std::printf("the steps took %lu, %lu and %lu ms; %d kills made:", starts[1],
              starts[2] - starts[1], starts[3] - starts[2], made);
  for (const char* step : kSteps) {
    std::printf(" %d %s %s,", steps[step], step == kSteps[3] ? "after" : "in",
                step == kSteps[3] ? "the release" : step);
  }
  std::printf(" each time readable:");
  for (const auto& [kind, count] : kinds) std::printf(" %d as %s,", count, kind.c_str());
  // A kill may leave the private file of a write that it cut short beside the report.
  std::printf(" never lost; %zu other files left beside it\n", reports_.List().size() - 1);
}

}  // namespace
