/*
 * Runs the outside programs through the shell on a Jet file and holds their output against a
 * Database in memory, using GoogleTest expectations. There are two entry points: one parses a JSON
 * dump made by a node script, the other splits the text of three command line tools. Both walk the
 * tables, columns and rows of the Database and turn each value they compare into the form the
 * reader prints. Sizes are asserted before anything is indexed by position, so a mismatch ends the
 * check instead of reading past an end.
 */
#pragma once
// What the two independent Jet readers that install here see of a file: the npm package
// mdb-reader (pinned in tests/jet/readers, installed into the build folder; WEVO_JET_READERS_DIR)
// and Debian's mdbtools (mdb-tables, mdb-schema, mdb-export). Each value is compared with the
// value the database holds, in the form the reader prints it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "JetSamples.h"
#include "jet/Database.h"
#include "jet/ValueText.h"

namespace wevo::jet::testing {

// Single quotes make the shell pass spaces, dollar signs and backslashes through unchanged. The
// text must hold no single quote itself, as that would end the quoting.
inline std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// The standard output of a shell command; `status` its exit status.
inline std::string commandOutput(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        // No exit status can be -1, so a command that could not be started never looks like one
        // that succeeded.
        status = -1;
        return out;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose waits for the command to end and gives a raw wait status, which the next line
    // decodes. A command killed by a signal has no exit code and is reported as -1.
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// The value as mdb-reader's JSON dump (tests/jet/readers/dump.mjs) gives it.
inline nlohmann::json mdbReaderForm(const Column& column, const Value& value) {
    // Booleans are handled before the null test because a null Boolean counts as false here, while
    // a null of another type becomes JSON null.
    if (column.type == ColumnType::Boolean) {
        return !std::holds_alternative<std::monostate>(value) && std::get<bool>(value);
    }
    if (std::holds_alternative<std::monostate>(value)) return nullptr;
    switch (column.type) {
        case ColumnType::Byte:
        case ColumnType::Int:
        case ColumnType::Long:
            return std::get<std::int64_t>(value);
        case ColumnType::Float:
            // The value is held as a double, so it is narrowed to single precision and widened
            // again: 0.1 becomes 0.10000000149011612, the number a reader gets from a four-byte
            // float.
            return static_cast<double>(static_cast<float>(std::get<double>(value)));
        case ColumnType::Double:
            return std::get<double>(value);
        case ColumnType::Money:
            return moneyText(std::get<Money>(value));
        case ColumnType::Numeric:
            return decimalText(std::get<Decimal>(value));
        case ColumnType::DateTime: {
            std::string text = dateTimeText(std::get<DateTime>(value));
            // A text of 19 characters, such as "2024-01-31 08:15:00", has no fraction of a second,
            // and the dump writes milliseconds even then. A longer text already carries its
            // fraction and stays as it is.
            return text.size() == 19 ? text + ".000" : text;
        }
        case ColumnType::Guid:
            return guidText(std::get<Guid>(value));
        case ColumnType::Binary:
        case ColumnType::Ole:
            return hex(std::get<Bytes>(value));
        // Text and Memo arrive here; both hold a string.
        default:
            return std::get<std::string>(value);
    }
}

// mdb-reader writes Currency with four decimals, Decimal as it is stored and GUIDs without
// braces in lower case; they are compared in the forms of ValueText.h.
inline nlohmann::json normalised(const Column& column, const nlohmann::json& value) {
    // Null has to leave first, since the conversions below expect a string.
    if (value.is_null()) return value;
    // Parsing and printing again gives equal amounts the same text, however many decimals the
    // reader wrote.
    if (column.type == ColumnType::Money) return moneyText(*parseMoney(value.get<std::string>()));
    if (column.type == ColumnType::Numeric) {
        return decimalText(*parseDecimal(value.get<std::string>()));
    }
    if (column.type == ColumnType::Guid)
        return guidText(*parseGuid("{" + value.get<std::string>() + "}"));
    return value;
}

// Needs node on the path. The ASSERT macros return from this function only, so the caller goes on
// after a failure.
inline void expectMdbReaderReads(const Database& db, const std::string& path) {
    int status = 0;
    const std::string output = commandOutput(
        "node " + quoted(WEVO_JET_READERS_DIR "/dump.mjs") + " " + quoted(path), status);
    // Checked before parsing, because the output of a failed run need not be JSON and the parser
    // would throw.
    ASSERT_EQ(status, 0) << "mdb-reader cannot read " << path;
    const auto dump = nlohmann::json::parse(output);
    ASSERT_EQ(dump["tables"].size(), db.tables.size());
    for (const Table& table : db.tables) {
        SCOPED_TRACE(table.name);
        // Tables are looked up by name, so their order is not compared; columns and rows below are
        // matched by position.
        const auto& read = dump["tables"][table.name];
        ASSERT_EQ(read["columns"].size(), table.columns.size());
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            EXPECT_EQ(read["columns"][c][0], table.columns[c].name);
        }
        ASSERT_EQ(read["rows"].size(), table.rows.size());
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            for (std::size_t c = 0; c < table.columns.size(); ++c) {
                const Column& column = table.columns[c];
                EXPECT_EQ(normalised(column, read["rows"][r][c]),
                          mdbReaderForm(column, table.rows[r][c]))
                    << "row " << r << ", column " << column.name;
            }
        }
    }
}

