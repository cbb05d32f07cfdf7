#pragma once
// A structural check of a Jet 4 file, reading its pages directly: for every table of the
// catalogue, the usage map lists exactly the data pages that name the table, the free-space map
// lists exactly those of them with room, each page's free-space field agrees with its rows, the
// row count of the table definition equals the live rows, every index B-tree holds each live row
// once, its entries ascend, its keys equal the keys of the rows' values (integer and text
// columns), its leaves are linked in order and its usage map lists exactly its pages, and the
// long values of each Memo and OLE column lie on the pages of that column's usage map.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wevo::jet {

// One sentence per problem found; empty when the file is consistent.
std::vector<std::string> structureProblems(std::span<const std::uint8_t> file);

}  // namespace wevo::jet
