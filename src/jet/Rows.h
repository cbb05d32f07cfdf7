#pragma once
// The rows of a table: its data pages from the usage map, the live rows on them (deleted rows
// skipped, moved rows followed through their pointer) and the values of a row, decoded on
// demand so that a scan for a few columns does not decode the others.

#include <cstdint>
#include <functional>
#include <vector>

#include "jet/Database.h"
#include "jet/Pages.h"
#include "jet/TableDefinition.h"

namespace wevo::jet {

// The pages the table's usage map marks as its own, ascending.
std::vector<std::uint32_t> tablePages(const Pages& pages, const TableDefinition& definition);

// One stored row of a table.
class RowView {
  public:
    RowView(const Pages& pages, const TableDefinition& definition, PageBytes row);

    // The value of table.columns[column]; NULL is std::monostate.
    Value value(std::size_t column) const;

  private:
    // The stored bytes of a column's value; false when it is NULL.
    bool storedBytes(std::size_t column, PageBytes& bytes) const;
    bool presenceBit(std::uint16_t number) const;
    Value decode(const Column& column, const PageBytes& stored) const;

    const Pages& pages_;
    const TableDefinition& definition_;
    PageBytes row_;
    std::uint16_t columnCount_ = 0;
    std::size_t nullMaskAt_ = 0;
    std::uint16_t variableCount_ = 0;
    std::size_t variableTableEnd_ = 0;  // where the variable-offset table ends, counted back
    std::uint16_t variableDataEnd_ = 0;
};

// Calls `visit` for every live row of the table, in the order of its pages and slots.
void forEachRow(const Pages& pages, const TableDefinition& definition,
                const std::function<void(const RowView&)>& visit);

}  // namespace wevo::jet
