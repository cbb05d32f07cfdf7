#include "support/Beschreibungen.h"

#include "database/Beschreibung.h"

namespace wevo::test {

nlohmann::json Demobeschreibung(const std::string& name) {
    return LiesBeschreibungsdatei(std::string(WEVO_DATA_DIR) + "/demo/" + name + ".json");
}

nlohmann::json DemobeschreibungMitPlan(const std::string& name, const nlohmann::json& plan) {
    auto beschreibung = Demobeschreibung(name);
    for (const auto& [fach, zeile] : plan.items())
        beschreibung["students"][0]["plan"][fach] = zeile;
    return beschreibung;
}

void BaueDemodatei(const std::string& name, const std::string& ziel) {
    BaueBeratungsdatei(Demobeschreibung(name), ziel);
}

}  // namespace wevo::test
