#include "jet/Reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string_view>

#include "jet/Pages.h"
#include "jet/Rows.h"
#include "jet/TableDefinition.h"
#include "jet/TextCodec.h"

namespace wevo::jet {
namespace {

constexpr std::size_t kVersionOffset = 0x14;

constexpr std::uint32_t kCatalogPage = 2;
constexpr std::int64_t kLocalTable = 1;
constexpr std::uint32_t kSystemObjectFlags = 0x80000002;
constexpr std::uint32_t kTablePageMask = 0x00FFFFFF;
constexpr std::int64_t kTopContainerParent = 0x0F000000;

// The password field: kMaxPasswordLength UCS-2 characters.
constexpr std::size_t kPasswordBytes = 2 * kMaxPasswordLength;

const char* const kOnlyJet4 = " Gelesen werden nur Jet-4-Datenbanken (Access 2000 bis 2003, .mdb).";

void requireJet4(std::span<const std::uint8_t> file) {
    switch (fileSignature(file)) {
        case FileSignature::Jet4:
            return;
        case FileSignature::None:
            throw FormatError("Die Datei ist keine Access-Datenbank (Jet 4).");
        case FileSignature::Jet3:
            throw FormatError(std::string("Die Datei ist eine Jet-3-Datenbank (Access 97).") +
                              kOnlyJet4);
        case FileSignature::Ace:
            throw FormatError(
                std::string("Die Datei ist eine ACE-Datenbank (Access 2007 oder neuer, .accdb).") +
                kOnlyJet4);
    }
}

// The database password: 20 UCS-2 characters XOR-ed with the whole days of the creation date.
std::string decodePassword(const PageBytes& header, double created) {
    std::uint32_t days = 0;
    if (std::isfinite(created) && std::fabs(created) < 2e9) {
        days = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(created)));
    }
    std::array<std::uint8_t, kPasswordBytes> bytes;
    auto stored = header.slice(kHeaderPassword, kPasswordBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(stored[i] ^ (days >> (8 * (i % 4))));
    }
    std::size_t length = 0;
    while (length + 1 < bytes.size() && (bytes[length] | bytes[length + 1]) != 0) length += 2;
    std::string password;
    appendUcs2(std::span(bytes).first(length), password);
    return password;
}

void readHeader(const Pages& pages, Database& database) {
    auto page = pages.page(0).all();
    std::array<std::uint8_t, kPageSize> decoded;
    std::copy(page.begin(), page.end(), decoded.begin());
    rc4(headerKey(), decoded.data() + kHeaderEncodedStart, kHeaderEncodedLength);
    PageBytes header(decoded, 0);
    if (header.u32(kHeaderPageKey) != 0) {
        throw FormatError(
            "Die Datenbank ist mit RC4 verschlüsselt (Seitencodierung); verschlüsselte "
            "Datenbanken werden nicht gelesen.");
    }
    database.codePage = header.u16(kHeaderCodePage);
    database.sortOrder = header.u16(kHeaderSortOrder);
    database.sortOrderVersion = header.u8(kHeaderSortOrderVersion);
    database.created = header.f64(kHeaderCreated);
    database.password = decodePassword(header, database.created);
}

std::int64_t integerOr(const Value& value, std::int64_t fallback) {
    auto number = std::get_if<std::int64_t>(&value);
    return number ? *number : fallback;
}

