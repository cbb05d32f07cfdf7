#pragma once
// A Jet 4 (Access 2000 / 2002-2003 format) database as plain values: the user tables with their
// columns, index definitions and rows, and what page 0 says about the file. The reader fills it
// from the pages of a file; the writer writes a whole new file from it.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace wevo::jet {

// A file the reader cannot or will not read. what() is a German sentence for the user that
// names the fault (not the file: the caller knows which file it gave).
class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Column types with the type codes of the column descriptors.
enum class ColumnType : std::uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Int = 0x03,
    Long = 0x04,
    Money = 0x05,
    Float = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Numeric = 0x10,
};

// Currency: a whole number of ten-thousandths.
struct Money {
    std::int64_t tenThousandths = 0;
    friend bool operator==(const Money&, const Money&) = default;
};

// Decimal: a 96-bit magnitude (Jet keeps 128 bits, Access uses 96), its scale and sign.
struct Decimal {
    bool negative = false;
    std::uint64_t high = 0;  // upper 64 bits of the magnitude
    std::uint64_t low = 0;   // lower 64 bits of the magnitude
    std::uint8_t scale = 0;  // digits after the decimal point
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

// Date/Time as stored: days since 1899-12-30; before that day the whole part counts back while
// the fraction is still the time of day (-1.25 is 1899-12-29 06:00).
struct DateTime {
    double days = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// A GUID as stored: 16 bytes, the first three groups little-endian.
struct Guid {
    std::array<std::uint8_t, 16> bytes{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

using Bytes = std::vector<std::uint8_t>;

// One value of a row. The column's type decides the alternative:
// Boolean → bool; Byte, Int, Long → std::int64_t; Float, Double → double (a Float widened
// exactly); Money → Money; Numeric → Decimal; DateTime → DateTime; Text, Memo → std::string
// (UTF-8); Binary, Ole → Bytes; Guid → Guid. NULL is std::monostate (never for Boolean).
using Value = std::variant<std::monostate, bool, std::int64_t, double, Money, Decimal, DateTime,
                           std::string, Bytes, Guid>;

struct Column {
    std::string name;
    ColumnType type = ColumnType::Text;
    std::uint16_t number = 0;  // column number as stored; gaps remain after deleted columns
    std::uint16_t length = 0;  // bytes of storage (Text: 2 per character; Memo, Ole: 0)
    // Column flags as stored: the flags byte (fixed length, nullable, auto number, …) and above it
    // the extended flags byte (unicode compression, …). 0 for a column that was never in a Jet
    // file: the writer gives it what Access gives a new column.
    std::uint16_t flags = 0;
    std::uint8_t precision = 0;       // Numeric only
    std::uint8_t scale = 0;           // Numeric only
    std::uint16_t sortOrder = 0x409;  // Text and Memo: the collation of the column
    // Text and Memo: the version of the collation; 0 for the General order of Access 2000 to
    // 2007, whose keys the writer builds.
    std::uint8_t sortOrderVersion = 0;
};

struct IndexColumn {
    std::string column;
    bool ascending = true;
};

enum class IndexKind : std::uint8_t { Normal = 0, Primary = 1, ForeignKey = 2 };

struct Index {
    std::string name;
    std::vector<IndexColumn> columns;  // in key order
    IndexKind kind = IndexKind::Normal;
    bool unique = false;
    bool ignoreNulls = false;
    bool required = false;
};

struct Table {
    std::string name;
    std::vector<Column> columns;  // in column-number order
    std::vector<Index> indexes;
    std::vector<std::vector<Value>> rows;  // each row one value per column, in column order
};

enum class FileFormat { Access2000, Access2002 };

struct Database {
    FileFormat format = FileFormat::Access2000;
    std::uint16_t codePage = 1252;
    std::uint16_t sortOrder = 0x409;    // "General"
    std::uint8_t sortOrderVersion = 0;  // 0: General of Access 2000 to 2007
    std::string password;               // the database password of page 0, "" when none
    double created = 0;                 // creation date of page 0, as a Date/Time value
    std::vector<Table> tables;          // user tables only, in catalogue order
};

}  // namespace wevo::jet
