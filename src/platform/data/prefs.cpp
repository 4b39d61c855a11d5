#include "platform/data/prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "platform/core/log.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

// Long enough to ride out a second instance's write; a store still locked after it is not damage.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// No declared type on `value`: SQLite keeps each value as it was bound, int or text.
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";

struct OpenFailure {
  int rc = SQLITE_OK;
  std::string message;
};

bool isBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Runs a statement that yields one text row (pragmas); nullopt on failure, rc and message set.
std::optional<std::string> queryText(sqlite3* db, const char* sql, OpenFailure& failure) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  std::optional<std::string> result;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      result = text ? text : "";
      rc = SQLITE_OK;
    }
  }
  if (rc != SQLITE_OK) failure = {rc, sqlite3_errmsg(db)};
  sqlite3_finalize(stmt);
  return result;
}

bool exec(sqlite3* db, const char* sql, OpenFailure& failure) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) failure = {rc, sqlite3_errmsg(db)};
  return rc == SQLITE_OK;
}

// Sets up an opened connection: journal, integrity, table. Returns false with `failure` set.
bool configure(sqlite3* db, bool onDisk, OpenFailure& failure) {
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (onDisk) {
    if (sqlite3_db_readonly(db, "main") == 1) {
      failure = {SQLITE_READONLY, "the file is read-only"};
      return false;
    }
    // The first statement that reads the file: a file that is no database fails here.
    const auto mode = queryText(db, "PRAGMA journal_mode = WAL", failure);
    if (!mode) return false;
    // Without WAL (a file system without shared memory) keep full syncs for a consistent file.
    if (!exec(db, *mode == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL",
              failure)) {
      return false;
    }
    const auto check = queryText(db, "PRAGMA quick_check", failure);
    if (!check) return false;
    if (*check != "ok") {
      failure = {SQLITE_CORRUPT, "integrity check: " + *check};
      return false;
    }
  }
  return exec(db, kCreateTable, failure);
}

// A file that does not even start like a database is judged before SQLite opens it, so that its
// side files are moved aside as they were, untouched by a recovery attempt.
std::optional<std::string> foreignHeader(const fs::path& file) {
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the terminating zero
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return std::nullopt;  // absent, or SQLite will report why
  char head[sizeof kMagic] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (got == 0 || std::memcmp(head, kMagic, sizeof kMagic) == 0) {
    return std::nullopt;  // a new file, or one of ours
  }
  return std::string("file is not a database");
}

// Moves a damaged store and its side files out of the way. Returns the new name of the store.
std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
  const auto unixTime = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  fs::path aside = file;
  aside += ".damaged-" + std::to_string(unixTime);
  std::error_code ec;
  for (int n = 1; fs::exists(aside, ec); ++n) {  // two failures in one second keep both
    aside = file;
    aside += ".damaged-" + std::to_string(unixTime) + "-" + std::to_string(n);
  }
  fs::rename(file, aside, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (const char* side : {"-wal", "-shm"}) {
    fs::path from = file;
    from += side;
    fs::path to = aside;
    to += side;
    if (fs::exists(from, ec)) fs::rename(from, to, ec);
  }
  return aside;
}

