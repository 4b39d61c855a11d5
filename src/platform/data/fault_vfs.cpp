/*
 * Registers an SQLite file system whose files wrap those of the default one. xOpen builds a
 * wrapper around the real file, and from then on SQLite calls the functions in kMethods, which
 * pass each call to the real file. Calls that change the file ask for an injected fault first and
 * return its SQLite code without touching the real file. The wrapper lives in memory that SQLite
 * allocates by the registered size, so that size and the layout used in xOpen must agree.
 */
#include "platform/data/fault_vfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/data/storage_faults.h"

namespace sky {
namespace {

constexpr const char* kName = "sky-faults";

// The shim's file: our header, then the real file object of the default file system.
struct ShimFile {
  // Must stay first: SQLite holds a pointer to this member, and each method casts it back to the
  // whole ShimFile.
  sqlite3_file base;
  sqlite3_file* real;
  // On the heap because SQLite hands over raw memory in which no constructor runs; xOpen creates
  // it and xClose deletes it.
  std::string* path;
};

sqlite3_vfs* realVfs() {
  // Looked up once and kept, so a later change of SQLite's default does not reach the shim.
  static sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  return vfs;
}

// Turns an errno into the code SQLite would get from a real failure: EDQUOT gives SQLITE_FULL,
// EROFS gives SQLITE_READONLY, and EIO during a write gives the caller's SQLITE_IOERR_WRITE. None
// of them is a code that prefs takes for a damaged store.
int codeFor(int err, int ioCode) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return SQLITE_FULL;
    case EROFS:
    case EACCES:
    case EPERM:
      return SQLITE_READONLY;
    default:
      return ioCode;
  }
}

int injected(sqlite3_file* f, int ioCode) {
  auto* s = reinterpret_cast<ShimFile*>(f);
  // The caller's error code also picks the kind of step: SQLITE_IOERR_FSYNC, passed by xSync
  // alone, counts as a sync.
  const int err = ioCode == SQLITE_IOERR_FSYNC ? storageSyncStep(*s->path) : storageStep(*s->path);
  return err == 0 ? SQLITE_OK : codeFor(err, ioCode);
}

