// The Jet 4 writer. Pages are laid out in this order: page 0 (the database header), page 1 (the
// global usage map), the table definitions (MSysObjects on page 2), then for each table its long
// value pages, data pages and index pages, and at the end the pages holding the usage maps.
// Every layout fact written here is read back by the structural check (StructureCheck.h).
#include "jet/Writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "jet/IndexKey.h"
#include "jet/PageFormat.h"
#include "jet/StructureCheck.h"
#include "jet/SystemTables.h"
#include "jet/TextCodec.h"

namespace wevo::jet {
namespace {

using Page = std::array<std::uint8_t, kPageSize>;

// Writes the low 16 bits with the low byte first, whatever the byte order of the host: 0x1234
// becomes 34 12. Higher bits are dropped without notice, so the caller has to keep the value in
// range.
void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

// Negative numbers arrive here already converted to unsigned, so they are stored in two's
// complement: -2 becomes FE FF.
void append16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void append32(Bytes& out, std::uint32_t value) {
    append16(out, value & 0xFFFF);
    append16(out, value >> 16);
}

void append64(Bytes& out, std::uint64_t value) {
    append32(out, static_cast<std::uint32_t>(value));
    append32(out, static_cast<std::uint32_t>(value >> 32));
}

// Writes bare UTF-16 code units, with neither a length nor a terminator; a character outside the
// basic plane takes two units. The caller stores the length where the format needs one.
void appendText(Bytes& out, std::u16string_view text) {
    for (const char16_t c : text) append16(out, c);
}

// A row's address in the file. The packed form keeps the row number in the low byte, so page 5,
// row 3 becomes 0x503, and the page number has to fit in the 24 bits above it. A packed value of 0
// would mean row 0 of the header page, which holds no rows, so 0 can stand for "no row".
struct RowPointer {
    std::uint32_t page = 0;
    std::uint8_t row = 0;
    std::uint32_t packed() const { return (page << 8) | row; }
    // Compares by page first and then by row, which is the order in which indexEntries sorts
    // entries with equal keys.
    auto operator<=>(const RowPointer&) const = default;
};

// The pages of the new file, numbered in the order they are taken.
class PageFile {
  public:
    // The page number is the index into pages_. Growing the vector may move all pages in memory,
    // so a pointer obtained from operator[] must not be used after another allocate(). The zero
    // fill matters too: the code that fills pages sets only the bytes that are not zero.
    std::uint32_t allocate() {
        pages_.emplace_back();
        pages_.back().fill(0);
        return static_cast<std::uint32_t>(pages_.size() - 1);
    }
    // There is no range check; the number must come from an earlier allocate(). The pointer is
    // good only until the next one.
    std::uint8_t* operator[](std::uint32_t page) { return pages_[page].data(); }
    std::uint32_t count() const { return static_cast<std::uint32_t>(pages_.size()); }
    Bytes bytes() const {
        Bytes out(pages_.size() * kPageSize);
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            std::memcpy(out.data() + i * kPageSize, pages_[i].data(), kPageSize);
        }
        return out;
    }

  private:
    std::vector<Page> pages_;
};

// Rows put onto data pages (table rows, long values, usage maps): each page filled from its end
// towards the row offsets after the header, a new page taken when the next row does not fit.
class RowPages {
  public:
    // The owner is stamped on each page taken: a table's definition page for its rows,
    // kLongValueOwner for long values, 0 for the usage maps and 1 for the global map.
    RowPages(PageFile& file, std::uint32_t owner) : file_(file), owner_(owner) {}

    // Stores a copy of the row on the current page and returns its address. Only the last page is
    // ever filled, so a small row does not go back into a gap left on an earlier page, and rows
    // keep the order in which they were added.
    RowPointer add(std::span<const std::uint8_t> row) {
        if (row.size() > kMaxRowSize) {
            throw FormatError("Eine Zeile ist mit " + std::to_string(row.size()) +
                              " Bytes länger, als eine Seite fassen kann.");
        }
        // The 2 extra bytes are for the row's entry in the offset table: a row of 100 bytes needs
        // 102 free ones. The row limit per page keeps the row number within the single byte that
        // RowPointer has for it.
        if (pages_.empty() || rows_ == kMaxRowsPerPage || row.size() + 2 > freeSpace()) {
            startPage();
        }
        // Fetched only after startPage(), because taking a page may move the others in memory.
        std::uint8_t* page = file_[pages_.back()];
        top_ -= row.size();
        std::memcpy(page + top_, row.data(), row.size());
        put16(page + kDataRowOffsets + 2 * rows_, static_cast<std::uint32_t>(top_));
        ++rows_;
        put16(page + kDataRowCount, rows_);
        // rows_ has already been raised, so the new offset entry is deducted as well.
        // pagesWithRoom later reads this number back from the page.
        put16(page + kPageFreeSpace, static_cast<std::uint32_t>(freeSpace()));
        return {pages_.back(), static_cast<std::uint8_t>(rows_ - 1)};
    }

    const std::vector<std::uint32_t>& pages() const { return pages_; }

  private:
    // The gap between the end of the offset table, which grows upwards, and the lowest row, which
    // grows downwards.
    std::size_t freeSpace() const { return top_ - (kDataRowOffsets + 2 * rows_); }

    void startPage() {
        pages_.push_back(file_.allocate());
        std::uint8_t* page = file_[pages_.back()];
        page[0] = kDataPage;
        page[1] = 0x01;
        put32(page + kDataPageOwner, owner_);
        rows_ = 0;
        top_ = kPageSize;
        put16(page + kPageFreeSpace, static_cast<std::uint32_t>(freeSpace()));
    }

