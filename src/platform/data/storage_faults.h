#pragma once
// Faults injected at the engine's file and store layer, so that tests can play a full disk, an
// I/O error, a read-only file system or a kill at a chosen write without touching the machine.
// Every write-side step of the preferences store and of durable files passes through here.
#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

struct StorageFaults {
  /// errno that every write-side step fails with (ENOSPC, EIO, EROFS, EACCES); 0: none.
  int failWith = 0;
  /// Only steps on paths containing this text fail (empty: all paths).
  std::string pathPart;
  /// The process kills itself (SIGKILL) just before this write-side step (counted from 1); 0:
  /// never.
  std::uint64_t killAtStep = 0;
};

/// The process-wide faults; none until a test sets them.
StorageFaults& storageFaults();
/// Write-side steps taken so far (crash tests choose their kill point from it).
std::uint64_t storageSteps();
/// Syncs of the preferences store asked of the disk so far (each is a write-side step too).
std::uint64_t storageSyncs();

/// Called before each write-side step on `path`: counts it, kills the process when asked, and
/// returns the errno to fail it with (0: go on).
int storageStep(std::string_view path);
/// storageStep for a sync: counted in storageSyncs as well.
int storageSyncStep(std::string_view path);

}  // namespace sky
