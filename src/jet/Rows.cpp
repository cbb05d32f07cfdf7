#include "jet/Rows.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "jet/TextCodec.h"

namespace wevo::jet {
namespace {

constexpr std::size_t kMaxMovedHops = 8;

PageBytes dataPage(const Pages& pages, std::uint32_t number) {
    PageBytes page = pages.page(number);
    if (page.u8(0) != kDataPage)
        throwDamaged(number, "eine Datenseite erwartet, aber keine gefunden");
    return page;
}

std::uint16_t slotCount(const PageBytes& page) {
    std::uint16_t count = page.u16(kDataRowCount);
    page.slice(kDataRowOffsets, 2 * static_cast<std::size_t>(count));
    return count;
}

std::uint16_t slot(const PageBytes& page, std::size_t index) {
    return page.u16(kDataRowOffsets + 2 * index);
}

// The bytes of slot `index`: from its offset to the offset of the slot before it (rows are
// stored from the end of the page towards its start).
PageBytes slotBytes(const PageBytes& page, std::uint16_t count, std::uint16_t index) {
    std::size_t start = slot(page, index) & kRowOffsetMask;
    std::size_t end = index == 0 ? kPageSize : slot(page, index - 1) & kRowOffsetMask;
    if (start < kDataRowOffsets + 2 * static_cast<std::size_t>(count) || start > end) {
        throwDamaged(page.page(), "ein Datensatz liegt nicht innerhalb seiner Seite");
    }
    return page.sub(start, end - start);
}

PageBytes rowAt(const Pages& pages, RowPointer pointer) {
    PageBytes page = dataPage(pages, pointer.page);
    std::uint16_t count = slotCount(page);
    if (pointer.row >= count)
        throwDamaged(pointer.page, "ein Verweis nennt einen Datensatz, den es nicht gibt");
    return slotBytes(page, count, pointer.row);
}

void addMarkedPages(std::span<const std::uint8_t> bitmap, std::uint64_t firstPage,
                    std::vector<std::uint32_t>& out) {
    for (std::size_t byte = 0; byte < bitmap.size(); ++byte) {
        if (bitmap[byte] == 0) continue;
        for (int bit = 0; bit < 8; ++bit) {
            if ((bitmap[byte] >> bit & 1) == 0) continue;
            std::uint64_t page = firstPage + byte * 8 + static_cast<std::uint64_t>(bit);
            if (page > 0xFFFFFF) return;  // beyond any page number a file can have
            out.push_back(static_cast<std::uint32_t>(page));
        }
    }
}

// The moved row a pointer slot leads to; the moved row's own slot carries the deleted flag.
PageBytes followMoved(const Pages& pages, const TableDefinition& definition, PageBytes pointerRow) {
    for (std::size_t hop = 0; hop < kMaxMovedHops; ++hop) {
        RowPointer target = RowPointer::from(pointerRow.u32(0));
        PageBytes page = dataPage(pages, target.page);
        if (page.u32(kDataPageOwner) != definition.page) {
            throwDamaged(target.page, "ein verschobener Datensatz liegt in einer fremden Tabelle");
        }
        std::uint16_t count = slotCount(page);
        if (target.row >= count)
            throwDamaged(target.page, "ein Verweis nennt einen Datensatz, den es nicht gibt");
        PageBytes row = slotBytes(page, count, target.row);
        if ((slot(page, target.row) & kRowOverflow) == 0) return row;
        pointerRow = row;
    }
    throwDamaged(pointerRow.page(), "verschobene Datensätze verweisen im Kreis");
}

std::span<const std::uint8_t> chainedLongValue(const Pages& pages, std::uint32_t stored,
                                               std::uint32_t length, std::uint32_t page,
                                               std::vector<std::uint8_t>& buffer) {
    if (length > static_cast<std::uint64_t>(pages.count()) * kPageSize) {
        throwDamaged(page, "ein langer Wert (Memo/OLE) ist länger als die Datei");
    }
    buffer.clear();
    buffer.reserve(length);
    std::unordered_set<std::uint32_t> visited;
    while (buffer.size() < length) {
        if (stored == 0) throwDamaged(page, "ein langer Wert (Memo/OLE) ist kürzer als angegeben");
        if (!visited.insert(stored).second) {
            throwDamaged(page, "die Kette eines langen Werts (Memo/OLE) läuft im Kreis");
        }
        PageBytes row = rowAt(pages, RowPointer::from(stored));
        stored = row.u32(0);
        auto piece = row.all().subspan(4);
        std::size_t take = std::min<std::size_t>(piece.size(), length - buffer.size());
        buffer.insert(buffer.end(), piece.begin(),
                      piece.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return buffer;
}

// The bytes of a Memo or OLE value from its 12-byte header: inline after the header, in one
// long-value row, or spread over a chain of long-value rows.
std::span<const std::uint8_t> longValue(const Pages& pages, const PageBytes& header,
                                        std::vector<std::uint8_t>& buffer) {
    std::uint32_t lengthAndKind = header.u32(0);
    std::uint32_t length = lengthAndKind & kMaxLongValueLength;
    std::uint32_t kind = lengthAndKind & ~kMaxLongValueLength;
    if (kind == kLongValueInline) return header.slice(kLongValueFieldSize, length);
    std::uint32_t pointer = header.u32(4);
    if (kind == kLongValueSinglePage)
        return rowAt(pages, RowPointer::from(pointer)).slice(0, length);
    if (kind != 0)
        throwDamaged(header.page(), "ein langer Wert (Memo/OLE) hat eine unbekannte Form");
    return chainedLongValue(pages, pointer, length, header.page(), buffer);
}

// The value of a Byte, Integer or Long column from its stored bytes.
std::int64_t integerValue(ColumnType type, const PageBytes& stored) {
    switch (type) {
        case ColumnType::Byte:
            return stored.u8(0);
        case ColumnType::Int:
            return static_cast<std::int16_t>(stored.u16(0));
        default:
            return static_cast<std::int32_t>(stored.u32(0));
    }
}

Decimal decimalValue(const PageBytes& stored) {
    auto word = [&](std::size_t i) { return static_cast<std::uint64_t>(stored.u32(1 + 4 * i)); };
    return Decimal{stored.u8(0) != 0, word(0) << 32 | word(1), word(2) << 32 | word(3), 0};
}

[[noreturn]] void unreadableType(const TableDefinition& definition, const Column& column) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(column.type));
    throw FormatError("Die Spalte „" + column.name + "“ der Tabelle „" + definition.table.name +
                      "“ hat den Datentyp " + code + ", den WeVO nicht lesen kann.");
}

}  // namespace

std::vector<std::uint32_t> tablePages(const Pages& pages, const TableDefinition& definition) {
    PageBytes map = rowAt(pages, RowPointer::from(definition.usageMap));
    std::vector<std::uint32_t> owned;
    std::uint8_t kind = map.u8(0);
    if (kind == kInlineMap) {
        addMarkedPages(map.all().subspan(5), map.u32(1), owned);
    } else if (kind == kReferenceMap) {
        std::vector<std::uint32_t> mapPages;
        for (std::size_t i = 0; 1 + 4 * i + 4 <= map.size(); ++i) {
            std::uint32_t number = map.u32(1 + 4 * i);
            if (number == 0) continue;
            if (std::find(mapPages.begin(), mapPages.end(), number) != mapPages.end()) {
                throwDamaged(map.page(),
                             "das Seitenverzeichnis einer Tabelle nennt eine Seite zweimal");
            }
            mapPages.push_back(number);
            PageBytes page = pages.page(number);
            if (page.u8(0) != kUsageMapPage)
                throwDamaged(number, "eine Verzeichnisseite erwartet, aber keine gefunden");
            addMarkedPages(page.all().subspan(kUsageMapPageHeader),
                           static_cast<std::uint64_t>(i) * kPagesPerMapPage, owned);
        }
    } else {
        throwDamaged(map.page(), "das Seitenverzeichnis einer Tabelle hat eine unbekannte Form");
    }
    std::sort(owned.begin(), owned.end());
    return owned;
}

RowView::RowView(const Pages& pages, const TableDefinition& definition, PageBytes row)
    : pages_(pages), definition_(definition), row_(row) {
    columnCount_ = row.u16(0);
    std::size_t maskSize = (columnCount_ + 7u) / 8;
    if (row.size() < 2 + maskSize)
        throwDamaged(row.page(), "ein Datensatz ist kürzer als seine Spaltenzahl verlangt");
    nullMaskAt_ = row.size() - maskSize;
    if (definition.variableColumnSlots == 0) return;
    if (nullMaskAt_ < 6)
        throwDamaged(row.page(), "ein Datensatz ist zu kurz für seine Spalten variabler Länge");
    variableTableEnd_ = nullMaskAt_ - 2;
    variableCount_ = row.u16(variableTableEnd_);
    std::size_t tableBytes = 2 * static_cast<std::size_t>(variableCount_) + 2;
    if (variableTableEnd_ < tableBytes + 2)
        throwDamaged(row.page(),
                     "ein Datensatz hat mehr Spalten variabler Länge, als in ihm Platz haben");
    variableDataEnd_ = row.u16(variableTableEnd_ - tableBytes);
}

bool RowView::presenceBit(std::uint16_t number) const {
    // the constructor made sure the whole mask lies within the row
    if (number >= columnCount_) return false;
    return (row_.all()[nullMaskAt_ + number / 8] >> (number % 8) & 1) != 0;
}

std::uint16_t RowView::variableOffset(std::size_t entry) const {
    // entries below variableCount_ lie within the row: the constructor checked the table's size
    const auto bytes = row_.all();
    const std::size_t at = variableTableEnd_ - 2 * (entry + 1);
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool RowView::storedBytes(std::size_t index, PageBytes& bytes) const {
    const ColumnPlace& place = definition_.places[index];
    if (!presenceBit(place.number)) return false;
    if (place.fixed) {
        bytes = row_.sub(2 + static_cast<std::size_t>(place.fixedOffset), place.fixedSize);
        return true;
    }
    const std::uint16_t entry = place.variableIndex;
    if (entry >= variableCount_) return false;
    const std::size_t start = variableOffset(entry);
    const std::size_t end =
        entry + 1u < variableCount_ ? variableOffset(entry + 1u) : variableDataEnd_;
    if (start > end)
        throwDamaged(row_.page(), "ein Wert eines Datensatzes endet vor seinem Anfang");
    bytes = row_.sub(start, end - start);
    return true;
}

Value RowView::value(std::size_t index) const {
    Value value;
    this->value(index, value);
    return value;
}

bool RowView::integer(std::size_t index, std::int64_t& out) const {
    const Column& column = definition_.table.columns[index];
    if (column.type == ColumnType::Boolean) {
        out = presenceBit(column.number) ? 1 : 0;
        return true;
    }
    PageBytes stored({}, row_.page());
    if (!storedBytes(index, stored)) return false;
    out = integerValue(column.type, stored);
    return true;
}

bool RowView::text(std::size_t index, std::string& out) const {
    out.clear();
    const Column& column = definition_.table.columns[index];
    PageBytes stored({}, row_.page());
    if (!storedBytes(index, stored)) return false;
    if (column.type == ColumnType::Text) {
        appendStoredText(stored.all(), out);
    } else {
        std::vector<std::uint8_t> buffer;
        appendStoredText(longValue(pages_, stored, buffer), out);
    }
    return true;
}

bool RowView::storedText(std::size_t index, std::span<const std::uint8_t>& stored) const {
    PageBytes bytes({}, row_.page());
    if (!storedBytes(index, bytes)) return false;
    stored = bytes.all();
    return true;
}

void RowView::value(std::size_t index, Value& out) const {
    const Column& column = definition_.table.columns[index];
    if (column.type == ColumnType::Boolean) {
        out = presenceBit(column.number);
        return;
    }
    PageBytes stored({}, row_.page());
    if (!storedBytes(index, stored)) {
        out = std::monostate{};
        return;
    }
    decode(column, stored, out);
}

namespace {

// The alternative T of `out`, emptied, keeping its storage when it held one already.
template <typename T>
T& emptied(Value& out) {
    if (auto* held = std::get_if<T>(&out)) {
        held->clear();
        return *held;
    }
    return out.emplace<T>();
}

}  // namespace

void RowView::decode(const Column& column, const PageBytes& stored, Value& out) const {
    switch (column.type) {
        case ColumnType::Byte:
        case ColumnType::Int:
        case ColumnType::Long:
            out = integerValue(column.type, stored);
            return;
        case ColumnType::Money:
            out = Money{static_cast<std::int64_t>(stored.u64(0))};
            return;
        case ColumnType::Float:
            out = static_cast<double>(stored.f32(0));
            return;
        case ColumnType::Double:
            out = stored.f64(0);
            return;
        case ColumnType::DateTime:
            out = DateTime{stored.f64(0)};
            return;
        case ColumnType::Numeric: {
            Decimal decimal = decimalValue(stored);
            decimal.scale = column.scale;
            out = decimal;
            return;
        }
        case ColumnType::Guid: {
            Guid guid;
            auto bytes = stored.slice(0, guid.bytes.size());
            std::copy(bytes.begin(), bytes.end(), guid.bytes.begin());
            out = guid;
            return;
        }
        case ColumnType::Binary: {
            auto bytes = stored.all();
            emptied<Bytes>(out).assign(bytes.begin(), bytes.end());
            return;
        }
        case ColumnType::Text:
            appendStoredText(stored.all(), emptied<std::string>(out));
            return;
        case ColumnType::Memo:
        case ColumnType::Ole: {
            std::vector<std::uint8_t> buffer;
            auto bytes = longValue(pages_, stored, buffer);
            if (column.type == ColumnType::Ole) {
                emptied<Bytes>(out).assign(bytes.begin(), bytes.end());
            } else {
                appendStoredText(bytes, emptied<std::string>(out));
            }
            return;
        }
        default:
            unreadableType(definition_, column);
    }
}

RowCursor::RowCursor(const Pages& pages, const TableDefinition& definition)
    : pages_(pages), definition_(definition), owned_(tablePages(pages, definition)), page_({}, 0) {}

// Makes the next of the table's own data pages the current one; false when there is none.
bool RowCursor::enterPage() {
    while (pageAt_ < owned_.size()) {
        const std::uint32_t number = owned_[pageAt_++];
        PageBytes page = pages_.page(number);
        if (page.u8(0) != kDataPage || page.u32(kDataPageOwner) != definition_.page) continue;
        page_ = page;
        slots_ = slotCount(page_);
        slotAt_ = 0;
        return true;
    }
    return false;
}

bool RowCursor::next() {
    row_.reset();
    do {
        while (slotAt_ < slots_) {
            const std::uint16_t index = slotAt_++;
            const std::uint16_t flags = slot(page_, index);
            if (flags & kRowDeleted) continue;
            PageBytes row = slotBytes(page_, slots_, index);
            if (flags & kRowOverflow) row = followMoved(pages_, definition_, row);
            row_.emplace(pages_, definition_, row);
            return true;
        }
    } while (enterPage());
    return false;
}

void forEachRow(const Pages& pages, const TableDefinition& definition,
                const std::function<void(const RowView&)>& visit) {
    RowCursor rows(pages, definition);
    while (rows.next()) visit(rows.row());
}

}  // namespace wevo::jet