    PageFile& file_;
    std::uint32_t owner_;
    std::vector<std::uint32_t> pages_;
    std::uint32_t rows_ = 0;
    std::size_t top_ = kPageSize;
};

// Where each column's data sit in a row.
struct ColumnPlace {
    // fixedOffset counts from the byte after the row's column count, not from the start of the
    // row. variableIndex has a meaning only when fixed is false.
    bool fixed = false;
    std::uint16_t fixedOffset = 0;
    std::uint16_t variableIndex = 0;
    std::uint16_t variableBefore = 0;  // variable columns before this one (as Access writes it)
};

struct TableShape {
    std::vector<ColumnPlace> places;
    std::uint16_t fixedLength = 0;
    std::uint16_t variableCount = 0;
};

// Computes the row layout from the column order. For Long, Text, Double the fixed offsets are 0
// and 4, the Text column has variable index 0, the Double has one variable column before it and
// fixedLength is 12. Both encodeRow and tableDefinition take their layout from here, so rows and
// definition agree.
TableShape shapeOf(const Table& table) {
    TableShape shape;
    for (const Column& column : table.columns) {
        ColumnPlace place;
        place.variableBefore = shape.variableCount;
        if (isFixedLength(column.type)) {
            place.fixed = true;
            place.fixedOffset = shape.fixedLength;
            shape.fixedLength += fixedDataSize(column.type);
        } else {
            place.variableIndex = shape.variableCount++;
        }
        shape.places.push_back(place);
    }
    return shape;
}

// Never returns, which is why the conversion functions below can end with a call to it instead of
// a return statement.
[[noreturn]] void refuseValue(const Table& table, const Column& column, const std::string& why) {
    throw FormatError("Der Wert der Spalte „" + column.name + "“ in der Tabelle „" + table.name +
                      "“ kann nicht geschrieben werden: " + why + ".");
}

// Carries the table and column along so that a refusal can name them. It holds references only and
// must not outlive either.
struct ValueContext {
    const Table& table;
    const Column& column;
};

// Accepts whole numbers and Yes/No values, the latter as 1 or 0; both limits are inclusive. A
// double is refused even when it has no fraction, so nothing is rounded silently.
std::int64_t integerValue(const ValueContext& at, const Value& value, std::int64_t low,
                          std::int64_t high) {
    std::int64_t number = 0;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        number = *integer;
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        number = *flag ? 1 : 0;
    } else {
        refuseValue(at.table, at.column, "er ist keine ganze Zahl");
    }
    if (number < low || number > high) refuseValue(at.table, at.column, "er ist zu groß");
    return number;
}

// A date yields its day count, which lets Double and DateTime columns share one branch in
// appendFixedValue. A plain number is therefore also accepted in a DateTime column and taken as
// days.
double realValue(const ValueContext& at, const Value& value) {
    if (const auto* number = std::get_if<double>(&value)) return *number;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return static_cast<double>(*integer);
    }
    if (const auto* date = std::get_if<DateTime>(&value)) return date->days;
    refuseValue(at.table, at.column, "er ist keine Zahl");
}

// Requires exactly the type T and converts nothing. The result refers into value, so it is valid
// only as long as value is.
template <typename T>
const T& valueAs(const ValueContext& at, const Value& value, const char* what) {
    if (const auto* typed = std::get_if<T>(&value)) return *typed;
    refuseValue(at.table, at.column, std::string("er ist kein ") + what);
}

// A Decimal as stored: a sign byte, then the 128-bit magnitude in the column's scale as four
// little-endian 32-bit words, the most significant first.
__extension__ using Magnitude = unsigned __int128;

void appendDecimal(Bytes& out, const ValueContext& at, const Decimal& decimal) {
    Magnitude magnitude = (static_cast<Magnitude>(decimal.high) << 64) | decimal.low;
    // A value with more decimals than the column is refused even if the surplus digits are zero:
    // 3.50 with scale 2 does not go into a column with scale 1. Lowering a scale is the job of
    // withScale, before the value gets here.
    if (decimal.scale > at.column.scale) {
        refuseValue(at.table, at.column, "er hat mehr Nachkommastellen als die Spalte");
    }
    // Each missing decimal multiplies the magnitude by ten: 3.5, held as 35 with scale 1, becomes
    // 35000 in a column with scale 4.
    for (int i = decimal.scale; i < at.column.scale; ++i) {
        // The largest magnitude that can still be multiplied by ten without wrapping around 128
        // bits is the maximum divided by ten; the test has to come before the multiplication.
        if (magnitude > ~Magnitude{0} / 10) {
            refuseValue(at.table, at.column, "er ist zu groß");
        }
        magnitude *= 10;
    }
    out.push_back(decimal.negative ? 0x80 : 0x00);
    for (int word = 3; word >= 0; --word) {
        append32(out, static_cast<std::uint32_t>(magnitude >> (32 * word)));
    }
}

// Expects a value that is present. The number of bytes appended for a type must equal what
// fixedDataSize says for it, since encodeRow copies them into a slot that shapeOf measured with
// that function.
void appendFixedValue(Bytes& out, const ValueContext& at, const Value& value) {
    switch (at.column.type) {
        case ColumnType::Boolean:
            // Nothing is stored among the fixed columns, because the bit in the row's null mask is
            // the value.
            return;
        case ColumnType::Byte:
            out.push_back(static_cast<std::uint8_t>(integerValue(at, value, 0, 255)));
            return;
        case ColumnType::Int:
            append16(out, static_cast<std::uint32_t>(integerValue(at, value, -32768, 32767)));
            return;
        case ColumnType::Long:
            append32(out,
                     static_cast<std::uint32_t>(integerValue(at, value, INT32_MIN, INT32_MAX)));
            return;
        case ColumnType::Money:
            append64(out, static_cast<std::uint64_t>(
                              valueAs<Money>(at, value, "Währungsbetrag").tenThousandths));
            return;
        case ColumnType::Float:
            // Narrowing to single precision rounds: 0.1 is stored as the nearest float and reads
            // back slightly different from the double.
            append32(out, std::bit_cast<std::uint32_t>(static_cast<float>(realValue(at, value))));
            return;
        case ColumnType::Double:
        case ColumnType::DateTime:
            append64(out, std::bit_cast<std::uint64_t>(realValue(at, value)));
            return;
        case ColumnType::Guid: {
            const Guid& guid = valueAs<Guid>(at, value, "GUID");
            out.insert(out.end(), guid.bytes.begin(), guid.bytes.end());
            return;
        }
        case ColumnType::Numeric:
            appendDecimal(out, at, valueAs<Decimal>(at, value, "Dezimalwert"));
            return;
        default:
            break;
    }
}

// A column that was never in a Jet file gets what Access gives a new column: it may be NULL, and
// Text and Memo values may be stored unicode compressed.
std::uint16_t columnFlags(const Column& column) {
    // Both the stored text and the column's entry in the table definition take their flags from
    // here, so a reader is told about compression exactly where it was permitted. Flags of 0 count
    // as "none given" and are replaced by the defaults.
    std::uint16_t flags = column.flags;
    if (flags == 0) {
        flags = kColumnMayBeNull | (isText(column.type) ? kColumnCompressedUnicode : 0);
    }
    // The fixed-length bit is cleared and then derived from the type, whatever the given flags
    // said, so that it cannot contradict the place shapeOf gives the column.
    flags = static_cast<std::uint16_t>(flags & ~kColumnFixedLength);
    if (isFixedLength(column.type)) flags |= kColumnFixedLength;
    return flags;
}

