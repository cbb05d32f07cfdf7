#include "planfile/Dateiart.h"

#include <array>
#include <fstream>

namespace wevo {

namespace {

constexpr std::string_view kSqliteKopf{"SQLite format 3\0", 16};
// Page 0 of every Jet and ACE database: a four-byte page type, then the engine's name; the byte
// at 0x14 is the file format version (0 Jet 3, 1 Jet 4, 2 and above ACE).
constexpr std::string_view kJetKopf{"\0\1\0\0Standard Jet DB\0", 20};
constexpr std::string_view kAceKopf{"\0\1\0\0Standard ACE DB\0", 20};
constexpr std::size_t kVersionsByte = 0x14;

Dateiart JetVersion(std::string_view anfang) {
    if (anfang.size() <= kVersionsByte) return Dateiart::Andere;
    switch (static_cast<unsigned char>(anfang[kVersionsByte])) {
        case 0:
            return Dateiart::Jet3;
        case 1:
            return Dateiart::Jet4;
        default:
            return Dateiart::Ace;
    }
}

}  // namespace

Dateiart DateiartDesAnfangs(std::string_view anfang) {
    if (anfang.starts_with(kSqliteKopf)) return Dateiart::Sqlite;
    if (anfang.starts_with(std::string_view("PK\3\4", 4)) ||
        anfang.starts_with(std::string_view("PK\5\6", 4)))
        return Dateiart::Zip;
    if (anfang.starts_with(kAceKopf)) return Dateiart::Ace;
    if (anfang.starts_with(kJetKopf)) return JetVersion(anfang);
    return Dateiart::Andere;
}

Dateiart DateiartDer(const std::string& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    std::array<char, DateiartKopfGroesse> anfang{};
    datei.read(anfang.data(), anfang.size());
    if (datei.bad()) return Dateiart::Andere;
    return DateiartDesAnfangs({anfang.data(), static_cast<std::size_t>(datei.gcount())});
}

std::string AblehnungDerArt(Dateiart art, std::string_view was) {
    const std::string nur = "; WeVO öffnet nur Access-2000-Datenbanken (Jet 4).";
    switch (art) {
        case Dateiart::Jet3:
            return std::string(was) + " ist eine Access-97-Datenbank (Jet 3)" + nur;
        case Dateiart::Ace:
            return std::string(was) + " ist eine Access-2007-Datenbank (ACE, .accdb)" + nur;
        default:
            return {};
    }
}

}  // namespace wevo
