#pragma once
// The rows of a table: its data pages from the usage map, the live rows on them (deleted rows
// skipped, moved rows followed through their pointer) and the values of a row, decoded on
// demand so that a scan for a few columns does not decode the others.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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
    // The same into `out`, whose text or bytes keep their storage for the next value.
    void value(std::size_t column, Value& out) const;
    // The value of a Byte, Integer, Long or Yes/No column (Yes/No as 0 and 1) into `out`;
    // false, `out` untouched, when it is NULL. Quicker than value() for a caller that hands
    // numbers on one by one.
    bool integer(std::size_t column, std::int64_t& out) const;
    // The row's null mask: bit n (bit n % 8 of byte n / 8) is set when the column of number n
    // holds a value; a column whose number lies beyond the mask holds none. A set bit of a
    // variable-length column the row has no entry for is NULL all the same.
    std::span<const std::uint8_t> presenceMask() const { return row_.all().subspan(nullMaskAt_); }
    // The text of a Text or Memo column into `out`, whose storage is kept; false, with `out`
    // empty, when it is NULL. Quicker than value() for a caller that keeps one text per column.
    bool text(std::size_t column, std::string& out) const;
    // The stored text of a Text column (see TextCodec.h) where it lies in the row, and so in
    // the file's bytes; false when it is NULL. All of them together are no longer than size().
    bool storedText(std::size_t column, std::span<const std::uint8_t>& stored) const;
    // The number of bytes the row takes.
    std::size_t size() const { return row_.size(); }

  private:
    // The stored bytes of a column's value; false when it is NULL.
    bool storedBytes(std::size_t column, PageBytes& bytes) const;
    bool presenceBit(std::uint16_t number) const;
    // Entry `entry` of the row's variable-offset table; only for entries below variableCount_.
    std::uint16_t variableOffset(std::size_t entry) const;
    void decode(const Column& column, const PageBytes& stored, Value& out) const;

    const Pages& pages_;
    const TableDefinition& definition_;
    PageBytes row_;
    std::uint16_t columnCount_ = 0;
    std::size_t nullMaskAt_ = 0;
    std::uint16_t variableCount_ = 0;
    std::size_t variableTableEnd_ = 0;  // where the variable-offset table ends, counted back
    std::uint16_t variableDataEnd_ = 0;
};

// The live rows of a table one after the other, in the order of its pages and slots.
class RowCursor {
  public:
    RowCursor(const Pages& pages, const TableDefinition& definition);

    // Moves to the next live row, the first one on the first call; false after the last.
    bool next();
    // The current row; only after next() returned true.
    const RowView& row() const { return *row_; }

  private:
    bool enterPage();

    const Pages& pages_;
    const TableDefinition& definition_;
    std::vector<std::uint32_t> owned_;
    std::size_t pageAt_ = 0;  // the page after the current one in owned_
    PageBytes page_;
    std::uint16_t slots_ = 0;
    std::uint16_t slotAt_ = 0;  // the slot after the current one
    std::optional<RowView> row_;
};

// Calls `visit` for every live row of the table, in the order of its pages and slots.
void forEachRow(const Pages& pages, const TableDefinition& definition,
                const std::function<void(const RowView&)>& visit);

}  // namespace wevo::jet