// The stored form of a Text or Memo value; a Text value longer than its column is refused.
Bytes textBytes(const ValueContext& at, const Value& value) {
    std::u16string text;
    try {
        text = utf16(valueAs<std::string>(at, value, "Text"));
    } catch (const FormatError&) {
        refuseValue(at.table, at.column, "er ist kein gültiger UTF-8-Text");
    }
    // The column length is in bytes of uncompressed UTF-16, so the test uses two bytes per code
    // unit even if the stored form turns out shorter. A length of 100 admits 50 units; a character
    // outside the basic plane uses up two of them. Memo values have no such limit here.
    if (at.column.type == ColumnType::Text && 2 * text.size() > at.column.length) {
        refuseValue(at.table, at.column,
                    "er ist länger als " + std::to_string(at.column.length / 2) + " Zeichen");
    }
    Bytes out;
    appendStoredForm(text, (columnFlags(at.column) & kColumnCompressedUnicode) != 0, out);
    return out;
}

// The long values of one Memo or OLE column: inline in the row when short, else on long value
// pages of their own, one row each, or a chain of rows when longer than a page.
class LongValues {
  public:
    // Each Memo or OLE column has an object of its own, because the table definition records
    // separate usage maps for each of these columns.
    explicit LongValues(PageFile& file) : pages_(file, kLongValueOwner) {}

    // Appends a 12-byte head to the row: the length combined with the storage kind, a row pointer,
    // and zero. Only the inline form puts the data after the head; the other two write it to long
    // value pages at once, so encoding a row already takes pages in the file.
    void append(Bytes& out, const Bytes& data) {
        if (data.size() > kMaxLongValueLength) {
            throw FormatError("Ein Memo- oder OLE-Wert ist länger als 1 GB.");
        }
        const auto length = static_cast<std::uint32_t>(data.size());
        if (data.size() <= kMaxInlineLongValue) {
            append32(out, length | kLongValueInline);
            append32(out, 0);
            append32(out, 0);
            out.insert(out.end(), data.begin(), data.end());
        } else if (data.size() <= kMaxRowSize) {
            append32(out, length | kLongValueSinglePage);
            append32(out, pages_.add(data).packed());
            append32(out, 0);
        } else {
            // A chain has no flag of its own and is recognised by the absence of the other two.
            // The length must therefore never reach into the flag bits, which the limit at the top
            // has to ensure.
            append32(out, length);
            append32(out, chain(data));
            append32(out, 0);
        }
    }

    const std::vector<std::uint32_t>& pages() const { return pages_.pages(); }

  private:
    // Each piece of a chain begins with the pointer to the next piece; the last piece is written
    // first so that every piece knows where the next one is.
    std::uint32_t chain(const Bytes& data) {
        // Four bytes of each row go to the pointer to the next piece. The division below rounds
        // up: data one byte longer than two pieces makes three.
        constexpr std::size_t piece = kMaxRowSize - 4;
        const std::size_t pieces = (data.size() + piece - 1) / piece;
        // The piece written first is the end of the data, so its pointer stays 0, which marks the
        // end of the chain.
        std::uint32_t next = 0;
        // The index is unsigned, so it is tested before it is lowered; a condition of i >= 0 would
        // always hold. Only the last piece of the data can be shorter than the others.
        for (std::size_t i = pieces; i-- > 0;) {
            Bytes row;
            append32(row, next);
            const std::size_t begin = i * piece;
            const std::size_t end = std::min(data.size(), begin + piece);
            row.insert(row.end(), data.begin() + static_cast<std::ptrdiff_t>(begin),
                       data.begin() + static_cast<std::ptrdiff_t>(end));
            next = pages_.add(row).packed();
        }
        return next;
    }

    RowPages pages_;
};

// Returns what goes into the row itself, which for Memo and OLE is the head with or without inline
// data. longValues may be null for Text and Binary only; encodeRow passes the matching object for
// the other two.
Bytes variableValue(const ValueContext& at, const Value& value, LongValues* longValues) {
    Bytes out;
    switch (at.column.type) {
        case ColumnType::Text:
            out = textBytes(at, value);
            break;
        case ColumnType::Binary:
            out = valueAs<Bytes>(at, value, "Binärwert");
            if (out.size() > at.column.length) {
                refuseValue(at.table, at.column, "er ist länger als die Spalte");
            }
            break;
        case ColumnType::Memo:
            longValues->append(out, textBytes(at, value));
            break;
        case ColumnType::Ole:
            longValues->append(out, valueAs<Bytes>(at, value, "Binärwert"));
            break;
        default:
            break;
    }
    return out;
}

// Supplies the bit for the null mask. For a Yes/No column NULL and false give the same clear bit,
// so a NULL there reads back as No. For other types only monostate is absent; an empty text is
// present with no bytes.
bool isPresent(const ValueContext& at, const Value& value) {
    if (at.column.type == ColumnType::Boolean) {
        if (std::holds_alternative<std::monostate>(value)) return false;
        if (const auto* flag = std::get_if<bool>(&value)) return *flag;
        if (const auto* number = std::get_if<std::int64_t>(&value)) return *number != 0;
        refuseValue(at.table, at.column, "er ist kein Ja/Nein-Wert");
    }
    return !std::holds_alternative<std::monostate>(value);
}

// A row as stored: the column count, the fixed columns, the variable columns, their offsets from
// the last to the first, the number of variable columns and the null mask (a set bit: a value is
// present; for a Yes/No column the bit is the value).
Bytes encodeRow(const Table& table, const TableShape& shape, const std::vector<Value>& row,
                std::vector<LongValues>& longValues) {
    if (row.size() != table.columns.size()) {
        throw FormatError("Eine Zeile der Tabelle „" + table.name + "“ hat " +
                          std::to_string(row.size()) + " Werte für " +
                          std::to_string(table.columns.size()) + " Spalten.");
    }
    const std::size_t count = table.columns.size();
    Bytes out;
    append16(out, static_cast<std::uint32_t>(count));
    // The whole fixed part is reserved as zeros after the 2-byte column count. A NULL leaves its
    // slot zero, and the following columns keep their offsets.
    out.resize(2 + shape.fixedLength, 0);
    Bytes mask((count + 7) / 8, 0);
    std::vector<std::uint16_t> starts;
    std::size_t longValueColumn = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Column& column = table.columns[i];
        const ValueContext at{table, column};
        const bool present = isPresent(at, row[i]);
        // Columns fill the mask from the lowest bit of each byte: column 10 is bit 2 of byte 1.
        if (present) mask[i / 8] |= static_cast<std::uint8_t>(1U << (i % 8));
        const ColumnPlace& place = shape.places[i];
        if (place.fixed) {
            if (present && column.type != ColumnType::Boolean) {
                Bytes data;
                appendFixedValue(data, at, row[i]);
                std::memcpy(out.data() + 2 + place.fixedOffset, data.data(), data.size());
            }
            continue;
        }
        // The counter advances for a NULL as well; otherwise the values of later Memo or OLE
        // columns would land on the pages of the wrong column.
        LongValues* values = isLongValue(column.type) ? &longValues[longValueColumn++] : nullptr;
        // Recorded for a NULL too. Its start then equals that of the next column, which gives it a
        // length of zero while the numbering of the variable columns stays intact.
        starts.push_back(static_cast<std::uint16_t>(out.size()));
        if (present) {
            const Bytes data = variableValue(at, row[i], values);
            out.insert(out.end(), data.begin(), data.end());
        }
    }
    // With 4 bytes of fixed data and two values of 3 and 5 bytes, the starts are 6 and 9 and the
    // end is 14, so the words written are 14, 9, 6 and the count 2. The end comes first because
    // the length of the last value is known only from it. A table without variable columns has
    // none of this.
    if (shape.variableCount > 0) {
        const auto end = static_cast<std::uint16_t>(out.size());
        append16(out, end);
        for (std::size_t v = starts.size(); v-- > 0;) append16(out, starts[v]);
        append16(out, shape.variableCount);
    }
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

