#include "planfile/Dateiart.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <span>

#include "jet/Reader.h"

namespace wevo {

namespace {

constexpr std::string_view kSqliteKopf{"SQLite format 3\0", 16};

Dateiart AusJetSignatur(std::string_view anfang) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(anfang.data()), anfang.size());
    switch (jet::fileSignature(bytes.first(std::min(bytes.size(), jet::kSignatureSize)))) {
        case jet::FileSignature::Jet3:
            return Dateiart::Jet3;
        case jet::FileSignature::Jet4:
            return Dateiart::Jet4;
        case jet::FileSignature::Ace:
            return Dateiart::Ace;
        case jet::FileSignature::None:
            break;
    }
    return Dateiart::Andere;
}

}  // namespace

Dateiart DateiartDesAnfangs(std::string_view anfang) {
    if (anfang.starts_with(kSqliteKopf)) return Dateiart::Sqlite;
    if (anfang.starts_with(std::string_view("PK\3\4", 4)) ||
        anfang.starts_with(std::string_view("PK\5\6", 4)))
        return Dateiart::Zip;
    return AusJetSignatur(anfang);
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
