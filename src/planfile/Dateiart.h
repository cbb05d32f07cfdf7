#pragma once
// What kind of file a planning file is, told by its first bytes alone: a Jet 4 (Access 2000 /
// 2002-2003) database, an SQLite database (planning files of earlier WeVO versions), a ZIP
// archive (the wrapped form), or something WeVO does not open: a Jet 3 (Access 97) or ACE
// (Access 2007 and later, .accdb) database, or any other file.

#include <cstddef>
#include <string>
#include <string_view>

namespace wevo {

enum class Dateiart { Jet4, Jet3, Ace, Sqlite, Zip, Andere };

// The bytes of a file's beginning that tell its kind.
constexpr std::size_t DateiartKopfGroesse = 32;

// The kind of a file beginning with `anfang` (fewer bytes than DateiartKopfGroesse tell only
// what fits in them).
Dateiart DateiartDesAnfangs(std::string_view anfang);

// The kind of the file at `pfad`; Andere for a file that cannot be read.
Dateiart DateiartDer(const std::string& pfad);

// Why a database of a kind WeVO does not open is refused, a German sentence about `was` ("Die
// Datei ist eine Access-97-Datenbank (Jet 3); …"); empty for the kinds it opens, and for Andere,
// which the opening of the database names itself.
std::string AblehnungDerArt(Dateiart art, std::string_view was = "Die Datei");

}  // namespace wevo
