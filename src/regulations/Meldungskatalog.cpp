/*
 * Fills and searches the list of messages a rule code can stand for. LadeKatalog picks an edition
 * and passes each source text to NeueMeldung, which splits, checks and appends it; HoleMeldung
 * scans the resulting list, so entries must be loaded before a lookup can succeed.
 */
#include "regulations/Meldungskatalog.h"

#include <charconv>
#include <stdexcept>

namespace wevo {

std::string_view MeldungsgruppeTitel(std::string_view gruppe) {
    if (gruppe == meldungsgruppe::Belegung) return "Belegungsverpflichtungen";
    if (gruppe == meldungsgruppe::Klausur) return "Klausurverpflichtungen";
    if (gruppe == meldungsgruppe::Info) return "Informationen";
    return {};
}

void Meldungskatalog::LadeKatalog(std::string_view schulformKrz) {
    schulform_ = std::string(schulformKrz);
    meldungen_.clear();
    const auto& quelle =
        schulformKrz == "WB" ? KatalogQuelltexteWB() : KatalogQuelltexteAllgemein();
    meldungen_.reserve(quelle.size());
    for (auto q : quelle) NeueMeldung(q);
}

void Meldungskatalog::NeueMeldung(std::string_view quelltext) {
    std::vector<std::string_view> felder;
    std::size_t start = 0;
    while (true) {
        const auto bar = quelltext.find('|', start);
        // At the last field bar is npos; the huge length is cut by substr to the rest of the text.
        // A trailing bar yields an empty last field.
        felder.push_back(quelltext.substr(start, bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (felder.size() != 5) {
        throw std::invalid_argument("catalogue entry needs five fields: " + std::string(quelltext));
    }
    std::int32_t sort = 0;
    const auto s = felder[4];
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), sort);
    // The parser must consume the whole field, so "12a" is rejected although it starts with
    // digits.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) {
        throw std::invalid_argument("sort key is not a decimal integer: " + std::string(s));
    }
    // Field 2, the phase, must be present but is not kept.
    meldungen_.push_back(
        {std::string(felder[0]), std::string(felder[3]), std::string(felder[1]), sort});
}

void Meldungskatalog::HoleMeldung(std::string_view code, std::string& text, std::string& gruppe,
                                  std::int32_t& sortierung) const {
    // With duplicate codes the earliest entry wins.
    for (const auto& m : meldungen_) {
        if (m.Fehlercode == code) {
            text = m.Fehlertext;
            gruppe = m.Fehlergruppe;
            sortierung = m.Sortierung;
            return;
        }
    }
    text = "Fehlertext zu \"" + std::string(code) + "\" nicht gefunden";
    gruppe = std::string(meldungsgruppe::Belegung);
}

}  // namespace wevo
