#pragma once
// Writes a Database value as a complete, new Access 2000 format file (Jet 4, 4096-byte pages):
// page 0, the system catalogue, every table with its columns, rows, long values and index
// B-trees, and the usage maps of all of them. Nothing of an older file is patched or kept.

#include <string>

#include "jet/Database.h"

namespace wevo::jet {

// The bytes of the whole file. Throws FormatError (German) for a value it cannot write
// correctly: a value that does not fit its column, a duplicate key of a unique index, a text key
// outside the General sort order, a name Access reserves for itself.
Bytes databaseImage(const Database& database);

// Whether writing waits until the file is on the disk. Only a caller that syncs the whole file
// system itself before anyone may rely on the file (a split publishing its draft folder) leaves
// the syncing to itself.
enum class Durability { Synced, SyncedByCaller };

// Writes the file beside `path`, syncs it and renames it over `path`: a reader of `path` sees
// the old file or the complete new one. Throws FormatError as databaseImage does and
// std::runtime_error (German) when the file cannot be written; then `path` is unchanged.
void writeDatabase(const Database& database, const std::string& path,
                   Durability durability = Durability::Synced);

}  // namespace wevo::jet
