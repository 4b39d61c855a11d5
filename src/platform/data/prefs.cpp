#include "platform/data/prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "platform/core/log.h"
#include "platform/data/data_dir.h"
#include "platform/data/fault_vfs.h"
#include "platform/data/user_file.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

// Long enough to ride out another program's short write; a store still locked after it is not
// damage.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// No declared type on `value`: SQLite keeps each value as it was bound, int or text.
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

struct Failure {
  int rc = SQLITE_OK;
  std::string message;
};

// Only these mean the file itself is spoiled; everything else is about the disk or the rights.
bool isDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Runs a statement that yields one text row (pragmas); nullopt on failure, with `failure` set.
std::optional<std::string> queryText(sqlite3* db, const char* sql, Failure& failure) {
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
  if (rc != SQLITE_OK) failure = {sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
  sqlite3_finalize(stmt);
  return result;
}

bool exec(sqlite3* db, const char* sql, Failure& failure) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) failure = {sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
  return rc == SQLITE_OK;
}

// Sets up a connection opened for writing: journal, integrity, table. A new store (`fresh`: no
// file or an empty one) is made without syncs: it holds nothing yet, and one torn by a power cut
// is moved aside at the next start like any damaged store. Changes are synced as usual.
bool configure(sqlite3* db, bool onDisk, bool fresh, Failure& failure) {
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  const char* synchronous = nullptr;
  if (onDisk) {
    if (sqlite3_db_readonly(db, "main") == 1) {
      failure = {SQLITE_READONLY, "the file is read-only"};
      return false;
    }
    // A new store needs no rollback journal either to become a WAL store.
    if (fresh && (!exec(db, "PRAGMA synchronous = OFF", failure) ||
                  !exec(db, "PRAGMA journal_mode = OFF", failure))) {
      return false;
    }
    // The first statement that reads the file: a file that is no database fails here.
    auto mode = queryText(db, "PRAGMA journal_mode = WAL", failure);
    if (!mode) return false;
    // No WAL here: a new store goes back to SQLite's own rollback journal.
    if (fresh && *mode != "wal" && !(mode = queryText(db, "PRAGMA journal_mode = DELETE", failure)))
      return false;
    // Without WAL (a file system without shared memory) keep full syncs for a consistent file.
    synchronous = *mode == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL";
    if (!fresh && !exec(db, synchronous, failure)) return false;
    const auto check = queryText(db, "PRAGMA quick_check", failure);
    if (!check) return false;
    if (*check != "ok") {
      failure = {SQLITE_CORRUPT, "integrity check: " + *check};
      return false;
    }
  }
  if (!exec(db, kCreateTable, failure)) return false;
  return !fresh || !synchronous || exec(db, synchronous, failure);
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

// A URI naming `file` as never changing: how a store in a read-only folder without its side
// files is read.
std::string immutableUri(const fs::path& file) {
  std::string uri = "file:";
  for (const unsigned char c : fs::absolute(file).string()) {
    if (std::isalnum(c) != 0 || std::strchr("/-._~", c) != nullptr) {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?immutable=1";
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

// A read-only episode (the store's mode was 0444) leaves its side files with the store's mode
// then; SQLite opens such a log read-only, so even after the player fixes the store's rights the
// next start could not write. Ours to mend: side files we own get the store's mode again.
void healSideFiles(const fs::path& file) {
  struct stat store {};
  if (::stat(file.c_str(), &store) != 0 || ::access(file.c_str(), W_OK) != 0) return;
  for (const char* side : {"-wal", "-shm"}) {
    fs::path p = file;
    p += side;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::access(p.c_str(), W_OK) == 0)
      continue;
    if (::chmod(p.c_str(), (store.st_mode & 0666) | S_IWUSR) == 0)
      logInfo(describe(file) + ": " + p.filename().string() +
              " was left read-only by an earlier run; made writable again");
  }
}

bool prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
}

}  // namespace

Prefs::Prefs(fs::path file) : file_(std::move(file)) {}

Prefs::~Prefs() {
  closeConnection();
}

void Prefs::closeConnection() {
  waitForBackgroundCheckpoints();
  sqlite3_close(checkpointer_);
  checkpointer_ = nullptr;
  sqlite3_finalize(select_);
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_close(db_);
  select_ = upsert_ = delete_ = nullptr;
  db_ = nullptr;
  writable_ = false;
}

bool Prefs::connectForWriting(int& rc, std::string& message) {
  Failure failure;
  if (!file_.empty()) {
    healSideFiles(file_);
    if (auto foreign = foreignHeader(file_)) {
      rc = SQLITE_NOTADB;
      message = *foreign;
      return false;
    }
  }
  const std::string name = file_.empty() ? ":memory:" : file_.string();
  std::error_code ec;
  const bool fresh = !file_.empty() && (!fs::exists(file_, ec) || fs::file_size(file_, ec) == 0);
  sqlite3* db = nullptr;
  const int openRc = sqlite3_open_v2(
      name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
      file_.empty() ? nullptr : faultVfsName());
  if (openRc != SQLITE_OK) {
    failure = {db ? sqlite3_extended_errcode(db) : openRc,
               db ? sqlite3_errmsg(db) : sqlite3_errstr(openRc)};
  } else if (configure(db, !file_.empty(), fresh, failure)) {
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* del = nullptr;
    if (prepare(db, kSelect, &select) && prepare(db, kUpsert, &upsert) &&
        prepare(db, kDelete, &del)) {
      closeConnection();
      db_ = db;
      select_ = select;
      upsert_ = upsert;
      delete_ = del;
      writable_ = true;
      if (!file_.empty()) {
        // Sets only append to the log; the log is folded in off the frame path (see checkpoint).
        exec(db, "PRAGMA wal_autocheckpoint = 0", failure);
        sqlite3_wal_hook(db, &Prefs::onWalCommit, this);
      }
      return true;
    }
    // Someone else's database under our name: not damage, so it stays where it is.
    failure = {sqlite3_extended_errcode(db),
               std::string("unexpected layout: ") + sqlite3_errmsg(db)};
    sqlite3_finalize(select);
    sqlite3_finalize(upsert);
  }
  sqlite3_close(db);
  rc = failure.rc;
  message = failure.message;
  return false;
}

void Prefs::connectForReading() {
  std::error_code ec;
  if (file_.empty() || !fs::exists(file_, ec)) return;
  // Read-only, then (a read-only folder where the side files cannot be made) as immutable.
  const std::string plain = file_.string();
  const std::string uri = immutableUri(file_);
  for (const std::string* name : {&plain, &uri}) {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_open_v2(name->c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                             faultVfsName());
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      if (prepare(db, kSelect, &select)) {
        closeConnection();
        db_ = db;
        select_ = select;
        return;
      }
    }
    sqlite3_close(db);
  }
  logError(describe(file_) + " cannot be read either; the profile starts on defaults this run");
}

