#pragma once
// Reading a whole Jet 4 database (Access 2000 and 2002-2003 file formats) from its pages: the
// user tables with their columns, index definitions and rows, and what page 0 says. Jet 3
// (Access 97), ACE (.accdb) and RC4-encoded databases are refused by name.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "jet/Database.h"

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

// The whole database held in `file`. Throws FormatError (a German sentence naming the fault) for
// anything but an unencoded Jet 4 database whose pages are whole and consistent.
Database readDatabase(std::span<const std::uint8_t> file);

// readDatabase on the file at `path`, read once into memory. Throws FormatError also when the
// file cannot be read.
Database readFile(const std::string& path);

}  // namespace wevo::jet
