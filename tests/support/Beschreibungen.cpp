#include "support/Beschreibungen.h"

#include "database/Description.h"

namespace wevo::test {

nlohmann::json Demobeschreibung(const std::string& name) {
    return LiesBeschreibungsdatei(std::string(WEVO_DATA_DIR) + "/demo/" + name + ".json");
}

void BaueDemodatei(const std::string& name, const std::string& ziel) {
    BaueBeratungsdatei(Demobeschreibung(name), ziel);
}

}  // namespace wevo::test
