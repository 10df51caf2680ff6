#include "cross/util/repair/repair_channel.h"

#include <openssl/aes.h>

#include "cross/util/repair/packet_key.h"
#include "cross/util/repair/repair_names.h"
#include "cross/util/system/handle.h"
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

}  // namespace