// Clears a reused statement when the call leaves, whichever way.
struct StatementReset {
  sqlite3_stmt* stmt;
  ~StatementReset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

void bindKey(sqlite3_stmt* stmt, std::string_view key) {
  // SQLITE_STATIC is safe: the statement is reset before the key's owner can go away.
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

std::string describe(const fs::path& file) {
  return file.empty() ? std::string("in-memory preferences") : "preferences store " + file.string();
}

}  // namespace

Prefs::Prefs(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, fs::path file)
    : db_(db), select_(select), upsert_(upsert), file_(std::move(file)) {}

Prefs::~Prefs() {
  sqlite3_finalize(select_);
  sqlite3_finalize(upsert_);
  sqlite3_close(db_);
}

std::unique_ptr<Prefs> Prefs::openStore(const std::string& name, const fs::path& file, int& rc,
                                        std::string& message) {
  OpenFailure failure;
  if (!file.empty()) {
    if (auto foreign = foreignHeader(file)) {
      rc = SQLITE_NOTADB;
      message = *foreign;
      return nullptr;
    }
  }
  sqlite3* db = nullptr;
  failure.rc = sqlite3_open_v2(
      name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (failure.rc != SQLITE_OK) {
    failure.message = db ? sqlite3_errmsg(db) : sqlite3_errstr(failure.rc);
  } else if (configure(db, !file.empty(), failure)) {
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &select, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) ==
            SQLITE_OK) {
      return std::unique_ptr<Prefs>(new Prefs(db, select, upsert, file));
    }
    // A file of ours from another build, or someone else's database under our name.
    failure = {sqlite3_errcode(db), std::string("unexpected layout: ") + sqlite3_errmsg(db)};
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  rc = failure.rc;
  message = failure.message;
  return nullptr;
}

std::unique_ptr<Prefs> Prefs::inMemory() {
  int rc = SQLITE_OK;
  std::string message;
  auto store = openStore(":memory:", {}, rc, message);
  if (!store) logError("in-memory preferences could not be created: " + message);
  return store;
}

std::unique_ptr<Prefs> Prefs::open(const fs::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

  int rc = SQLITE_OK;
  std::string message;
  if (auto store = openStore(file.string(), file, rc, message)) return store;

  const std::string what = describe(file);
  if (isBusy(rc)) {
    logError(what + " is locked by another process (" + message +
             "); settings start on defaults and are not kept this run");
    return inMemory();
  }
  if (!fs::exists(file, ec)) {
    logError(what + " cannot be created (" + message +
             "); settings start on defaults and are not kept this run");
    return inMemory();
  }
  std::string moveError;
  const auto aside = moveAside(file, moveError);
  if (!aside) {
    logError(what + " is unreadable (" + message + ") and could not be moved aside (" + moveError +
             "); settings start on defaults and are not kept this run");
    return inMemory();
  }
  int secondRc = SQLITE_OK;
  std::string secondMessage;
  if (auto store = openStore(file.string(), file, secondRc, secondMessage)) {
    logError(what + " was unreadable (" + message + "); moved it to " + aside->string() +
             " and started a fresh store");
    return store;
  }
  logError(what + " was unreadable (" + message + "); moved it to " + aside->string() +
           " but a fresh store could not be created (" + secondMessage +
           "); settings are not kept this run");
  return inMemory();
}

int Prefs::getInt(std::string_view key, int def) const {
  StatementReset reset{select_};
  bindKey(select_, key);
  const int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW && sqlite3_column_type(select_, 0) == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(select_, 0);
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
      return static_cast<int>(v);
    }
  } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    logError(describe(file_) + ": reading '" + std::string(key) +
             "' failed: " + sqlite3_errmsg(db_));
  }
  return def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) const {
  StatementReset reset{select_};
  bindKey(select_, key);
  const int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW && sqlite3_column_type(select_, 0) == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)));
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    logError(describe(file_) + ": reading '" + std::string(key) +
             "' failed: " + sqlite3_errmsg(db_));
  }
  return std::string(def);
}

bool Prefs::hasKey(std::string_view key) const {
  StatementReset reset{select_};
  bindKey(select_, key);
  const int rc = sqlite3_step(select_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    logError(describe(file_) + ": reading '" + std::string(key) +
             "' failed: " + sqlite3_errmsg(db_));
  }
  return rc == SQLITE_ROW;
}

void Prefs::setInt(std::string_view key, int value) {
  StatementReset reset{upsert_};
  bindKey(upsert_, key);
  sqlite3_bind_int(upsert_, 2, value);
  runSet(key);
}

void Prefs::setString(std::string_view key, std::string_view value) {
  StatementReset reset{upsert_};
  bindKey(upsert_, key);
  sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  runSet(key);
}

void Prefs::runSet(std::string_view key) {
  // One autocommit statement: when step returns DONE the value is in the write-ahead log.
  if (sqlite3_step(upsert_) != SQLITE_DONE) {
    logError(describe(file_) + ": storing '" + std::string(key) +
             "' failed: " + sqlite3_errmsg(db_));
  }
}

void Prefs::checkpoint() {
  if (file_.empty()) return;
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) logWarning(describe(file_) + ": checkpoint failed: " + sqlite3_errmsg(db_));
}

namespace {
std::unique_ptr<Prefs>& installed() {
  static std::unique_ptr<Prefs> p = Prefs::inMemory();
  return p;
}
}  // namespace

Prefs& prefs() {
  return *installed();
}

void setPrefs(std::unique_ptr<Prefs> p) {
  installed() = p ? std::move(p) : Prefs::inMemory();
}

}  // namespace sky
