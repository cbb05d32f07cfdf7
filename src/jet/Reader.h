#pragma once
// Reading a whole Jet 4 database (Access 2000 and 2002-2003 file formats) from its pages: the
// user tables with their columns, index definitions and rows, and what page 0 says. Jet 3
// (Access 97), ACE (.accdb) and RC4-encoded databases are refused by name.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <vector>

#include "jet/Database.h"
#include "jet/Pages.h"
#include "jet/Rows.h"
#include "jet/TableDefinition.h"

namespace wevo::jet {

// What the first bytes of a file say it is.
enum class FileSignature {
    None,  // no Jet or ACE database at all
    Jet3,  // "Standard Jet DB", Access 97
    Jet4,  // "Standard Jet DB", Access 2000 and 2002-2003
    Ace,   // "Standard ACE DB", Access 2007 and later (.accdb)
};

// How many leading bytes fileSignature looks at.
constexpr std::size_t kSignatureSize = 0x15;

// Looks only at the first kSignatureSize bytes; fewer give None.
FileSignature fileSignature(std::span<const std::uint8_t> prefix);

// True for any Jet or ACE signature: the file is meant to be read by readDatabase, which refuses
// the kinds it does not read with a sentence naming them.
inline bool isJetFile(std::span<const std::uint8_t> prefix) {
    return fileSignature(prefix) != FileSignature::None;
}

// A Jet 4 database opened on its bytes for reading its tables row by row: page 0 and the
// definitions of the user tables are read at once, the rows when they are asked for. The bytes
// must stay as they are while the reader and its cursors live.
class DatabaseReader {
  public:
    // Throws FormatError as readDatabase does for page 0, the catalogue and the definitions.
    explicit DatabaseReader(std::span<const std::uint8_t> file);
    DatabaseReader(DatabaseReader&&) = default;
    DatabaseReader& operator=(DatabaseReader&&) = default;

    // Page 0 and the user tables with their columns and indexes, without rows.
    const Database& layout() const { return layout_; }
    // The live rows of layout().tables[table]; a damaged row throws FormatError from next().
    RowCursor rows(std::size_t table) const;

  private:
    Pages pages_;
    Database layout_;
    std::vector<TableDefinition> definitions_;  // one per table of layout_
};

// The bytes of the file at `path`. Throws FormatError when it cannot be read.
std::vector<std::uint8_t> readFileBytes(const std::string& path);

// The whole database held in `file`. Throws FormatError (a German sentence naming the fault) for
// anything but an unencoded Jet 4 database whose pages are whole and consistent.
Database readDatabase(std::span<const std::uint8_t> file);

// readDatabase on the file at `path`, read once into memory. Throws FormatError also when the
// file cannot be read.
Database readFile(const std::string& path);

}  // namespace wevo::jet