// The value as `mdb-export -Q -b hex -T '%Y-%m-%d %H:%M:%S'` prints it (NULL and "" alike).
inline std::string mdbExportForm(const Column& column, const Value& value) {
    if (column.type == ColumnType::Boolean) {
        return !std::holds_alternative<std::monostate>(value) && std::get<bool>(value) ? "1" : "0";
    }
    // Null and the empty string both give "", so this comparison cannot tell them apart.
    if (std::holds_alternative<std::monostate>(value)) return "";
    switch (column.type) {
        case ColumnType::Byte:
        case ColumnType::Int:
        case ColumnType::Long:
            return std::to_string(std::get<std::int64_t>(value));
        case ColumnType::DateTime:
            // Cuts the text to whole seconds, the precision of the format given to mdb-export.
            return dateTimeText(std::get<DateTime>(value)).substr(0, 19);
        case ColumnType::Text:
        case ColumnType::Memo:
            return std::get<std::string>(value);
        // The remaining types have no form here. expectMdbToolsRead skips them or, for Double,
        // compares the numbers itself before it would call this.
        default:
            return "";
    }
}

// The types whose mdb-export text is compared (the others print in forms of their own).
inline bool comparedWithMdbExport(ColumnType type) {
    switch (type) {
        case ColumnType::Boolean:
        case ColumnType::Byte:
        case ColumnType::Int:
        case ColumnType::Long:
        case ColumnType::Double:
        case ColumnType::DateTime:
        case ColumnType::Text:
        case ColumnType::Memo:
            return true;
        default:
            return false;
    }
}

// No empty part follows a final separator: "a\nb\n" gives two parts and an empty text none. Empty
// fields at the end of a row are lost in the same way, which expectMdbToolsRead makes up for.
inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

inline void expectMdbToolsRead(const Database& db, const std::string& path) {
    int status = 0;
    const std::string tables = commandOutput("mdb-tables -1 " + quoted(path), status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> expectedNames;
    for (const Table& table : db.tables) expectedNames.push_back(table.name);
    // Compares the order of the tables as well as their names.
    EXPECT_EQ(split(tables, '\n'), expectedNames);
    const std::string schema = commandOutput("mdb-schema " + quoted(path) + " postgres", status);
    ASSERT_EQ(status, 0);
    for (const Table& table : db.tables) {
        SCOPED_TRACE(table.name);
        for (const Column& column : table.columns) {
            std::string lower = column.name;
            for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
            // The double quotes around the name make it match as a whole: "name" is not found
            // inside "vorname".
            EXPECT_NE(schema.find("\"" + lower + "\""), std::string::npos) << column.name;
        }
        // Control characters separate fields and rows, so commas, tabs and line breaks within a
        // text do not split it. -H leaves out the header line, which would otherwise count as a
        // row below.
        const std::string rows = commandOutput(
            "mdb-export -H -Q -d " + quoted("\x1f") + " -R " + quoted("\x1e") +
                " -b hex -T '%Y-%m-%d %H:%M:%S' " + quoted(path) + " " + quoted(table.name),
            status);
        ASSERT_EQ(status, 0);
        const auto lines = split(rows, '\x1e');
        ASSERT_EQ(lines.size(), table.rows.size());
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            auto fields = split(lines[r], '\x1f');
            // Restores the empty fields split dropped at the end: a row of three columns with only
            // the first filled yields two parts and is widened to three.
            fields.resize(table.columns.size());
            for (std::size_t c = 0; c < table.columns.size(); ++c) {
                const Column& column = table.columns[c];
                if (!comparedWithMdbExport(column.type)) continue;
                if (column.type == ColumnType::Double) {
                    const Value& v = table.rows[r][c];
                    // A null prints as nothing, and std::stod would throw on an empty text.
                    if (std::holds_alternative<std::monostate>(v)) {
                        EXPECT_EQ(fields[c], "");
                    } else {
                        // Printed decimals may lose the last digits, so the tolerance is relative
                        // for large numbers and absolute below 1: 0.002 for 2000000, 1e-9 for 0.5.
                        EXPECT_NEAR(std::stod(fields[c]), std::get<double>(v),
                                    1e-9 * std::max(1.0, std::fabs(std::get<double>(v))));
                    }
                    continue;
                }
                EXPECT_EQ(fields[c], mdbExportForm(column, table.rows[r][c]))
                    << "row " << r << ", column " << column.name;
            }
        }
    }
}

}  // namespace wevo::jet::testing