int xClose(sqlite3_file* f) {
  auto* s = reinterpret_cast<ShimFile*>(f);
  const int rc = s->real->pMethods ? s->real->pMethods->xClose(s->real) : SQLITE_OK;
  // SQLite frees the wrapper's memory without running destructors, so the string has to go here.
  delete s->path;
  s->path = nullptr;
  return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
  // The real method table is set by now, since xOpen installs kMethods only after the real open
  // has succeeded.
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xRead(r, p, n, off);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  // An injected fault returns before any byte reaches the file, so its contents stay as they were.
  if (int rc = injected(f, SQLITE_IOERR_WRITE)) return rc;
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xWrite(r, p, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (int rc = injected(f, SQLITE_IOERR_TRUNCATE)) return rc;
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xTruncate(r, size);
}
int xSync(sqlite3_file* f, int flags) {
  if (int rc = injected(f, SQLITE_IOERR_FSYNC)) return rc;
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xSync(r, flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xFileSize(r, size);
}
int xLock(sqlite3_file* f, int level) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xLock(r, level);
}
int xUnlock(sqlite3_file* f, int level) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xUnlock(r, level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xCheckReservedLock(r, out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xFileControl(r, op, arg);
}
int xSectorSize(sqlite3_file* f) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xSectorSize(r);
}
int xDeviceCharacteristics(sqlite3_file* f) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xDeviceCharacteristics(r);
}
// The shared memory calls of the write-ahead log go straight through, with no fault step.
int xShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** pp) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xShmMap(r, pg, sz, extend, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xShmLock(r, offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  r->pMethods->xShmBarrier(r);
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
  auto* r = reinterpret_cast<ShimFile*>(f)->real;
  return r->pMethods->xShmUnmap(r, deleteFlag);
}
// Version 2 on purpose: memory-mapped reads (version 3) are not needed for a tiny store.
const sqlite3_io_methods kMethods = {2,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     nullptr,
                                     nullptr};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* s = reinterpret_cast<ShimFile*>(f);
  // SQLite calls xClose after a failed open only when this is set, so it stays null until the real
  // file is open and `path` exists.
  s->base.pMethods = nullptr;
  // The real file object sits right behind the wrapper, in the extra room that szOsFile asks for.
  s->real = reinterpret_cast<sqlite3_file*>(s + 1);
  // SQLite passes a null name for a temporary file, which then runs its fault step under an empty
  // path.
  const std::string path = name ? name : "";
  // A file system that refuses writes refuses opening for writing, as the real one does; SQLite
  // then opens the store read-only by itself.
  if ((flags & SQLITE_OPEN_READWRITE) != 0) {
    const int err = storageStep(path);
    // Only refusals of rights matter here. With ENOSPC, for example, the open goes on unchanged,
    // and each later write runs its own step.
    if (err == EROFS || err == EACCES || err == EPERM) {
      int exists = 0;
      if (name == nullptr ||
          realVfs()->xAccess(realVfs(), name, SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK ||
          !exists) {
        // Opening read-only cannot create a file, so a missing or unnamed one fails outright.
        return SQLITE_CANTOPEN;
      }
      // READWRITE | CREATE becomes READONLY, while the bits for the file's type are kept. The real
      // open reports the mode through outFlags, which is how SQLite learns that the store is
      // read-only.
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
  }
  const int rc = realVfs()->xOpen(realVfs(), name, s->real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  s->path = new std::string(path);
  s->base.pMethods = &kMethods;
  return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
  // Deleting changes the disk too, so it has a fault step of its own, run before the file is
  // removed.
  if (const int err = storageStep(name ? name : "")) return codeFor(err, SQLITE_IOERR_DELETE);
  return realVfs()->xDelete(realVfs(), name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return realVfs()->xAccess(realVfs(), name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return realVfs()->xFullPathname(realVfs(), name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
  return realVfs()->xDlOpen(realVfs(), name);
}
void xDlError(sqlite3_vfs*, int n, char* msg) {
  realVfs()->xDlError(realVfs(), n, msg);
}
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return realVfs()->xDlSym(realVfs(), h, sym);
}
void xDlClose(sqlite3_vfs*, void* h) {
  realVfs()->xDlClose(realVfs(), h);
}
int xRandomness(sqlite3_vfs*, int n, char* out) {
  return realVfs()->xRandomness(realVfs(), n, out);
}
int xSleep(sqlite3_vfs*, int us) {
  return realVfs()->xSleep(realVfs(), us);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
  return realVfs()->xCurrentTime(realVfs(), out);
}
int xGetLastError(sqlite3_vfs*, int n, char* out) {
  // This method may be missing in a file system, and 0 then stands for no error detail.
  return realVfs()->xGetLastError ? realVfs()->xGetLastError(realVfs(), n, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return realVfs()->xCurrentTimeInt64(realVfs(), out);
}

}  // namespace

const char* faultVfsName() {
  // The static initialiser runs once even when threads race here, and a failed registration is not
  // tried again.
  static const bool registered = [] {
    // SQLite keeps the pointer it is given, so the structure has to outlive this call.
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    // Room for both objects in one block; with only the real size, the real file would run past
    // the end of SQLite's allocation.
    vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs()->szOsFile;
    vfs.mxPathname = realVfs()->mxPathname;
    vfs.zName = kName;
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xDlOpen = xDlOpen;
    vfs.xDlError = xDlError;
    vfs.xDlSym = xDlSym;
    vfs.xDlClose = xDlClose;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // The 0 keeps the default file system as it is, so only connections that ask for this name get
    // the faults.
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  }();
  // A null name makes sqlite3_open_v2 use the default file system, so stores still open when
  // registration failed.
  return registered ? kName : nullptr;
}

}  // namespace sky
