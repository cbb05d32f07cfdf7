#pragma once
// The one way tests build planning files: from a JSON description, as `wevo-cli new` does; the
// demo descriptions of data/demo/ by name.

#include <nlohmann/json.hpp>
#include <string>

namespace wevo::test {

// The description of a demo planning file: "gymnasium", "weiterbildungskolleg",
// "gymnasium-sammeldatei", … (data/demo/NAME.json).
nlohmann::json Demobeschreibung(const std::string& name);

// The demo description NAME with entries of its first student's plan replaced or added, in the
// description's notation ({"SP": "M M M M - M", "D": {"k": "S S S S S S"}}).
nlohmann::json DemobeschreibungMitPlan(const std::string& name, const nlohmann::json& plan);

// Writes the demo planning file NAME to `ziel`; an existing file there is refused.
void BaueDemodatei(const std::string& name, const std::string& ziel);

}  // namespace wevo::test
