/*
 * Pins the binary layout of the profile data and the decoder's verdict on damaged or foreign
 * input. One test spells out the whole encoding byte by byte; others vary the name length, the
 * flag count and the library name and decode the result again. The rejection tests start from a
 * valid encoding, then cut it short or alter one part, so that a failure can be traced to that
 * part.
 */
#include "profile/player_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sky {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each index must be below count, since the vector is written without a bounds check.
std::vector<bool> owned(std::initializer_list<std::size_t> indices, std::size_t count = 10) {
  std::vector<bool> items(count, false);
  for (auto i : indices) items[i] = true;
  return items;
}

void append(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}
void append(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

TEST(PlayerDataFormatTest, WeaponsZeroAndThreeOwnedGiveTheseBytes) {
  const std::string_view lib = kPlayerDataLibraryName;
  ASSERT_LT(lib.size(), 128u);  // one length byte
  Bytes expected;
  append(expected, {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0});  // header
  // Record type 12 and library id 2, then the length byte of the name. The assertion above keeps
  // that length in a single byte.
  append(expected, {12, 2, 0, 0, 0, static_cast<int>(lib.size())});
  append(expected, lib);
  append(expected, {5, 1, 0, 0, 0, 10});
  append(expected, "PlayerData");
  // The member count 1 as four bytes, then 11, the length of the member name.
  append(expected, {1, 0, 0, 0, 11});
  append(expected, "playerItems");
  append(expected, {7, 1, 2, 0, 0, 0});
  append(expected, {9, 3, 0, 0, 0});
  // Array id 3 matches the reference just before it; then come the count 10 and primitive type 1.
  append(expected, {15, 3, 0, 0, 0, 10, 0, 0, 0, 1});
  append(expected, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0});  // the flags
  append(expected, {11});

  const Bytes bytes = encodePlayerData(owned({0, 3}), lib);
  EXPECT_EQ(bytes, expected);
  // 17 header, 5 library, 38 class, 5 reference, 10 array head, 10 flags and 1 end byte make 86;
  // the name and its one-byte prefix come on top.
  EXPECT_EQ(bytes.size(), 86 + 1 + lib.size());
}

TEST(PlayerDataFormatTest, LengthPrefixUsesSevenBitGroups) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  const Case cases[] = {{0, {0x00}},
                        {127, {0x7f}},
                        {128, {0x80, 0x01}},
                        {200, {0xc8, 0x01}},
                        {16384, {0x80, 0x80, 0x01}}};
  for (const auto& c : cases) {
    const std::string name(c.length, 'n');
    const Bytes bytes = encodePlayerData(owned({0}), name);
    ASSERT_EQ(bytes.size(), 86 + c.prefix.size() + c.length) << c.length;
    // The prefix starts at byte 22, after the 17-byte header, the library record type and its
    // four-byte id.
    EXPECT_EQ(Bytes(bytes.begin() + 22, bytes.begin() + 22 + c.prefix.size()), c.prefix)
        << c.length;
    const auto decoded = decodePlayerData(bytes);
    EXPECT_EQ(decoded.items, owned({0})) << c.length << ": " << decoded.error;
  }
}

TEST(PlayerDataFormatTest, DecodeReadsBackAnyLengthAndLibrary) {
  // Lengths 0 and 12 show that decoding does not insist on ten flags; fitting the array to the
  // catalogue is not its task.
  const std::vector<bool> arrays[] = {owned({0, 3}), owned({}, 0), owned({0, 11}, 12),
                                      owned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})};
  for (const auto& items : arrays) {
    const auto decoded =
        decodePlayerData(encodePlayerData(items, "Other, Version=1.2.3.4, Culture=neutral"));
    EXPECT_EQ(decoded.items, items) << decoded.error;
    EXPECT_TRUE(decoded.error.empty());
  }
}

TEST(PlayerDataFormatTest, EveryTruncationIsRejected) {
  const Bytes bytes = encodePlayerData(owned({0, 3}), kPlayerDataLibraryName);
  // The longest cut drops only the end record: all ten flags are still there, and decoding must
  // fail on the missing marker.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const auto decoded = decodePlayerData(std::span(bytes).first(n));
    EXPECT_FALSE(decoded.items) << n;
    EXPECT_FALSE(decoded.error.empty()) << n;
  }
}

// Replaces the first occurrence of `from` in the encoding with `to`.
Bytes edited(std::string_view from, const Bytes& to) {
  Bytes bytes = encodePlayerData(owned({0, 3}), "lib");
  const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  EXPECT_NE(at, bytes.end());
  // Kept as an index because erasing invalidates the iterator.
  const auto pos = at - bytes.begin();
  bytes.erase(at, at + static_cast<std::ptrdiff_t>(from.size()));
  bytes.insert(bytes.begin() + pos, to.begin(), to.end());
  return bytes;
}

Bytes text(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

TEST(PlayerDataFormatTest, ForeignRecordsAreRejectedWithTheReason) {
  // The length byte is replaced along with the class name, since "Profile" has 7 letters and not
  // 10. "weaponItems" has 11 letters like the name it replaces, so its prefix can stay.
  const std::string lengthTen = std::string(1, '\x0a');
  Bytes trailing = encodePlayerData(owned({0}), "lib");
  trailing.push_back(0);
  Bytes notHeader = encodePlayerData(owned({0}), "lib");
  notHeader[0] = 7;
  Bytes negativeCount = encodePlayerData(owned({0}), "lib");
  // Counting back from the end: 1 end byte, 10 flags and 1 primitive type, so the count's last
  // byte is the 13th. Setting it to 0xff makes the number negative.
  negativeCount[negativeCount.size() - 13] = 0xff;  // high byte of the element count
  Bytes badPrefix = encodePlayerData(owned({0}), "lib");
  // Keeps everything up to the library id, so the bytes appended next are read as the name's
  // length. The fifth, 0xff, is already refused.
  badPrefix.resize(22);
  append(badPrefix, {0xff, 0xff, 0xff, 0xff, 0xff, 0x01});

  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
  };
  const Case cases[] = {
      {"other class", edited(lengthTen + "PlayerData", text("\x07Profile")),
       "class record: class name is 'Profile', expected 'PlayerData'"},
      {"other member", edited("playerItems", text("weaponItems")),
       "class record: member name is 'weaponItems', expected 'playerItems'"},
      {"int array", edited("\x07\x01\x02", Bytes{7, 8, 2}),
       "class record: primitive type is 8, expected 1"},
      {"not a header", notHeader, "stream header record: record type is 7, expected 0"},
      {"negative count", negativeCount, "boolean array record: element count is"},
      {"trailing data", trailing, "end record: 1 bytes follow the end record"},
      {"overlong length", badPrefix, "library record: library name: malformed length prefix"},
      {"empty", {}, "stream header record: file ends inside the record type"},
  };
  for (const auto& c : cases) {
    const auto decoded = decodePlayerData(c.bytes);
    EXPECT_FALSE(decoded.items) << c.name;
    // Matches only the start of the message, so a case can leave out the tail, such as the exact
    // count or the byte where the input ended.
    EXPECT_EQ(decoded.error.rfind(c.error, 0), 0u) << c.name << ": " << decoded.error;
  }
}

}  // namespace
}  // namespace sky