std::string Prefs::unusableFile(const fs::path& file) {
  std::string problem = userFileProblem(file, kMaxStoreBytes);
  for (const char* side : {"-wal", "-shm"}) {
    fs::path p = file;
    p += side;
    if (problem.empty()) problem = userFileProblem(p, std::numeric_limits<std::uint64_t>::max());
  }
  return problem;
}

std::unique_ptr<Prefs> Prefs::inMemory() {
  auto store = std::unique_ptr<Prefs>(new Prefs({}));
  int rc = SQLITE_OK;
  std::string message;
  if (!store->connectForWriting(rc, message)) {
    logError("in-memory preferences could not be created: " + message);
  }
  return store;
}

std::unique_ptr<Prefs> Prefs::open(const fs::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

  auto store = std::unique_ptr<Prefs>(new Prefs(file));
  int rc = SQLITE_OK;
  std::string message;
  if (store->connectForWriting(rc, message)) return store;

  const std::string what = describe(file);
  if (isDamage(rc) && fs::exists(file, ec)) {
    std::string moveError;
    const auto aside = moveAside(file, moveError);
    if (!aside) {
      logError(what + " is damaged (" + message + ") and could not be moved aside (" + moveError +
               "); settings start on defaults and are kept in memory this run");
      store->troubleLogged_ = true;
      return store;
    }
    int secondRc = SQLITE_OK;
    std::string secondMessage;
    if (store->connectForWriting(secondRc, secondMessage)) {
      logError(what + " was damaged (" + message + "); moved it to " + aside->string() +
               " and started a fresh store");
      return store;
    }
    logError(what + " was damaged (" + message + "); moved it to " + aside->string() +
             " but a fresh store cannot be written (" + secondMessage +
             "); changes are kept in memory and written when it can be");
    store->troubleLogged_ = true;
    return store;
  }
  // The disk, not the file: keep the file, read what it holds, write later.
  store->reportTrouble(message);
  store->connectForReading();
  return store;
}

void Prefs::reportTrouble(const std::string& why) {
  if (troubleLogged_) return;
  troubleLogged_ = true;
  logError(describe(file_) + " cannot be written (" + why +
           "); the profile is kept in memory and written as soon as it can be");
}

Prefs::Stored Prefs::get(std::string_view key) const {
  Stored out;
  if (auto it = pending_.find(key); it != pending_.end()) {
    if (const auto* n = std::get_if<std::int64_t>(&it->second)) {
      out.kind = Stored::Kind::Int;
      out.number = *n;
    } else if (const auto* t = std::get_if<std::string>(&it->second)) {
      out.kind = Stored::Kind::Text;
      out.text = *t;
    }
    return out;
  }
  if (select_ == nullptr) return out;
  StatementReset reset{select_};
  bindKey(select_, key);
  const int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) {
    switch (sqlite3_column_type(select_, 0)) {
      case SQLITE_INTEGER:
        out.kind = Stored::Kind::Int;
        out.number = sqlite3_column_int64(select_, 0);
        break;
      case SQLITE_TEXT: {
        out.kind = Stored::Kind::Text;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
        out.text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)));
        break;
      }
      case SQLITE_FLOAT:
        out.kind = Stored::Kind::Other;
        out.text = "real";
        break;
      case SQLITE_BLOB:
        out.kind = Stored::Kind::Other;
        out.text = "blob";
        break;
      default:
        out.kind = Stored::Kind::Other;
        out.text = "null";
        break;
    }
  } else if (rc != SQLITE_DONE) {
    logError(describe(file_) + ": reading '" + std::string(key) +
             "' failed: " + sqlite3_errmsg(db_));
  }
  return out;
}

