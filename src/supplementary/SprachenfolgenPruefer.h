#pragma once
// Carries a student's language sequence from lower secondary school (ABP_SchuelerSprachenfolge)
// into the course plan: every sequence row is matched to one of the school's language
// subjects, whose plan row gets the begin grade and the sequence position; carried rows are
// deleted, rows that match nothing stay and are tried again at the next run. The matching works
// on values; the storage layer reads the rows and carries the matched entries over.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wevo {

// One row of ABP_SchuelerSprachenfolge as the school delivered it (texts as stored).
struct GelieferteFolge {
    std::string FachKrz;
    std::string StatistikKrz;  // the first two characters of FachKrz when the column is missing
    std::optional<std::int64_t> JahrgangVon;
    std::string Reihenfolge;
};

// One accepted row of the student's language sequence.
struct SprachenfolgeEintrag {
    std::string FachKrz;
    std::string StatistikKrz;
    std::string Buchstabe;         // first character of StatistikKrz; empty when it is empty
    std::int32_t JahrgangVon = 0;  // 0 when the row has none
    std::string Reihenfolge;       // "1", "2", …, "N", "P"; "?" when the row has none
    std::string ZielFachKrz;       // the matched language subject; empty when none matched
};

// One language subject of the school.
struct Sprachfach {
    std::string FachKrz;
    std::string StatistikKrz;
    std::string Buchstabe;            // first character of StatistikKrz; empty when it is empty
    std::int32_t BeginnJahrgang = 0;  // from a two-character key ("F6" → 6, "S0" → 10)
};

class SprachenfolgenPruefer {
  public:
    // The school's language subjects, kept from one opening of the subject table to the next.
    void LeereSprachen() { sprachen_.clear(); }
    void SpracheHinzufuegen(std::string_view fachKrz, std::string_view statistikKrz);
    const std::vector<std::string>& Sprachen() const { return sprachen_; }

    // Starts a student: stores the id and forgets the entries and subjects of the last one.
    void StarteSchueler(std::int64_t schuelerId);
    void FolgeHinzufuegen(std::string_view fachKrz, std::string_view statistikKrz,
                          std::int32_t jahrgangVon, std::string_view reihenfolge);
    // Adds every delivered row (ordered by JahrgangVon, then AbschnittVon) that has a begin
    // grade or the position "N" or "P"; an empty position reads "?". Returns the number added.
    int LeseFolgen(const std::vector<GelieferteFolge>& zeilen);

    // Matches every entry to a language subject and returns the matched ones, in order: what
    // is to be carried into the plan. Nothing without plan rows or entries.
    std::vector<SprachenfolgeEintrag> Pruefen(bool hatPlanzeilen);

    const std::vector<SprachenfolgeEintrag>& Folgen() const { return folgen_; }
    const std::vector<Sprachfach>& Faecher() const { return faecher_; }

  private:
    void BaueFaecher();
    std::string SucheZielfach(const SprachenfolgeEintrag& folge) const;

    std::int64_t schuelerId_ = 0;
    std::vector<SprachenfolgeEintrag> folgen_;
    std::vector<Sprachfach> faecher_;
    std::vector<std::string> sprachen_;  // "StatistikKrz|FachKrz"
};

}  // namespace wevo
