#pragma once
// Stored preferences: ints and strings by key, written through to an SQLite file at once.
// A set that has returned survives a crash or kill of the process (WAL, synchronous=NORMAL: the
// commit is in the OS before the call returns; a power cut may lose the last sets, never the file).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace sky {

class Prefs {
 public:
  /// Opens or creates the store. A damaged or unreadable file is moved aside (with its -wal and
  /// -shm) as "<file>.damaged-<unix time>", logged, and replaced by a fresh store. Never fails:
  /// when no file can be used at all, the store lives in memory for this run.
  static std::unique_ptr<Prefs> open(const std::filesystem::path& file);
  static std::unique_ptr<Prefs> inMemory();

  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  /// Absent key, or a key holding a string (or an int beyond 32 bits): `def`.
  int getInt(std::string_view key, int def) const;
  /// Absent key, or a key holding an int: `def`.
  std::string getString(std::string_view key, std::string_view def) const;
  void setInt(std::string_view key, int value);
  void setString(std::string_view key, std::string_view value);
  bool hasKey(std::string_view key) const;

  /// Folds the write-ahead log into the file and empties it (two syncs, a few ms). SQLite does
  /// this by itself every ~1000 sets, stalling that set; calling it at a scene load instead
  /// keeps the stall out of play.
  void checkpoint();

  /// The file behind the store; empty for an in-memory one.
  const std::filesystem::path& file() const { return file_; }

 private:
  Prefs(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, std::filesystem::path file);
  /// Opens and prepares `name` (a path or ":memory:"); null on failure, with `rc` and `message`.
  static std::unique_ptr<Prefs> openStore(const std::string& name,
                                          const std::filesystem::path& file, int& rc,
                                          std::string& message);
  void runSet(std::string_view key);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;  // prepared once; every get and set reuses its statement
  sqlite3_stmt* upsert_ = nullptr;
  std::filesystem::path file_;
};

/// The process-wide store; an in-memory one until the executable (or a test) installs another.
Prefs& prefs();
/// Installs the process-wide store (nullptr installs a fresh in-memory one).
void setPrefs(std::unique_ptr<Prefs> p);

}  // namespace sky
