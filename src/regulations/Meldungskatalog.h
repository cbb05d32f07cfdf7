#pragma once
// The message catalogue: turns a rule code into the text, group and sort key the student reads.
// Two editions exist, one for the Weiterbildungskolleg ("WB") and one for every other school form.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wevo {

// Message groups and the captions of their lists.
namespace meldungsgruppe {
constexpr std::string_view Belegung = "B";  // enrollment obligation not met (error)
constexpr std::string_view Klausur = "S";   // written-course obligation not met (error)
constexpr std::string_view Info = "I";      // information, no error
}  // namespace meldungsgruppe
std::string_view MeldungsgruppeTitel(std::string_view gruppe);

struct Pruefmeldung {
    std::string Fehlercode;
    std::string Fehlertext;
    std::string Fehlergruppe;
    std::int32_t Sortierung = 0;

    bool operator==(const Pruefmeldung&) const = default;
};
using Pruefmeldungen = std::vector<Pruefmeldung>;

class Meldungskatalog {
  public:
    // Replaces all entries by the edition of the school form: "WB" exactly → WB edition,
    // anything else (also empty) → the general edition.
    void LadeKatalog(std::string_view schulformKrz);
    // Appends one entry in source form "code|group|phase|text|sortkey"; throws
    // std::invalid_argument when it has not five fields or the sort key is not a decimal integer.
    void NeueMeldung(std::string_view quelltext);
    // Looks a code up (exact, case-sensitive). Not found: the not-found text, group "B", and the
    // sort key keeps the caller's value.
    void HoleMeldung(std::string_view code, std::string& text, std::string& gruppe,
                     std::int32_t& sortierung) const;

    const std::string& Schulform() const { return schulform_; }
    const Pruefmeldungen& Meldungen() const { return meldungen_; }

  private:
    std::string schulform_;
    Pruefmeldungen meldungen_;
};

// The built-in editions in source form, in table order.
const std::vector<std::string_view>& KatalogQuelltexteWB();
const std::vector<std::string_view>& KatalogQuelltexteAllgemein();

}  // namespace wevo
