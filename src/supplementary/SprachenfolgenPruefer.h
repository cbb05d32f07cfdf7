#pragma once
// Carries a student's language sequence from lower secondary school (ABP_SchuelerSprachenfolge)
// into the course plan: every sequence row is matched to one of the school's language
// subjects, whose plan row gets the begin grade and the sequence position; carried rows are
// deleted, rows that match nothing stay and are tried again at the next run.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sql/Connection.h"

namespace wevo {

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
    void SetzeVerbindung(sql::Connection& db) { db_ = &db; }
    bool HatVerbindung() const { return db_ != nullptr; }

    // The school's language subjects, kept from one opening of the subject table to the next.
    void LeereSprachen() { sprachen_.clear(); }
    void SpracheHinzufuegen(std::string_view fachKrz, std::string_view statistikKrz);
    const std::vector<std::string>& Sprachen() const { return sprachen_; }

    // Starts a student: stores the id and forgets the entries and subjects of the last one.
    void StarteSchueler(std::int64_t schuelerId);
    void FolgeHinzufuegen(std::string_view fachKrz, std::string_view statistikKrz,
                          std::int32_t jahrgangVon, std::string_view reihenfolge);
    // Reads the student's rows of ABP_SchuelerSprachenfolge (ordered by JahrgangVon, then
    // AbschnittVon) and adds every row that has a begin grade or the position "N" or "P".
    // Without the column StatistikKrz the first two characters of FachKrz stand in.
    // Returns the number of entries added.
    int LeseFolgen();

    // Matches every entry to a language subject and carries the matched ones into the plan,
    // all in one transaction: either every matched entry is carried over or, when the database
    // fails, none is. Returns the number of entries carried over; 0 without plan rows or
    // entries. Throws std::logic_error without a connection; database errors reach the caller.
    int Pruefen();

    const std::vector<SprachenfolgeEintrag>& Folgen() const { return folgen_; }
    const std::vector<Sprachfach>& Faecher() const { return faecher_; }

  private:
    sql::Connection& Verbindung() const;
    void BaueFaecher();
    std::string SucheZielfach(const SprachenfolgeEintrag& folge) const;
    void UebertrageFolge(const SprachenfolgeEintrag& folge);

    sql::Connection* db_ = nullptr;
    std::int64_t schuelerId_ = 0;
    std::vector<SprachenfolgeEintrag> folgen_;
    std::vector<Sprachfach> faecher_;
    std::vector<std::string> sprachen_;  // "StatistikKrz|FachKrz"
};

}  // namespace wevo
