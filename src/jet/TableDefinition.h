#pragma once
// A table definition (TDEF) as the rows of the table need it: the columns and indexes of the
// model, where each column's value lies in a row, and the pointer to the table's usage map.

#include <cstdint>
#include <string>
#include <vector>

#include "jet/Database.h"
#include "jet/Pages.h"

namespace wevo::jet {

// Where a column's value lies in a stored row.
struct ColumnPlace {
    bool fixed = false;               // in the fixed-data area at fixedOffset, else variable
    std::uint16_t fixedOffset = 0;    // from the start of the fixed data
    std::uint16_t fixedSize = 0;      // the bytes it takes there
    std::uint16_t variableIndex = 0;  // entry of the row's variable-offset table
    std::uint16_t number = 0;         // the column's number: its bit of the null mask
};

struct TableDefinition {
    std::uint32_t page = 0;           // the first TDEF page
    Table table;                      // name, columns and indexes; no rows
    std::vector<ColumnPlace> places;  // one per column of table.columns
    std::uint32_t rowCount = 0;       // as the TDEF counts them
    std::uint16_t variableColumnSlots = 0;
    std::uint32_t usageMap = 0;  // stored row pointer to the map of the table's pages

    // Index of the column named `name` in table.columns, or -1.
    int columnIndex(const std::string& name) const;
};

// Reads the TDEF starting on `page`, following its continuation pages.
TableDefinition readTableDefinition(const Pages& pages, std::uint32_t page, std::string name);

}  // namespace wevo::jet