// One index entry: the key, then the row's page (3 bytes) and row number, big-endian.
struct IndexEntry {
    Bytes key;
    RowPointer row;
    bool hasNull = false;  // a unique index admits any number of keys with a NULL
    // Big-endian order makes a bytewise comparison agree with the order of RowPointer: page
    // 0x0102, row 3 becomes 00 01 02 03. Only three bytes of the page number are kept.
    Bytes bytes() const {
        Bytes out = key;
        out.push_back(static_cast<std::uint8_t>(row.page >> 16));
        out.push_back(static_cast<std::uint8_t>(row.page >> 8));
        out.push_back(static_cast<std::uint8_t>(row.page));
        out.push_back(row.row);
        return out;
    }
};

// The comparison is exact, including upper and lower case. Used for the index entries and for the
// table definition, so both resolve a name to the same column.
std::size_t columnIndex(const Table& table, const std::string& name, const Index& index) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].name == name) return i;
    }
    throw FormatError("Der Index „" + index.name + "“ der Tabelle „" + table.name +
                      "“ nennt die unbekannte Spalte „" + name + "“.");
}

// rows must hold the address of each table row in the same order as table.rows; the two are
// matched by position alone.
std::vector<IndexEntry> indexEntries(const Table& table, const Index& index,
                                     const std::vector<RowPointer>& rows) {
    std::vector<std::size_t> keyColumns;
    for (const IndexColumn& c : index.columns)
        keyColumns.push_back(columnIndex(table, c.column, index));
    std::vector<IndexEntry> entries;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto& values = table.rows[r];
        // An index that ignores NULLs leaves a row out only if all its key columns are NULL. With
        // the key columns 7 and NULL the row still gets an entry.
        const bool allNull = std::all_of(keyColumns.begin(), keyColumns.end(), [&](std::size_t c) {
            return std::holds_alternative<std::monostate>(values[c]);
        });
        if (index.ignoreNulls && allNull) continue;
        IndexEntry entry;
        entry.row = rows[r];
        for (std::size_t k = 0; k < keyColumns.size(); ++k) {
            const Column& column = table.columns[keyColumns[k]];
            Value value = values[keyColumns[k]];
            // A NULL in a Yes/No column is stored as No, so its key has to be that of false. Such
            // a column therefore never sets hasNull.
            if (column.type == ColumnType::Boolean) value = isPresent({table, column}, value);
            entry.hasNull = entry.hasNull || std::holds_alternative<std::monostate>(value);
            appendIndexKey(entry.key, column, value, index.columns[k].ascending);
        }
        entries.push_back(std::move(entry));
    }
    // Keys are compared as plain bytes; a descending column is dealt with by appendIndexKey, which
    // is given the direction. Equal keys are ordered by row address, so the result is the same on
    // every run.
    std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return a.key != b.key ? a.key < b.key : a.row < b.row;
    });
    // Sorting has put equal keys next to each other, so comparing neighbours finds every
    // duplicate.
    if (index.unique) {
        for (std::size_t i = 1; i < entries.size(); ++i) {
            if (entries[i].key == entries[i - 1].key && !entries[i].hasNull) {
                throw FormatError("Der eindeutige Index „" + index.name + "“ der Tabelle „" +
                                  table.name + "“ hätte einen Schlüssel doppelt.");
            }
        }
    }
    return entries;
}

// All pages of the tree, leaves first and the root last. The list becomes the index's usage map.
struct IndexTree {
    std::uint32_t root = 0;
    std::vector<std::uint32_t> pages;
};

// An index page: the header, the bit mask marking where each entry ends, the entries (written
// without prefix compression).
void writeIndexPage(std::uint8_t* page, std::uint8_t type, std::uint32_t tableDefinition,
                    std::uint32_t previous, std::uint32_t next, std::uint32_t tail,
                    const std::vector<Bytes>& entries) {
    page[0] = type;
    page[1] = 0x01;
    put32(page + kIndexTable, tableDefinition);
    put32(page + kIndexPrevious, previous);
    put32(page + kIndexNext, next);
    put32(page + kIndexTail, tail);
    // The mask marks the offset just after each entry: entries of 10 and 7 bytes set bits 10 and
    // 17, which are bit 2 of byte 1 and bit 1 of byte 2. The bits are only ever added, so the page
    // must come fresh from allocate().
    std::size_t used = 0;
    for (const Bytes& entry : entries) {
        std::memcpy(page + kIndexEntries + used, entry.data(), entry.size());
        used += entry.size();
        page[kIndexEntryMask + used / 8] |= static_cast<std::uint8_t>(1U << (used % 8));
    }
    put16(page + kPageFreeSpace, static_cast<std::uint32_t>(kIndexEntryRoom - used));
}

// Splits entries into pages of at most kIndexEntryRoom bytes.
std::vector<std::vector<Bytes>> fillPages(std::vector<Bytes> entries) {
    // Starting with one page gives an index without entries a single empty leaf, so there is
    // always a root. With entries, no page stays empty. Order is kept, and a page is closed as
    // soon as the next entry does not fit.
    std::vector<std::vector<Bytes>> pages(1);
    std::size_t used = 0;
    for (Bytes& entry : entries) {
        // An entry is never split over two pages, so one that exceeds an empty page has to be
        // refused; writeIndexPage copies without a check of its own.
        if (entry.size() > kIndexEntryRoom) throw FormatError("Ein Indexschlüssel ist zu lang.");
        if (used + entry.size() > kIndexEntryRoom) {
            pages.emplace_back();
            used = 0;
        }
        used += entry.size();
        pages.back().push_back(std::move(entry));
    }
    return pages;
}

