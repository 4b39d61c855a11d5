#include "platform/prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <optional>
#include <utility>

#include "platform/log.h"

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

std::string fsError(const std::error_code& ec) { return ec.message(); }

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
    error = fsError(ec);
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

// Builds a ready store on `name`; on failure returns null and fills `failure`.
static std::unique_ptr<Prefs> openStore(const std::string& name, const fs::path& file,
                                        OpenFailure& failure);

Prefs::Prefs(sqlite3* db, fs::path file) : db_(db), file_(std::move(file)) {}

Prefs::~Prefs() {
  sqlite3_finalize(select_);
  sqlite3_finalize(upsert_);
  sqlite3_close(db_);
}

std::unique_ptr<Prefs> Prefs::inMemory() {
  OpenFailure failure;
  auto store = openStore(":memory:", {}, failure);
  if (!store) logError("in-memory preferences could not be created: " + failure.message);
  return store;
}

std::unique_ptr<Prefs> Prefs::open(const fs::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

  OpenFailure failure;
  if (auto store = openStore(file.string(), file, failure)) return store;

  const std::string what = "preferences store " + file.string();
  if (isBusy(failure.rc)) {
    logError(what + " is locked by another process (" + failure.message +
             "); settings start on defaults and are not kept this run");
    return inMemory();
  }
  if (!fs::exists(file, ec)) {
    logError(what + " cannot be created (" + failure.message +
             "); settings start on defaults and are not kept this run");
    return inMemory();
  }
  std::string moveError;
  const auto aside = moveAside(file, moveError);
  if (!aside) {
    logError(what + " is unreadable (" + failure.message + ") and could not be moved aside (" +
             moveError + "); settings start on defaults and are not kept this run");
    return inMemory();
  }
  OpenFailure second;
  if (auto store = openStore(file.string(), file, second)) {
    logError(what + " was unreadable (" + failure.message + "); moved it to " + aside->string() +
             " and started a fresh store");
    return store;
  }
  logError(what + " was unreadable (" + failure.message + "); moved it to " + aside->string() +
           " but a fresh store could not be created (" + second.message +
           "); settings are not kept this run");
  return inMemory();
}

static std::unique_ptr<Prefs> openStore(const std::string& name, const fs::path& file,
                                        OpenFailure& failure) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    failure = {rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    sqlite3_close(db);
    return nullptr;
  }
  if (!configure(db, !file.empty(), failure)) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  if (sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &select, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK) {
    failure = {sqlite3_errcode(db), sqlite3_errmsg(db)};
    sqlite3_finalize(select);
    sqlite3_close(db);
    return nullptr;
  }
  return Prefs::adopt(db, select, upsert, file);
}
