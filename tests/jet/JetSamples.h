/*
 * Finds and loads the sample files and turns a Database into JSON that can be compared with a
 * sample's expected content. The conversion goes from the database to its tables and from there to
 * single values. Numbers are brought to one form before rows and indexes are sorted by their JSON
 * text, so neither the order of storage nor the spelling of a number matters. The expected side
 * has to be normalised and sorted with the same helpers.
 */
#pragma once
// The shared Jet 4 samples for the reader tests: their bytes, their names, and a database in the
// shape of the samples' expected-content JSON.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jet/Database.h"
#include "jet/ValueText.h"

namespace wevo::jet::testing {

inline std::filesystem::path samplesDir() {
    return std::filesystem::path(WEVO_SHARED_DIR) / "jet" / "samples";
}

// Opened as binary so that no byte is translated. A file that cannot be opened yields an empty
// vector, not an exception.
inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the file name with its extension, whereas sampleNames returns stems without one.
inline std::vector<std::uint8_t> sampleBytes(const std::string& name) {
    return fileBytes(samplesDir() / name);
}

// The stems of every samples/*.mdb that has a .json beside it, sorted.
inline std::vector<std::string> sampleNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(samplesDir())) {
        // A copy, because replace_extension below changes the path in place. The extension is
        // tested first; the stem stays the same after the change.
        auto path = entry.path();
        if (path.extension() == ".mdb" &&
            std::filesystem::exists(path.replace_extension(".json"))) {
            names.push_back(path.stem().string());
        }
    }
    // A directory is listed in no specified order; sorting keeps the order of the tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

// The switch has no default, so a compiler can warn when a new ColumnType is not handled.
inline const char* typeName(ColumnType type) {
    switch (type) {
        case ColumnType::Boolean:
            return "BOOLEAN";
        case ColumnType::Byte:
            return "BYTE";
        case ColumnType::Int:
            return "INT";
        case ColumnType::Long:
            return "LONG";
        case ColumnType::Money:
            return "MONEY";
        case ColumnType::Float:
            return "FLOAT";
        case ColumnType::Double:
            return "DOUBLE";
        case ColumnType::DateTime:
            return "SHORT_DATE_TIME";
        case ColumnType::Binary:
            return "BINARY";
        case ColumnType::Text:
            return "TEXT";
        case ColumnType::Ole:
            return "OLE";
        case ColumnType::Memo:
            return "MEMO";
        case ColumnType::Guid:
            return "GUID";
        case ColumnType::Numeric:
            return "NUMERIC";
    }
    return "?";
}

// Numbers compared by value: integral values as integers, others as doubles.
inline nlohmann::json canonical(nlohmann::json value) {
    if (value.is_array() || value.is_object()) {
        for (auto& item : value) item = canonical(item);
    } else if (value.is_number_unsigned()) {
        // The JSON parser stores non-negative integers as unsigned; this gives them the same type
        // as the int64 values of a Database.
        value = static_cast<std::int64_t>(value.get<std::uint64_t>());
    } else if (value.is_number_float()) {
        double number = value.get<double>();
        // The bound lies just below 2^53, up to which a double holds every integer exactly. So 2.0
        // becomes 2, while 2.5 stays a double.
        if (std::trunc(number) == number && std::fabs(number) < 9e15) {
            value = static_cast<std::int64_t>(number);
        }
    }
    return value;
}

inline std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (auto b : bytes) {
        // The high half of the byte comes first, and each byte gives two digits: 10 becomes "0a".
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

inline nlohmann::json valueShape(const Value& value) {
    struct Visitor {
        nlohmann::json operator()(std::monostate) const { return nullptr; }
        nlohmann::json operator()(bool b) const { return b; }
        nlohmann::json operator()(std::int64_t n) const { return n; }
        nlohmann::json operator()(double d) const { return d; }
        // Parsing the text makes the amount a JSON number instead of a string, so canonical can
        // treat it like other numbers.
        nlohmann::json operator()(Money m) const { return nlohmann::json::parse(moneyText(m)); }
        nlohmann::json operator()(const Decimal& d) const {
            return nlohmann::json::parse(decimalText(d));
        }
        nlohmann::json operator()(DateTime d) const { return dateTimeText(d); }
        nlohmann::json operator()(const std::string& s) const { return s; }
        nlohmann::json operator()(const Bytes& b) const { return hex(b); }
        nlohmann::json operator()(const Guid& g) const { return guidText(g); }
    };
    return std::visit(Visitor{}, value);
}

// The JSON text gives an order even for rows that mix nulls, numbers and strings. Equal rows all
// stay in the list, so a missing duplicate still shows.
inline void sortByText(nlohmann::json& list) {
    std::sort(list.begin(), list.end(),
              [](const nlohmann::json& a, const nlohmann::json& b) { return a.dump() < b.dump(); });
}

inline nlohmann::json tableShape(const Table& table) {
    nlohmann::json shape{{"columns", nlohmann::json::array()},
                         {"indexes", nlohmann::json::array()},
                         {"rows", nlohmann::json::array()}};
    for (const auto& column : table.columns) {
        // A Text length is stored in bytes at two per character and given here in characters: 100
        // becomes 50. Other types keep their length as it is.
        int length = column.type == ColumnType::Text ? column.length / 2 : column.length;
        shape["columns"].push_back({column.name, typeName(column.type), length});
    }
    for (const auto& index : table.indexes) {
        nlohmann::json columns = nlohmann::json::array();
        for (const auto& column : index.columns) columns.push_back(column.column);
        shape["indexes"].push_back(
            {index.name, columns, index.kind == IndexKind::Primary, index.unique});
    }
    for (const auto& row : table.rows) {
        nlohmann::json values = nlohmann::json::array();
        for (const auto& value : row) values.push_back(valueShape(value));
        // Must happen before the sort below, as 2.0 and 2 have different text and could put equal
        // rows in different places.
        shape["rows"].push_back(canonical(values));
    }
    sortByText(shape["indexes"]);
    sortByText(shape["rows"]);
    return shape;
}

inline nlohmann::json expectedShape(const Database& database) {
    nlohmann::json shape{{"format", database.format == FileFormat::Access2002 ? "V2003" : "V2000"},
                         {"password", !database.password.empty()},
                         {"tables", nlohmann::json::object()}};
    // An object keyed by name, so the order of the tables does not count.
    for (const auto& table : database.tables) shape["tables"][table.name] = tableShape(table);
    return shape;
}

}  // namespace wevo::jet::testing