struct LevelPage {
    std::uint32_t page;
    Bytes lastEntry;  // the last leaf entry below this page
};

// contents, tails and lastEntries run in parallel, one element for each page of the level.
std::vector<LevelPage> writeLevel(PageFile& file, IndexTree& tree, std::uint32_t table,
                                  std::uint8_t type,
                                  const std::vector<std::vector<Bytes>>& contents,
                                  const std::vector<std::uint32_t>& tails,
                                  const std::vector<Bytes>& lastEntries) {
    std::vector<LevelPage> level;
    // All pages are taken before any is written. Each page names its right neighbour, whose number
    // must be known by then, and no allocate() may follow once a page pointer is in use. The first
    // page has 0 as its previous page and the last 0 as its next.
    for (std::size_t i = 0; i < contents.size(); ++i) {
        level.push_back({file.allocate(), lastEntries[i]});
        tree.pages.push_back(level.back().page);
    }
    for (std::size_t i = 0; i < contents.size(); ++i) {
        writeIndexPage(file[level[i].page], type, table, i > 0 ? level[i - 1].page : 0,
                       i + 1 < level.size() ? level[i + 1].page : 0, tails[i], contents[i]);
    }
    return level;
}

// The B-tree of one index: leaves holding the entries in key order, linked both ways; above
// them node pages whose entries are the last leaf entry below each child followed by the child's
// page. The rightmost child of a level is not an entry but the tail page of its parent, as
// Access writes it.
IndexTree writeIndexTree(PageFile& file, std::uint32_t table, const std::vector<IndexEntry>& all) {
    IndexTree tree;
    std::vector<Bytes> entries;
    for (const IndexEntry& e : all) entries.push_back(e.bytes());
    auto contents = fillPages(std::move(entries));
    std::vector<Bytes> lastEntries;
    for (const auto& page : contents) lastEntries.push_back(page.empty() ? Bytes{} : page.back());
    auto level = writeLevel(file, tree, table, kIndexLeafPage, contents,
                            std::vector<std::uint32_t>(contents.size(), 0), lastEntries);
    // Each round builds one level over the previous one. The last child becomes a tail instead of
    // an entry, so a level always has fewer pages than the one below and the loop ends at a single
    // root. With three leaves A, B and C, the root has entries for A and B and the tail C.
    while (level.size() > 1) {
        std::vector<Bytes> nodeEntries;
        for (std::size_t i = 0; i + 1 < level.size(); ++i) {
            Bytes entry = level[i].lastEntry;
            // The child's page number goes in big-endian, unlike the page numbers in the page
            // header.
            for (int shift = 24; shift >= 0; shift -= 8) {
                entry.push_back(static_cast<std::uint8_t>(level[i].page >> shift));
            }
            nodeEntries.push_back(std::move(entry));
        }
        // The children of each node page: its entries, and for the last node the tail.
        auto nodes = fillPages(nodeEntries);
        // Finds the last leaf entry below each node by counting the children used up. Five
        // children with nodes of two entries each give counts of 2 and 4, so the second and fourth
        // child supply the entries. The last node also covers the fifth child through its tail,
        // hence the correction after the loop.
        std::vector<Bytes> nodeLast;
        std::size_t child = 0;
        for (const auto& node : nodes) {
            child += node.size();
            nodeLast.push_back(level[child - 1].lastEntry);
        }
        nodeLast.back() = level.back().lastEntry;
        // Only the rightmost node of a level has a tail; the others keep 0, since their children
        // all appear as entries.
        std::vector<std::uint32_t> tails(nodes.size(), 0);
        tails.back() = level.back().page;
        level = writeLevel(file, tree, table, kIndexNodePage, nodes, tails, nodeLast);
    }
    tree.root = level.front().page;
    return tree;
}

// A usage map record: a bitmap of pages from a start page on.
Bytes usageMapRecord(const std::vector<std::uint32_t>& pages) {
    // While the highest page fits the minimum bitmap, the map starts at page 0. Beyond that it
    // starts at the lowest page, rounded down to a multiple of 8: if that is page 1003, the start
    // is 1000 and the page is bit 3 of the first byte. An empty list gives a bitmap of zeros.
    std::uint32_t start = 0;
    std::uint32_t last = 0;
    if (!pages.empty()) {
        const auto [low, high] = std::minmax_element(pages.begin(), pages.end());
        last = *high;
        if (last >= kInlineMapBytes * 8) start = *low / 8 * 8;
    }
    // The bitmap grows beyond its minimum when the pages lie far apart: from start 1000 to page
    // 5000 it takes 501 bytes. What counts is the span, not the number of pages. With the 5 bytes
    // for kind and start, the record must still fit in one row.
    const std::size_t bitmap = std::max<std::size_t>(kInlineMapBytes, (last - start) / 8 + 1);
    if (bitmap + 5 > kMaxRowSize) throw FormatError("Die Datenbank wäre zu groß.");
    Bytes record(5 + bitmap, 0);
    record[0] = kInlineMap;
    put32(record.data() + 1, start);
    for (const std::uint32_t page : pages) {
        record[5 + (page - start) / 8] |= static_cast<std::uint8_t>(1U << ((page - start) % 8));
    }
    return record;
}

// What the table definition records beside the columns and indexes.
struct WrittenIndex {
    // usageMap is the number that UsageMaps::add returned, not a page; it becomes a row pointer
    // only once the maps are written.
    std::uint32_t root = 0;
    std::uint32_t entries = 0;
    std::size_t usageMap = 0;
};

// Filled in stages: databaseImage sets the table and its definition pages, writeTableContent
// everything about the contents, and tableDefinition then reads it all. table is not owned, so the
// Table has to stay at its address until the image is complete.
struct WrittenTable {
    const Table* table = nullptr;
    bool system = false;
    std::uint32_t definitionPage = 0;
    std::vector<std::uint32_t> definitionPages;
    std::size_t usedPagesMap = 0;
    std::size_t freePagesMap = 0;
    std::vector<WrittenIndex> indexes;
    std::vector<std::pair<std::size_t, std::size_t>> longValueMaps;  // used, free
    std::uint32_t autoNumber = 0;
};

// Usage maps are collected while the tables are written and placed at the end.
class UsageMaps {
  public:
    std::size_t add(std::vector<std::uint32_t> pages) {
        maps_.push_back(std::move(pages));
        return maps_.size() - 1;
    }
    void write(PageFile& file) {
        RowPages records(file, 0);
        // Adding in the order of maps_ keeps the numbers handed out by add() valid as indexes into
        // where_.
        for (const auto& pages : maps_) where_.push_back(records.add(usageMapRecord(pages)));
    }
    std::uint32_t pointer(std::size_t map) const { return where_[map].packed(); }

