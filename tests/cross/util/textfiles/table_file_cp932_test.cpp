#include "cross/util/textfiles/table_file.h"
#include "tests/support/test.h"

namespace {

// The second byte of a double-byte character may equal the delimiter: U+30DD is 83 7C.
TEST(TableFileCp932, NeverCutsADoubleByteCharacter) {
  QxKVList fields;
  fields.AddIndexedValue(0, "\x83\x7C");
  fields.AddIndexedValue(1, "b");
  EXPECT_EQ(QxSplitToList("\x83\x7C|b", '|'), fields);
}

}  // namespace
