#pragma once
// An SQLite file system that passes everything to the default one, but runs each write-side
// call (write, truncate, sync, opening for writing) through the injected storage faults.

namespace sky {

/// Name of the registered file system (registered on first call).
const char* faultVfsName();

}  // namespace sky