  private:
    std::vector<std::vector<std::uint32_t>> maps_;
    std::vector<RowPointer> where_;
};

// Reads the free space that RowPages left in each page header, so it must be called only after the
// last row has been added.
std::vector<std::uint32_t> pagesWithRoom(PageFile& file, const std::vector<std::uint32_t>& pages) {
    std::vector<std::uint32_t> room;
    for (const std::uint32_t page : pages) {
        const std::uint8_t* p = file[page];
        const std::size_t free = p[kPageFreeSpace] | (p[kPageFreeSpace + 1] << 8);
        if (free >= kFreeSpaceWorthListing) {
            room.push_back(page);
        }
    }
    return room;
}

// Needs the definition page to be set already, since data and index pages name it. The order of
// the steps is fixed: rows are encoded before any data page is taken, rows have addresses only
// after that, and index entries need those addresses.
void writeTableContent(PageFile& file, UsageMaps& maps, WrittenTable& written) {
    const Table& table = *written.table;
    const TableShape shape = shapeOf(table);
    std::vector<LongValues> longValues;
    // One object for each Memo or OLE column, in column order; encodeRow and the end of
    // tableDefinition count through them in the same order.
    for (const Column& column : table.columns) {
        if (isLongValue(column.type)) longValues.emplace_back(file);
    }
    std::vector<Bytes> encoded;
    encoded.reserve(table.rows.size());
    // Encodes every row first. This writes the long values as a side effect, which is why their
    // pages come before the table's data pages.
    for (const auto& row : table.rows) encoded.push_back(encodeRow(table, shape, row, longValues));
    RowPages data(file, written.definitionPage);
    std::vector<RowPointer> pointers;
    pointers.reserve(encoded.size());
    for (const Bytes& row : encoded) pointers.push_back(data.add(row));
    written.usedPagesMap = maps.add(data.pages());
    written.freePagesMap = maps.add(pagesWithRoom(file, data.pages()));
    for (const LongValues& values : longValues) {
        written.longValueMaps.emplace_back(maps.add(values.pages()),
                                           maps.add(pagesWithRoom(file, values.pages())));
    }
    for (const Index& index : table.indexes) {
        const auto entries = indexEntries(table, index, pointers);
        const IndexTree tree = writeIndexTree(file, written.definitionPage, entries);
        // The entry count can be lower than the row count, because an index that ignores NULLs
        // leaves rows out.
        written.indexes.push_back(
            {tree.root, static_cast<std::uint32_t>(entries.size()), maps.add(tree.pages)});
    }
    // Keeps the highest number in use for the table definition. Values that are not whole numbers,
    // such as NULL, are passed over, and a table without such a column keeps 0.
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        if (!(table.columns[c].flags & kColumnAutoNumber)) continue;
        for (const auto& row : table.rows) {
            if (const auto* n = std::get_if<std::int64_t>(&row[c])) {
                written.autoNumber = std::max(written.autoNumber, static_cast<std::uint32_t>(*n));
            }
        }
    }
}

std::uint16_t columnLength(const Column& column) {
    if (isLongValue(column.type)) return 0;
    if (isFixedLength(column.type)) return fixedStorageSize(column.type);
    return column.length;
}

// The limit is in UTF-16 units, but the length stored is in bytes: the name "Id" is written as 4
// followed by four bytes.
void appendName(Bytes& out, const std::string& name, const char* what) {
    const std::u16string text = utf16(name);
    if (text.empty() || text.size() > kMaxNameLength) {
        throw FormatError(std::string(what) + " „" + name +
                          "“ ist leer oder länger als 64 Zeichen.");
    }
    append16(out, static_cast<std::uint32_t>(text.size() * 2));
    appendText(out, text);
}

std::uint8_t indexFlags(const Index& index) {
    std::uint8_t flags = kIndexAlwaysSet;
    if (index.unique) flags |= kIndexUnique;
    if (index.ignoreNulls) flags |= kIndexIgnoreNulls;
    if (index.required) flags |= kIndexRequired;
    return flags;
}

