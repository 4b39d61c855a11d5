#pragma once
// Stored preferences: ints and strings by key, written through to an SQLite file at once.
// A set that has returned true survives a crash or kill of the process (WAL, synchronous=NORMAL:
// the commit is in the OS before the call returns; a power cut may lose the last sets, never the
// file).
//
// Storage faults never cost the stored profile: only a file that SQLite reports as damaged (or
// that is no database) is moved aside. A full disk, an I/O error, a read-only file or folder or a
// refused permission keep the file where it is: it is read if it can be, changes are kept in
// memory, each later change retries writing all of them in one transaction, and the trouble is
// logged once per episode.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/worker_pool.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sky {

class Prefs {
 public:
  /// Opens or creates the store. Never fails; see the rules above.
  static std::unique_ptr<Prefs> open(const std::filesystem::path& file);
  static std::unique_ptr<Prefs> inMemory();
  /// Why the store at `file` must not be opened at all: it, or its log or shared-memory file, is
  /// no regular file (a FIFO would hold the game up for good) or the store is past
  /// `kMaxStoreBytes`. Empty when it may be opened (a missing store is made).
  static std::string unusableFile(const std::filesystem::path& file);
  /// A profile of a few hundred keys takes a few pages; anything this big is no store of ours.
  static constexpr std::uint64_t kMaxStoreBytes = 64ull << 20;

  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  /// A stored value as it is: absent, a whole number (any size), text, or something else.
  struct Stored {
    enum class Kind { Absent, Int, Text, Other } kind = Kind::Absent;
    std::int64_t number = 0;
    std::string text;  ///< the text, or the SQLite type name for Other
  };
  Stored get(std::string_view key) const;

  /// Absent key, or a key holding a string (or an int beyond 32 bits): `def`.
  int getInt(std::string_view key, int def) const;
  /// Absent key, or a key holding an int: `def`.
  std::string getString(std::string_view key, std::string_view def) const;
  bool hasKey(std::string_view key) const;

  /// One change of a key: a value to store, or (monostate) the key to remove.
  struct Change {
    std::string key;
    std::variant<std::monostate, std::int64_t, std::string> value;
  };
  /// Stores the changes in one transaction: all reach the file or none does. True when they did
  /// (always, for an in-memory store); false when they are only kept in memory for now.
  bool apply(std::vector<Change> changes);
  bool setInt(std::string_view key, int value);
  bool setString(std::string_view key, std::string_view value);
  bool remove(std::string_view key);

  /// True while every change has reached the file.
  bool allWritten() const { return pending_.empty(); }

  /// Folds the write-ahead log into the file and empties it (two syncs, a few ms), here and now:
  /// for moments out of play (the game went to the background). No set ever does this: once
  /// the log holds `kBackgroundCheckpointPages` pages a worker folds it in through a connection
  /// of its own, without holding up the sets.
  void checkpoint();
  /// Waits for a background checkpoint under way; the number finished so far.
  int waitForBackgroundCheckpoints();
  static constexpr int kBackgroundCheckpointPages = 256;

  /// SQLite's full integrity check of the file as it is now: "ok" or what is wrong.
  std::string integrityCheck() const;

  /// The file behind the store; empty for an in-memory one.
  const std::filesystem::path& file() const { return file_; }

 private:
  explicit Prefs(std::filesystem::path file);
  bool connectForWriting(int& rc, std::string& message);
  void connectForReading();
  void closeConnection();
  bool flush();
  void reportTrouble(const std::string& why);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;  // prepared once; every get and set reuses its statement
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  bool writable_ = false;  // db_ was opened for writing and set up
  // The background checkpoint: its connection (the worker's only) and the job under way.
  static int onWalCommit(void* self, sqlite3* db, const char* name, int pages);
  sqlite3* checkpointer_ = nullptr;
  std::shared_ptr<WorkerPool::Task> checkpointJob_;
  int backgroundCheckpoints_ = 0;
  bool troubleLogged_ = false;
  std::filesystem::path file_;
  // Changes not yet in the file, newest value per key; a monostate is a removal.
  std::map<std::string, std::variant<std::monostate, std::int64_t, std::string>, std::less<>>
      pending_;
};

/// The process-wide store; an in-memory one until the executable (or a test) installs another.
Prefs& prefs();
/// Installs the process-wide store (nullptr installs a fresh in-memory one).
void setPrefs(std::unique_ptr<Prefs> p);
/// Installs `p` (nullptr: a fresh in-memory one) and hands back the store it replaces, to be put
/// back later (a replay is watched on a store of its own).
std::unique_ptr<Prefs> swapPrefs(std::unique_ptr<Prefs> p);

}  // namespace sky
