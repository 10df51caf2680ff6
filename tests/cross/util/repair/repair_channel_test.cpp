#include "cross/util/repair/repair_channel.h"

#include <openssl/aes.h>

#include "cross/util/base/handle.h"
#include "cross/util/repair/packet_key.h"
#include "cross/util/repair/repair_names.h"
#include "cross/util/repair/repair_requests.h"
#include "tests/support/stand_in_service.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"

namespace {

TEST(RepairNames, FollowTheProvider) {
  const std::optional<QwRepairServiceNames> names = QwMakeRepairServiceNames("p1");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->service, "__RepairService__p1");
  EXPECT_EQ(names->pipe, "\\\\.\\pipe\\__RepairService_Pipe__p1");
  EXPECT_EQ(names->mutex, "Global\\__RepairService__p1");
  EXPECT_EQ(names->GetServiceMutex(false), "__RepairService__p1");
  EXPECT_EQ(names->GetCapabilityMutex(5, true), "Global\\__RepairService__p1_Capability_5");
  EXPECT_EQ(names->GetCapabilityMutex(12, false), "__RepairService__p1_Capability_c");

  // The longest name, a global capability mutex, must fit 259 characters.
  const std::size_t fits =
      MAX_PATH - 1 - QxStr("Global\\__RepairService___Capability_5").GetLength();
  EXPECT_TRUE(QwMakeRepairServiceNames(QxStr(static_cast<char>('p'), fits)));
  EXPECT_FALSE(QwMakeRepairServiceNames(QxStr(static_cast<char>('p'), fits + 1)));

  const TestContext context{{"ProviderId", "p2"}};
  EXPECT_EQ(QwGetRepairServiceNames()->pipe, "\\\\.\\pipe\\__RepairService_Pipe__p2");
}

TEST(RepairCapability, IsTheFirstLevelWhoseMutexExistsAndIsKept) {
  const struct {
    std::vector<unsigned> levels;
    unsigned capability;
    bool large;
    bool encrypt;
  } cases[] = {
      {{}, 0, false, false},
      {{1}, 1, true, false},
      {{2, 3}, 2, true, true},
      {{5}, 5, true, true},
  };
  for (const auto& c : cases) {
    const TestContext context{{"ProviderId", NewProviderId()}};
    const QwRepairServiceNames names = QwGetRepairServiceNames().value();
    std::vector<UniqueHandle> mutexes;
    for (const unsigned level : c.levels) {
      mutexes.emplace_back(
          CreateMutexA(nullptr, FALSE, names.GetCapabilityMutex(level, true).c_str()));
    }
    EXPECT_EQ(QwGetRepairServiceCapability(true), c.capability);
    EXPECT_EQ(QwCanSendLargeRepairData(), c.large);
    EXPECT_EQ(QwCanEncryptRepairPackets(), c.encrypt);
    // A level that comes later in the process's life is not seen.
    mutexes.emplace_back(CreateMutexA(nullptr, FALSE, names.GetCapabilityMutex(1, true).c_str()));
    EXPECT_EQ(QwGetRepairServiceCapability(true), c.capability);
  }
}

TEST(PacketKey, MasksTheLibrarysBytesUpToTheFirstZero) {
  QwPacketKey seed;
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = kDefaultPacketKeyMask[i] ^ (i + 1);
  QwPacketKey expected;
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i + 1;
  EXPECT_EQ(QwCombinePacketKey(seed, kDefaultPacketKeyMask), expected);

  // The service reads the key as a text.
  seed[5] = kDefaultPacketKeyMask[5];
  expected = {1, 2, 3, 4, 5};
  EXPECT_EQ(QwCombinePacketKey(seed, kDefaultPacketKeyMask), expected);
}