// The table definition as one run of bytes; written over one or more pages.
Bytes tableDefinition(const WrittenTable& written, const UsageMaps* maps) {
    const Table& table = *written.table;
    const TableShape shape = shapeOf(table);
    const auto columns = static_cast<std::uint32_t>(table.columns.size());
    const auto indexes = static_cast<std::uint32_t>(table.indexes.size());
    // Without maps every pointer is 0. databaseImage calls this function that way first, just to
    // learn the length, and again once everything is placed. Both calls must yield the same
    // length, so nothing that depends on maps may change how many bytes are written.
    const auto map = [&](std::size_t m) { return maps ? maps->pointer(m) : 0U; };
    Bytes out(kTableHeaderSize, 0);
    out[0] = kTableDefinitionPage;
    out[1] = 0x01;
    put32(out.data() + 12, kTableMagic);
    put32(out.data() + kTableRowCount, static_cast<std::uint32_t>(table.rows.size()));
    put32(out.data() + 20, written.autoNumber);
    out[24] = 0x01;
    out[kTableType] = written.system ? kSystemTable : kUserTable;
    put16(out.data() + kTableMaxColumns, columns);
    put16(out.data() + kTableVariableColumns, shape.variableCount);
    put16(out.data() + kTableColumns, columns);
    // Each index is both a logical and a real one, so the two counts are equal; the entries
    // further down link number i to number i.
    put32(out.data() + kTableIndexes, indexes);
    put32(out.data() + kTableRealIndexes, indexes);
    put32(out.data() + kTableUsedPages, map(written.usedPagesMap));
    put32(out.data() + kTableFreePages, map(written.freePagesMap));
    for (std::uint32_t i = 0; i < indexes; ++i) {
        append32(out, 0);
        append32(out, maps ? written.indexes[i].entries : 0);
        append32(out, 0);
    }
    for (std::uint32_t c = 0; c < columns; ++c) {
        const Column& column = table.columns[c];
        const ColumnPlace& place = shape.places[c];
        out.push_back(static_cast<std::uint8_t>(column.type));
        append32(out, kTableMagic);
        append16(out, c);
        // A variable column stores its own position among the variable ones. A fixed column stores
        // how many of them come before it.
        append16(out, place.fixed ? place.variableBefore : place.variableIndex);
        append16(out, c);
        // Both branches write four bytes, so every column entry has the same size; a Numeric
        // column has precision and scale where others have the sort order.
        if (column.type == ColumnType::Numeric) {
            out.push_back(column.precision);
            out.push_back(column.scale);
            append16(out, 0);
        } else {
            append16(out, column.sortOrder ? column.sortOrder : kGeneralSortOrder);
            out.push_back(0);
            out.push_back(isText(column.type) ? column.sortOrderVersion : 0);
        }
        append16(out, columnFlags(column));
        append32(out, 0);
        append16(out, place.fixed ? place.fixedOffset : 0);
        append16(out, columnLength(column));
    }
    for (const Column& column : table.columns) appendName(out, column.name, "Der Spaltenname");
    for (std::uint32_t i = 0; i < indexes; ++i) {
        const Index& index = table.indexes[i];
        if (index.columns.empty() || index.columns.size() > kMaxIndexColumns) {
            throw FormatError("Der Index „" + index.name + "“ der Tabelle „" + table.name +
                              "“ hat keine oder mehr als 10 Spalten.");
        }
        append32(out, kIndexMagic);
        // Ten slots are always written, the unused ones with column number 0xFFFF, so every index
        // entry has the same size.
        for (std::size_t k = 0; k < kMaxIndexColumns; ++k) {
            if (k < index.columns.size()) {
                append16(out, static_cast<std::uint32_t>(
                                  columnIndex(table, index.columns[k].column, index)));
                out.push_back(index.columns[k].ascending ? kAscending : kDescending);
            } else {
                append16(out, 0xFFFF);
                out.push_back(0);
            }
        }
        append32(out, maps ? map(written.indexes[i].usageMap) : 0);
        append32(out, maps ? written.indexes[i].root : 0);
        append32(out, 0);
        out.push_back(indexFlags(index));
        out.insert(out.end(), 5, 0);
    }
    for (std::uint32_t i = 0; i < indexes; ++i) {
        append32(out, kTableMagic);
        append32(out, i);
        append32(out, i);
        out.push_back(0);
        append32(out, 0xFFFFFFFF);
        append32(out, 0);
        out.push_back(0);
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(table.indexes[i].kind));
        append32(out, 0);
    }
    for (const Index& index : table.indexes) appendName(out, index.name, "Der Indexname");
    // Counts only the Memo and OLE columns, as longValueMaps holds one pair for each of them. On
    // the measuring call that list is still empty and must not be accessed, so a pair of zeros
    // takes its place.
    std::size_t longValue = 0;
    for (std::uint32_t c = 0; c < columns; ++c) {
        if (!isLongValue(table.columns[c].type)) continue;
        append16(out, c);
        const auto& [used, free] =
            maps ? written.longValueMaps[longValue] : std::pair<std::size_t, std::size_t>{};
        append32(out, maps ? map(used) : 0);
        append32(out, maps ? map(free) : 0);
        ++longValue;
    }
    append16(out, 0xFFFF);
    // The total length, header included, is known only now and is filled in afterwards.
    put32(out.data() + 8, static_cast<std::uint32_t>(out.size()));
    return out;
}

// The first page takes kPageSize bytes because its 8-byte head is part of the definition; each
// further page needs a head of its own and takes 8 fewer. The sum rounds up: with 4096-byte pages,
// 4096 bytes need one page, 4097 to 8184 need two and 8185 need three.
std::size_t definitionPageCount(std::size_t length) {
    if (length <= kPageSize) return 1;
    return 1 + (length - kPageSize + kPageSize - 9) / (kPageSize - 8);
}

// Expects definitionPages to have been counted for a definition of exactly this length. The first
// page gets its head from the definition; for the others it is written here.
void writeTableDefinition(PageFile& file, const WrittenTable& written, const Bytes& definition) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < written.definitionPages.size(); ++i) {
        std::uint8_t* page = file[written.definitionPages[i]];
        std::size_t room = kPageSize;
        std::size_t offset = 0;
        if (i > 0) {
            page[0] = kTableDefinitionPage;
            page[1] = 0x01;
            room = kPageSize - 8;
            offset = 8;
        }
        const std::size_t n = std::min(room, definition.size() - at);
        std::memcpy(page + offset, definition.data() + at, n);
        at += n;
        const bool last = i + 1 == written.definitionPages.size();
        // Must follow the copy, which on the first page fills these same bytes with the
        // definition's placeholder. 0 ends the chain.
        put32(page + 4, last ? 0 : written.definitionPages[i + 1]);
        // Only the last page reports free space, and 8 bytes of it are held back: with 4088 bytes
        // of room and 1000 used, 3080 are reported. The condition also keeps the unsigned
        // subtraction from going below zero.
        put16(page + kPageFreeSpace, last && room - n >= 8 ? room - n - 8 : 0);
    }
}

// Runs before any page is laid out. The reserved prefix is found in any mix of upper and lower
// case. The system tables do not pass through here.
void validateUserTables(const Database& database) {
    for (const Table& table : database.tables) {
        if (table.name.size() >= 4 &&
            std::equal(table.name.begin(), table.name.begin() + 4, "MSys",
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            throw FormatError("Der Tabellenname „" + table.name +
                              "“ ist den Systemtabellen von Access vorbehalten.");
        }
        if (table.columns.empty() || table.columns.size() > kMaxColumns) {
            throw FormatError("Die Tabelle „" + table.name +
                              "“ hat keine oder mehr als 255 Spalten.");
        }
    }
}

// Page 0: the format, the code page and sort order, the database password and the creation
// date. Bytes 0x18 to 0x98 are RC4-encoded with a fixed key; the pages themselves are not
// encoded (key 0).
void writeHeader(std::uint8_t* page, const Database& database) {
    static constexpr std::uint8_t kStart[] = {0x00, 0x01, 0x00, 0x00, 'S',  't',  'a',  'n',
                                              'd',  'a',  'r',  'd',  ' ',  'J',  'e',  't',
                                              ' ',  'D',  'B',  0x00, 0x01, 0x00, 0x00, 0x00};
    std::memcpy(page, kStart, sizeof kStart);
    static constexpr std::uint8_t kFixedStart[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                                   0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                                   0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    std::memcpy(page + kHeaderEncodedStart, kFixedStart, sizeof kFixedStart);
    put16(page + kHeaderCodePage, database.codePage);
    put32(page + kHeaderPageKey, 0);
    const std::u16string password = utf16(database.password);
    // Counted in UTF-16 units after conversion, not in bytes of the UTF-8 text.
    if (password.size() > kMaxPasswordLength) {
        throw FormatError("Das Datenbankkennwort ist länger als 20 Zeichen.");
    }
    // The password is XORed with the whole days of the creation date, a 4-byte number repeated
    // along the field. Reading it back takes the same date, so the field written from
    // database.created below must hold the same value. A short password is filled up with zeros to
    // the full length.
    std::uint8_t mask[4];
    put32(mask,
          static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(database.created))));
    for (std::size_t i = 0; i < kMaxPasswordLength * 2; ++i) {
        const std::uint8_t plain = i / 2 < password.size()
                                       ? static_cast<std::uint8_t>(password[i / 2] >> (8 * (i % 2)))
                                       : 0;
        page[kHeaderPassword + i] = plain ^ mask[i % 4];
    }
    put16(page + kHeaderSortOrder, database.sortOrder);
    page[kHeaderSortOrderVersion] = database.sortOrderVersion;
    std::memcpy(page + kHeaderCreated, &database.created, sizeof(double));
    // Encodes the range in place, so each field inside it has to be set before this call. The
    // version tail starts directly after the range and stays as it is.
    rc4(headerKey(), page + kHeaderEncodedStart, kHeaderEncodedLength);
    static constexpr std::uint8_t kVersionTail[] = {0x54, 0x06, 0x00, 0x00, '4', '.', '0', 0x00};
    std::memcpy(page + kHeaderEncodedStart + kHeaderEncodedLength, kVersionTail,
                sizeof kVersionTail);
    page[0xE00] = 0x01;
    for (std::size_t i = 0xE01; i < kPageSize; i += 2) page[i] = 0x01;
}

