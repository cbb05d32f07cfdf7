// Arbitrary bytes as the JSON description of `wevo-cli new`. A refusal (BeschreibungsFehler)
// is the expected answer to most inputs; it must leave no file behind. Any other exception, a
// crash or a sanitizer report is a finding.
#include <nlohmann/json.hpp>

#include "FuzzOrdner.h"
#include "database/Beschreibung.h"
#include "sql/Connection.h"

namespace {

using wevo::fuzz::Befund;
using wevo::fuzz::Ordner;

// A file the builder reports as built is a database with the school's one row in it.
void PruefeGebauteDatei(const std::string& pfad) {
    wevo::sql::Connection db(pfad, wevo::sql::OpenMode::ReadOnly);
    if (std::get<std::int64_t>(db.scalar("select count(*) from ABP_Schuldaten")) != 1)
        Befund("the built file has no single school row");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge) {
    const auto& ordner = Ordner();
    ordner.leere();
    const auto quelle = ordner.schreibe("beschreibung.json", daten, laenge);
    const auto ziel = (ordner.pfad() / "plan.wvo").string();
    nlohmann::json beschreibung;
    try {
        beschreibung = wevo::LiesBeschreibungsdatei(quelle);
    } catch (const wevo::BeschreibungsFehler&) {
        return 0;
    }
    try {
        wevo::BaueBeratungsdatei(beschreibung, ziel);
    } catch (const wevo::BeschreibungsFehler&) {
        if (!ordner.haeltGenau({"beschreibung.json"})) Befund("a refused description left a file");
        return 0;
    }
    if (!ordner.haeltGenau({"beschreibung.json", "plan.wvo"}))
        Befund("a built file is missing or not alone");
    PruefeGebauteDatei(ziel);
    return 0;
}
