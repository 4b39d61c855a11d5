/*
 * Turns the owned-item flags into a fixed sequence of six binary records and back. The encoder
 * appends the records through a Writer, and the decoder walks the same sequence through a Reader,
 * comparing each field with the one value it accepts. Only the library name, the element count and
 * the flags may vary. The decoder does not return at the first mismatch: the Reader keeps that
 * error and turns later reads into no-ops, so the checks can stand in a flat list. Both functions
 * must change together, since field order is the format.
 */
#include "profile/player_data.h"

#include <cstring>
#include <limits>

namespace sky {
namespace {

// Record types of the format.
constexpr std::uint8_t kHeaderRecord = 0;
constexpr std::uint8_t kClassWithMembersAndTypes = 5;
constexpr std::uint8_t kMemberReference = 9;
constexpr std::uint8_t kMessageEnd = 11;
constexpr std::uint8_t kLibrary = 12;
constexpr std::uint8_t kArraySinglePrimitive = 15;
// This and the next constant are field values, not record types. The primitive type appears twice,
// in the class record and in the array record.
constexpr std::uint8_t kMemberKindPrimitiveArray = 7;
constexpr std::uint8_t kPrimitiveBoolean = 1;

// Ids tie the records together: the header names the class record as root, the class record points
// to the library, and the member reference points to the array that follows.
constexpr std::int32_t kRecordId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kArrayId = 3;
constexpr std::string_view kClassName = "PlayerData";
constexpr std::string_view kMemberName = "playerItems";

class Writer {
 public:
  void byte(std::uint8_t b) { out_.push_back(b); }
  void int32(std::int32_t v) {
    // Shifting an unsigned copy gives the two's complement bytes, low byte first: -1 becomes ff ff
    // ff ff.
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) byte(static_cast<std::uint8_t>(u >> shift));
  }
  void string(std::string_view s) {
    // Byte count in 7-bit groups, low group first; the high bit says another group follows.
    auto n = static_cast<std::uint32_t>(s.size());
    // For 200 (0xc8) the first byte is 0xc8, its low seven bits with the high bit set, and the
    // rest, 1, follows as 0x01. Lengths below 128 skip the loop and take one byte.
    while (n >= 0x80) {
      byte(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    byte(static_cast<std::uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  // Moves the buffer out, so this is the last call on a Writer.
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// Reads the records in order; the first problem found is kept as the error, naming the record.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t left() const { return bytes_.size() - pos_; }
  void setRecord(const char* record) { record_ = record; }

  // Later failures are ignored, so the message names the record that was current when the first
  // one happened.
  void fail(const std::string& what) {
    if (ok()) error_ = std::string(record_) + ": " + what;
  }

  // Returns nothing only when an error is already recorded or has just been recorded here. The
  // other readers keep the same rule, so callers may use a value once ok() holds.
  std::optional<std::uint8_t> byte(const char* field) {
    if (!ok()) return std::nullopt;
    if (left() < 1) {
      fail(truncated(field));
      return std::nullopt;
    }
    return bytes_[pos_++];
  }
  std::optional<std::int32_t> int32(const char* field) {
    if (!ok()) return std::nullopt;
    if (left() < 4) {
      fail(truncated(field));
      return std::nullopt;
    }
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t{bytes_[pos_++]} << (8 * i);
    return static_cast<std::int32_t>(u);
  }
  std::optional<std::string> string(const char* field) {
    std::uint32_t n = 0;
    for (int group = 0;; ++group) {
      const auto b = byte(field);
      if (!b) return std::nullopt;
      // The fifth group may add only bits 28 to 30. A set high bit also exceeds 0x07, so the loop
      // cannot go past five bytes.
      if (group == 4 && *b > 0x07) {  // more than 31 bits
        fail(std::string(field) + ": malformed length prefix");
        return std::nullopt;
      }
      n |= std::uint32_t{*b & 0x7fu} << (7 * group);
      if ((*b & 0x80) == 0) break;
    }
    // Checked before the string is built, so a huge announced length allocates nothing.
    if (n > left()) {
      fail(truncated(field));
      return std::nullopt;
    }
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  // Does no bounds check: the caller must make sure that n is at most left().
  std::span<const std::uint8_t> raw(std::size_t n) {
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

  void expectByte(const char* field, std::uint8_t expected) {
    // A failed read has recorded its own error, so only a value that was read and differs is
    // reported here.
    if (const auto b = byte(field); b && *b != expected) {
      fail(std::string(field) + " is " + std::to_string(*b) + ", expected " +
           std::to_string(expected));
    }
  }
  void expectInt32(const char* field, std::int32_t expected) {
    if (const auto v = int32(field); v && *v != expected) {
      fail(std::string(field) + " is " + std::to_string(*v) + ", expected " +
           std::to_string(expected));
    }
  }
  void expectString(const char* field, std::string_view expected) {
    if (const auto s = string(field); s && *s != expected) {
      fail(std::string(field) + " is '" + *s + "', expected '" + std::string(expected) + "'");
    }
  }

 private:
  // The byte given is the length of the whole input, not the position where the field began.
  std::string truncated(const char* field) const {
    return "file ends inside the " + std::string(field) + " (truncated at byte " +
           std::to_string(bytes_.size()) + ")";
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  const char* record_ = "";
  std::string error_;
};

}  // namespace

// The fixed parts take 76 bytes; each flag adds one byte, and the library name adds its length and
// prefix.
std::vector<std::uint8_t> encodePlayerData(const std::vector<bool>& playerItems,
                                           std::string_view libraryName) {
  Writer w;
  w.byte(kHeaderRecord);
  w.int32(kRecordId);  // root object
  w.int32(-1);         // header id
  w.int32(1);          // major version
  w.int32(0);          // minor version

  w.byte(kLibrary);
  w.int32(kLibraryId);
  w.string(libraryName);

  w.byte(kClassWithMembersAndTypes);
  w.int32(kRecordId);
  w.string(kClassName);
  w.int32(1);  // member count
  w.string(kMemberName);
  w.byte(kMemberKindPrimitiveArray);
  w.byte(kPrimitiveBoolean);
  w.int32(kLibraryId);

  w.byte(kMemberReference);
  w.int32(kArrayId);

  w.byte(kArraySinglePrimitive);
  w.int32(kArrayId);
  w.int32(static_cast<std::int32_t>(playerItems.size()));
  w.byte(kPrimitiveBoolean);
  for (const bool owned : playerItems) w.byte(owned ? 1 : 0);

  w.byte(kMessageEnd);
  return w.take();
}

DecodeResult decodePlayerData(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  r.setRecord("stream header record");
  r.expectByte("record type", kHeaderRecord);
  r.expectInt32("root object id", kRecordId);
  r.expectInt32("header id", -1);
  r.expectInt32("major version", 1);
  r.expectInt32("minor version", 0);

  r.setRecord("library record");
  r.expectByte("record type", kLibrary);
  r.expectInt32("library id", kLibraryId);
  // The name is dropped, but it has to be read to reach the next record.
  r.string("library name");  // any library may define the class

  r.setRecord("class record");
  r.expectByte("record type", kClassWithMembersAndTypes);
  r.expectInt32("object id", kRecordId);
  r.expectString("class name", kClassName);
  r.expectInt32("member count", 1);
  r.expectString("member name", kMemberName);
  r.expectByte("member kind", kMemberKindPrimitiveArray);
  r.expectByte("primitive type", kPrimitiveBoolean);
  r.expectInt32("library id", kLibraryId);

  r.setRecord("member reference record");
  r.expectByte("record type", kMemberReference);
  r.expectInt32("referenced id", kArrayId);

  r.setRecord("boolean array record");
  r.expectByte("record type", kArraySinglePrimitive);
  r.expectInt32("object id", kArrayId);
  const auto count = r.int32("element count");
  r.expectByte("primitive type", kPrimitiveBoolean);
  std::vector<bool> items;
  // With no error so far, the count was read and can be dereferenced.
  if (r.ok()) {
    // Tested before the cast to size_t, which would turn a negative count into a huge one and
    // report a truncated file instead.
    if (*count < 0) {
      r.fail("element count is " + std::to_string(*count));
    } else if (static_cast<std::size_t>(*count) > r.left()) {
      r.fail("file ends inside the elements (" + std::to_string(*count) + " announced, " +
             std::to_string(r.left()) + " bytes left)");
    } else {
      // Each element takes one byte, and any nonzero byte counts as owned. A count that swallows
      // the end marker passes the test above but fails at the end record.
      for (const std::uint8_t b : r.raw(static_cast<std::size_t>(*count))) items.push_back(b != 0);
    }
  }

  r.setRecord("end record");
  r.expectByte("record type", kMessageEnd);
  if (r.ok() && r.left() > 0) r.fail(std::to_string(r.left()) + " bytes follow the end record");

  if (!r.ok()) return {std::nullopt, r.error()};
  // A stored array of length zero still gives a filled optional, holding an empty vector, so it
  // differs from a failure.
  return {std::move(items), {}};
}

}  // namespace sky