TEST(PacketKey, EncryptsTheFramePaddedToWholeBlocks) {
  const QwPacketKey key = {'k', 'e', 'y'};
  const Bytes frame = QwMakeRepairFrame({QwRepairCommand::kDeleteFile, Bytes(788, 'r')});
  ASSERT_EQ(frame.size(), 796u);
  const Bytes message = QwEncryptRepairFrame(frame, key);
  ASSERT_EQ(message.size(), 4u + 816u);
  EXPECT_EQ(ByteReader(message).Read<std::uint32_t>(0), 816u);

  AES_KEY schedule;
  AES_set_decrypt_key(key.data(), 128, &schedule);
  Bytes plain(816);
  std::uint8_t iv[16] = {};
  AES_cbc_encrypt(message.data() + 4, plain.data(), plain.size(), &schedule, iv, AES_DECRYPT);
  Bytes expected = frame;
  expected.resize(800);
  expected.resize(816, 16);
  EXPECT_EQ(plain, expected);
}

// A process that takes the service's names for itself, having made the pipe first or a window
// with the service's title, hears nothing; the service beside it is served on the road it offers.
TEST(RepairPeer, IsTheServicesProcessAlone) {
  const struct {
    const char* squatter;
    const char* service;  // Null: none runs.
    const char* via;      // Null: nothing arrives.
  } cases[] = {
      {"pipe window", nullptr, nullptr},
      {"pipe window", "window", "window"},
      {"window", "pipe", "pipe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service ? c.service : "no service");
    const TestContext context{{"ProviderId", NewProviderId()}};
    const QxStr provider = ZkcGetContextValue("ProviderId");
    const StandInService squatter(provider, c.squatter, StandInRun::kAsSquatter);
    std::optional<StandInService> service;
    if (c.service) service.emplace(provider, c.service);
    EXPECT_EQ(QwGetRepairServiceProcess(),
              service ? std::optional<DWORD>(service->ProcessId()) : std::nullopt);
    EXPECT_EQ(QwRepairDeleteFile("C:\\gone.txt"), c.via != nullptr);
    EXPECT_THAT(squatter.Requests(), testing::IsEmpty());
    if (!service) continue;
    ASSERT_EQ(service->Requests().size(), 1u);
    const RequestFields got = service->Requests().front();
    EXPECT_EQ(got.at("via"), c.via);
    EXPECT_EQ(got.at("digest"), "ok");
  }
}

DWORD pipe_open_flags = 0;

HANDLE WINAPI OpenNotingFlags(const char* name, DWORD access, DWORD share,
                              SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                              HANDLE template_file) {
  pipe_open_flags = flags;
  return CreateFileA(name, access, share, security, disposition, flags, template_file);
}

// The service may learn who asks, but never act as the caller.
TEST(RepairPeer, MayOnlyIdentifyTheClient) {
  const TestContext context{{"ProviderId", NewProviderId()}};
  const StandInService service(ZkcGetContextValue("ProviderId"), "pipe");
  QwRepairPipeOpenCall() = OpenNotingFlags;
  EXPECT_TRUE(QwRepairDeleteFile("C:\\gone.txt"));
  QwRepairPipeOpenCall() = CreateFileA;
  EXPECT_EQ(pipe_open_flags, static_cast<DWORD>(SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION));
}

TEST(RepairPeer, AServiceWindowThatDoesNotAnswerIsGivenUp) {
  constexpr DWORD kWait = 500;
  const TestContext context{{"ProviderId", NewProviderId()}};
  const StandInService service(ZkcGetContextValue("ProviderId"), "window hang=8000");
  QwRepairFileRecord record{};
  QwFillRepairField(record.path, "C:\\gone.txt");
  QwSealRepairRecord(record);
  const DWORD start = GetTickCount();
  EXPECT_EQ(QwSendRepairCopyData({QwRepairCommand::kDeleteFile, QwRecordBytes(record)}, kWait),
            std::nullopt);
  EXPECT_LT(GetTickCount() - start, 4 * kWait);
  EXPECT_EQ(service.Requests().size(), 1u);
}

}  // namespace
