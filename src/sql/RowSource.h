#pragma once
// Loading many rows into a table straight from C++ values: SQLite pulls them row by row from a
// RowSource while it runs one INSERT … SELECT, so no statement is bound and run per row. The
// values never pass through the text of a statement.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sql/Connection.h"

namespace wevo::sql {

// The value of one column of the current row, as the source hands it over. Without a call the
// value is NULL.
class ColumnValue {
  public:
    explicit ColumnValue(void* context) : context_(context) {}

    void integer(std::int64_t value);
    void real(double value);
    // Texts and blobs are taken without a copy: their bytes must stay as they are until the
    // source moves to its next row.
    void text(std::string_view value);
    void blob(std::span<const std::uint8_t> value);

  private:
    void* context_;  // sqlite3_context
};

class RowSource {
  public:
    virtual ~RowSource() = default;
    // Moves to the next row, the first one on the first call; false when there is none.
    virtual bool next() = 0;
    // The value of column `index` (from 0) of the current row.
    virtual void column(int index, ColumnValue& value) = 0;
};

// The most columns a source may have.
inline constexpr int kMaxSourceColumns = 2000;

// A column that gets the same value in every row: bound once to the statement instead of handed
// over by the source row by row.
struct FixedColumn {
    std::string column;  // an SQL identifier
    Value value;
};

// Inserts every row of `source` into `table` (an SQL identifier, quoted as needed): the source
// fills the `columns` (SQL identifiers) in their order, each of `fixed` gets its value, every
// other column of the table keeps its default. Throws Error when SQLite refuses a row; inside a
// transaction nothing is then kept of the statement. An exception of the source arrives as
// itself.
void insertRows(Connection& db, const std::string& table, const std::vector<std::string>& columns,
                RowSource& source, const std::vector<FixedColumn>& fixed = {});

}  // namespace wevo::sql