std::string textOr(const Value& value) {
    auto text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

bool isSystemName(const std::string& name) {
    return name.size() >= 4 &&
           std::equal(name.begin(), name.begin() + 4, "msys", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

struct CatalogEntry {
    std::int64_t id = 0;
    std::int64_t parentId = 0;
    std::string name;
    std::int64_t type = 0;
    std::uint32_t flags = 0;
};

int requireColumn(const TableDefinition& catalog, const char* name) {
    int index = catalog.columnIndex(name);
    if (index < 0) {
        throw FormatError(
            std::string("Die Datenbank ist beschädigt: dem Systemkatalog fehlt die Spalte „") +
            name + "“.");
    }
    return index;
}

// The value of the text property `wanted` in a property block of an object (its LvProp),
// "" when it has none.
std::string textProperty(std::span<const std::uint8_t> blob, const std::string& wanted) {
    constexpr std::uint16_t kNameList = 0x80;
    constexpr std::uint8_t kTextType = 0x0A;
    if (blob.size() < 4 || blob[0] != 'M' || blob[1] != 'R' || blob[2] != '2' || blob[3] != 0) {
        return "";
    }
    PageBytes bytes(blob, 0);
    std::vector<std::string> names;
    std::size_t at = 4;
    while (at + 6 <= bytes.size()) {
        std::uint32_t length = bytes.u32(at);
        std::uint16_t kind = bytes.u16(at + 4);
        if (length < 6 || length > bytes.size() - at) return "";
        PageBytes block = bytes.sub(at + 6, length - 6);
        at += length;
        std::size_t in = 0;
        if (kind == kNameList) {
            while (in + 2 <= block.size()) {
                std::uint16_t size = block.u16(in);
                std::string name;
                appendUcs2(block.slice(in + 2, size), name);
                names.push_back(std::move(name));
                in += 2 + size;
            }
            continue;
        }
        if (block.size() < 4) continue;
        in = block.u32(0);  // the name of the object the values belong to, with its length
        while (in + 8 <= block.size()) {
            std::uint16_t entry = block.u16(in);
            std::uint8_t type = block.u8(in + 3);
            std::uint16_t nameIndex = block.u16(in + 4);
            std::uint16_t size = block.u16(in + 6);
            if (entry < 8) break;
            if (type == kTextType && nameIndex < names.size() && names[nameIndex] == wanted) {
                std::string text;
                appendStoredText(block.slice(in + 8, size), text);
                return text;
            }
            in += entry;
        }
    }
    return "";
}

FileFormat formatOf(const std::string& accessVersion) {
    return accessVersion.starts_with("09.") ? FileFormat::Access2002 : FileFormat::Access2000;
}

// The pages of `file` once it is known to be a Jet 4 database.
Pages jet4Pages(std::span<const std::uint8_t> file) {
    requireJet4(file);
    return Pages(file);
}

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

}  // namespace

FileSignature fileSignature(std::span<const std::uint8_t> prefix) {
    using namespace std::string_view_literals;
    if (prefix.size() < kSignatureSize) return FileSignature::None;
    if (startsWith(prefix, "\x00\x01\x00\x00Standard ACE DB\x00"sv)) return FileSignature::Ace;
    if (!startsWith(prefix, "\x00\x01\x00\x00Standard Jet DB\x00"sv)) return FileSignature::None;
    switch (prefix[kVersionOffset]) {
        case 0:
            return FileSignature::Jet3;
        case 1:
            return FileSignature::Jet4;
        default:
            return FileSignature::Ace;  // a later engine's version under the old name
    }
}

DatabaseReader::DatabaseReader(std::span<const std::uint8_t> file) : pages_(jet4Pages(file)) {
    readHeader(pages_, layout_);

    TableDefinition catalog = readTableDefinition(pages_, kCatalogPage, "MSysObjects");
    int idColumn = requireColumn(catalog, "Id");
    int parentColumn = requireColumn(catalog, "ParentId");
    int nameColumn = requireColumn(catalog, "Name");
    int typeColumn = requireColumn(catalog, "Type");
    int flagsColumn = requireColumn(catalog, "Flags");
    int propertiesColumn = catalog.columnIndex("LvProp");
    std::vector<CatalogEntry> entries;
    forEachRow(pages_, catalog, [&](const RowView& row) {
        CatalogEntry entry{integerOr(row.value(idColumn), 0), integerOr(row.value(parentColumn), 0),
                           textOr(row.value(nameColumn)), integerOr(row.value(typeColumn), 0),
                           static_cast<std::uint32_t>(integerOr(row.value(flagsColumn), 0))};
        if (entry.name == "MSysDb" && propertiesColumn >= 0) {
            Value properties = row.value(propertiesColumn);
            if (auto blob = std::get_if<Bytes>(&properties)) {
                layout_.format = formatOf(textProperty(*blob, "AccessVersion"));
            }
        }
        entries.push_back(std::move(entry));
    });

    auto tables = std::find_if(entries.begin(), entries.end(), [](const CatalogEntry& e) {
        return e.name == "Tables" && e.parentId == kTopContainerParent;
    });
    for (const CatalogEntry& entry : entries) {
        bool userTable = entry.type == kLocalTable && (entry.flags & kSystemObjectFlags) == 0 &&
                         !isSystemName(entry.name) &&
                         (tables == entries.end() || entry.parentId == tables->id);
        if (!userTable) continue;
        definitions_.push_back(readTableDefinition(
            pages_, static_cast<std::uint32_t>(entry.id) & kTablePageMask, entry.name));
        layout_.tables.push_back(definitions_.back().table);
    }
}

RowCursor DatabaseReader::rows(std::size_t table) const {
    return RowCursor(pages_, definitions_.at(table));
}

Database readDatabase(std::span<const std::uint8_t> file) {
    const DatabaseReader reader(file);
    Database database = reader.layout();
    for (std::size_t t = 0; t < database.tables.size(); ++t) {
        Table& table = database.tables[t];
        const std::size_t columnCount = table.columns.size();
        RowCursor rows = reader.rows(t);
        while (rows.next()) {
            std::vector<Value>& values = table.rows.emplace_back();
            values.reserve(columnCount);
            for (std::size_t i = 0; i < columnCount; ++i) values.push_back(rows.row().value(i));
        }
    }
    return database;
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FormatError("Die Datei kann nicht geöffnet werden.");
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0);
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        throw FormatError("Die Datei kann nicht gelesen werden.");
    }
    return bytes;
}

Database readFile(const std::string& path) {
    return readDatabase(readFileBytes(path));
}

}  // namespace wevo::jet
