#pragma once
// A structural check of a Jet 4 file, reading its pages directly: for every table of the
// catalogue, the usage map lists exactly the data pages that name the table, the free-space map
// lists exactly those of them with room, each page's free-space field agrees with its rows, the
// row count of the table definition equals the live rows, every index B-tree holds each live row
// once, its entries ascend, its keys equal the keys of the rows' values (Yes/No, GUID, binary,
// Decimal, number, date and text columns), its leaves are linked in order and its usage map
// lists exactly its pages, and the long values of each Memo and OLE column lie on the pages of
// that column's usage map.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jet/Database.h"

namespace wevo::jet {

// One sentence per problem found; empty when the file is consistent.
std::vector<std::string> structureProblems(std::span<const std::uint8_t> file);

// The same check of a file Access wrote, over its user tables only (Access keeps the row counts
// of its own tables loosely and lists pages it no longer uses in their maps): moved rows are
// followed to their bodies and index entries may share a prefix with the first of their page.
std::vector<std::string> accessFileProblems(std::span<const std::uint8_t> file);

// How one index's entries agree with the keys built from its table's rows.
struct IndexKeyAgreement {
    std::string table;
    std::string index;
    std::vector<ColumnType> columnTypes;   // of the key columns, in key order
    std::size_t entries = 0;               // entries in the index
    std::size_t compared = 0;              // of them, compared with the key built from the row
    std::vector<std::string> differences;  // one per entry whose bytes differ
};

// For every index of every table (system tables too) of a file Access may have written, with
// its moved rows and shared key prefixes: the entries compared with the keys the writer builds
// from the rows' values. An entry is left out when a key column's type is one the check does not
// decode. Throws FormatError when the pages cannot be read.
std::vector<IndexKeyAgreement> indexKeyAgreement(std::span<const std::uint8_t> file);

}  // namespace wevo::jet