// Page 1 holds the global usage map (no page of a new file is free) and a second, empty map.
void writeGlobalUsageMap(PageFile& file) {
    RowPages globalMap(file, 1);
    globalMap.add(usageMapRecord({}));
    globalMap.add(usageMapRecord({}));
}

// With WEVO_JET_STRUCTURE_CHECK set (every test program and test script sets it), each file is
// checked structurally before it is written; a fault stops the program with the problems on
// stderr, so no test passes over a file the writer got wrong, whatever the test looks at.
void stopOnStructureProblems(const Bytes& image) {
    // Only the presence of the variable counts; an empty value switches the check on too.
    if (std::getenv("WEVO_JET_STRUCTURE_CHECK") == nullptr) return;
    const std::vector<std::string> problems = structureProblems(image);
    if (problems.empty()) return;
    std::cerr << "Der Jet-Schreiber hat eine fehlerhafte Datei gebaut:\n";
    for (const std::string& problem : problems) std::cerr << "  " << problem << '\n';
    // Aborts instead of throwing, so that no handler further up can swallow the problem.
    std::abort();
}

}  // namespace

// Builds the whole file in memory. Page numbers are handed out first where others refer to them,
// contents follow, then the usage maps, and the definitions are filled in last because they point
// to all of these. A value that cannot be written ends the build with a FormatError.
Bytes databaseImage(const Database& database) {
    validateUserTables(database);
    std::vector<Table> system = systemTables();
    std::vector<WrittenTable> tables;
    // Stores the address of the table, so neither system nor database.tables may grow or shrink
    // until the definitions are written.
    const auto add = [&](const Table& table, bool isSystem) {
        WrittenTable& written = tables.emplace_back();
        written.table = &table;
        written.system = isSystem;
    };
    // System tables come first: with pages 0 and 1 taken, the first of them gets page 2.
    for (const Table& table : system) add(table, true);
    for (const Table& table : database.tables) add(table, false);

    PageFile file;
    file.allocate();
    writeGlobalUsageMap(file);
    // All definition pages are taken before any content is written, because the catalogue rows
    // name the definition page of every user table. Measuring with null maps is enough, since the
    // length depends on columns, indexes and names but not on rows.
    for (WrittenTable& written : tables) {
        const std::size_t pages = definitionPageCount(tableDefinition(written, nullptr).size());
        for (std::size_t i = 0; i < pages; ++i) written.definitionPages.push_back(file.allocate());
        written.definitionPage = written.definitionPages.front();
    }
    std::vector<std::uint32_t> userPages;
    for (std::size_t i = system.size(); i < tables.size(); ++i) {
        userPages.push_back(tables[i].definitionPage);
    }
    // The first system table is the catalogue. Its rows are put in place here and reach
    // writeTableContent through the pointer stored above, so this has to happen before the
    // contents are written.
    system.front().rows = catalogueRows(database, userPages);

    UsageMaps maps;
    for (WrittenTable& written : tables) writeTableContent(file, maps, written);
    // Needs the page lists of every table, and the definitions need the addresses it assigns; it
    // can stand only between the two loops.
    maps.write(file);
    for (const WrittenTable& written : tables) {
        writeTableDefinition(file, written, tableDefinition(written, &maps));
    }
    writeHeader(file[0], database);
    return file.bytes();
}

// Replaces the target in one step: the image goes to a temporary file which is then renamed. Since
// the image is complete before any file is opened, a refused value or a write error leaves an
// existing file as it was.
void writeDatabase(const Database& database, const std::string& path, Durability durability) {
    const bool synced = durability == Durability::Synced;
    const Bytes image = databaseImage(database);
    stopOnStructureProblems(image);
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Placed in the target's own folder because rename works only within one file system. mkstemp
    // replaces the six X with a unique ending.
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // The system's cause as its number, for the caller to name in the user's language (a full
    // disk as such); the system's own text is English.
    const auto fail = [&](const std::string& what) {
        throw std::filesystem::filesystem_error(what, target,
                                                std::error_code(errno, std::generic_category()));
    };
    // A file written over another keeps its permissions; a new planning file holds personal
    // data and is its owner's only.
    struct stat bisher {};
    const mode_t mode = ::stat(path.c_str(), &bisher) == 0 ? (bisher.st_mode & 07777) : 0600;
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) fail("Anlegen");
    std::size_t written = 0;
    // write may take only part of the data or be interrupted by a signal. The loop goes on from
    // the point reached and repeats an interrupted call.
    while (written < image.size()) {
        const ssize_t n = ::write(fd, image.data() + written, image.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
            fail("Schreiben");
        }
        written += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file for its owner only, so the intended permissions are set here,
    // before it appears under its real name. With Synced the data must reach the disk before the
    // rename; otherwise a power failure could leave the name pointing at incomplete contents.
    if (::fchmod(fd, mode) != 0 || (synced && ::fsync(fd) != 0)) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fail("Sichern");
    }
    ::close(fd);
    // An existing file is replaced atomically: another program opening the path finds either the
    // old file or the complete new one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        fail("Umbenennen");
    }
    if (!synced) return;
    // The rename is an entry in the folder and lasts through a power failure only once the folder
    // is synced too. By now the new file is in place, so a folder that cannot be opened is not
    // reported as an error.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace wevo::jet
