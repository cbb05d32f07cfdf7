// Arbitrary bytes as a planning file that may come wrapped in a ZIP archive. Whatever the
// unwrapping answers, the file must be unchanged unless it was unwrapped, an unwrapped file must
// be a database, and no file may be left beside it.
#include <fstream>
#include <iterator>

#include "FuzzOrdner.h"
#include "planfile/Archiv.h"

namespace {

using wevo::fuzz::Befund;

constexpr std::uint64_t kHoechstGroesse = std::uint64_t{1} << 20;

std::string Inhalt(const std::string& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge) {
    const auto& ordner = wevo::fuzz::Ordner();
    ordner.leere();
    const auto datei = ordner.schreibe("plan.wvo", daten, laenge);
    const std::string vorher(reinterpret_cast<const char*>(daten), laenge);

    const auto ergebnis =
        wevo::EntpackeFallsGepackt(datei, wevo::StandardArchivKennwort, kHoechstGroesse);

    if (!ordner.haeltGenau({"plan.wvo"})) Befund("a file was left beside the planning file");
    const auto nachher = Inhalt(datei);
    if (ergebnis.status != wevo::EntpackStatus::Entpackt) {
        if (nachher != vorher) Befund("a file that was not unwrapped changed");
        if (!ergebnis.oeffenbar() && ergebnis.meldung.empty())
            Befund("a refusal without a message");
        return 0;
    }
    if (nachher.size() > kHoechstGroesse) Befund("unwrapped beyond the size limit");
    if (nachher.rfind(std::string("SQLite format 3\0", 16), 0) != 0)
        Befund("the unwrapped file is no database");
    return 0;
}