int Prefs::getInt(std::string_view key, int def) const {
  const Stored v = get(key);
  if (v.kind == Stored::Kind::Int && v.number >= std::numeric_limits<int>::min() &&
      v.number <= std::numeric_limits<int>::max()) {
    return static_cast<int>(v.number);
  }
  return def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) const {
  Stored v = get(key);
  return v.kind == Stored::Kind::Text ? std::move(v.text) : std::string(def);
}

bool Prefs::hasKey(std::string_view key) const {
  return get(key).kind != Stored::Kind::Absent;
}

bool Prefs::setInt(std::string_view key, int value) {
  return apply({{std::string(key), std::int64_t{value}}});
}

bool Prefs::setString(std::string_view key, std::string_view value) {
  return apply({{std::string(key), std::string(value)}});
}

bool Prefs::remove(std::string_view key) {
  return apply({{std::string(key), std::monostate{}}});
}

bool Prefs::apply(std::vector<Change> changes) {
  for (auto& c : changes) pending_.insert_or_assign(std::move(c.key), std::move(c.value));
  return flush();
}

bool Prefs::flush() {
  if (pending_.empty()) return true;
  if (!writable_) {
    int rc = SQLITE_OK;
    std::string message;
    if (!connectForWriting(rc, message)) {
      reportTrouble(message);
      return false;
    }
  }
  Failure failure;
  bool ok = exec(db_, "BEGIN IMMEDIATE", failure);
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    sqlite3_stmt* stmt = std::holds_alternative<std::monostate>(it->second) ? delete_ : upsert_;
    StatementReset reset{stmt};
    bindKey(stmt, it->first);
    if (const auto* n = std::get_if<std::int64_t>(&it->second)) {
      sqlite3_bind_int64(stmt, 2, *n);
    } else if (const auto* t = std::get_if<std::string>(&it->second)) {
      sqlite3_bind_text(stmt, 2, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      failure = {sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)};
      ok = false;
    }
  }
  // When COMMIT returns the changes are in the write-ahead log.
  ok = ok && exec(db_, "COMMIT", failure);
  if (!ok) {
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    reportTrouble(failure.message);
    return false;
  }
  pending_.clear();
  if (!file_.empty()) dataWritten();
  if (troubleLogged_) {
    troubleLogged_ = false;
    logInfo(describe(file_) + " is written again; every change kept meanwhile is stored");
  }
  return true;
}

std::string Prefs::integrityCheck() const {
  if (db_ == nullptr) return "no store open";
  Failure failure;
  auto result = queryText(db_, "PRAGMA integrity_check", failure);
  return result ? *result : failure.message;
}

int Prefs::onWalCommit(void* self, sqlite3*, const char*, int pages) {
  auto* p = static_cast<Prefs*>(self);
  if (pages < kBackgroundCheckpointPages) return SQLITE_OK;
  if (p->checkpointJob_ && !workers().done(p->checkpointJob_)) return SQLITE_OK;  // one at a time
  p->checkpointJob_ = workers().submit([p] {
    if (!p->checkpointer_ &&
        sqlite3_open_v2(p->file_.c_str(), &p->checkpointer_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, faultVfsName()) != SQLITE_OK) {
      sqlite3_close(p->checkpointer_);
      p->checkpointer_ = nullptr;
      return;  // the log grows until the next checkpoint out of play, or the close
    }
    sqlite3_busy_timeout(p->checkpointer_, kBusyTimeoutMs);
    // A connection learns that the file keeps a log when it first reads it.
    sqlite3_exec(p->checkpointer_, "PRAGMA journal_mode", nullptr, nullptr, nullptr);
    // Passive: copies what it can without waiting for, or blocking, the sets.
    if (sqlite3_wal_checkpoint_v2(p->checkpointer_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr) == SQLITE_OK)
      ++p->backgroundCheckpoints_;
  });
  return SQLITE_OK;
}

int Prefs::waitForBackgroundCheckpoints() {
  if (checkpointJob_) workers().wait(checkpointJob_);
  return backgroundCheckpoints_;
}

void Prefs::checkpoint() {
  if (file_.empty() || !writable_) return;
  waitForBackgroundCheckpoints();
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

std::unique_ptr<Prefs> swapPrefs(std::unique_ptr<Prefs> p) {
  std::unique_ptr<Prefs> before = std::move(installed());
  installed() = p ? std::move(p) : Prefs::inMemory();
  return before;
}

}  // namespace sky
