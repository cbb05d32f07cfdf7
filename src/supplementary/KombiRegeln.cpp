/*
 * Reads subject combination rules of one type into plain structs that no longer depend on the
 * database.
 */
#include "supplementary/KombiRegeln.h"

#include "regulations/Vocabulary.h"

namespace wevo {

// The left joins keep rules whose subject is missing from ABP_Faecher; their language flag is then
// NULL and reads as false.
const std::string KombiAbfrageText =
    "select K.*, F1.IstSprache as IstFS1, F2.IstSprache as IstFS2\n"
    "from ABP_NichtMoeglAbiFachKombi K\n"
    "left join ABP_Faecher F1 on F1.ID = K.Fach1_ID\n"
    "left join ABP_Faecher F2 on F2.ID = K.Fach2_ID\n"
    "where K.Typ = :Typ\n"
    "order by K.Fach1_Krz";

namespace {
// A column the query doesn't select reads as empty, just like NULL.
std::string Spalte(const sql::Query& q, std::string_view name) {
    return q.hasColumn(name) ? Trim(q.textOr(name)) : std::string();
}
}  // namespace

// Consumes the remaining rows; the caller must not have stepped onto one already, or it is lost.
std::vector<KombiZeile> LeseKombiZeilen(sql::Query& zeilen) {
    std::vector<KombiZeile> ergebnis;
    while (zeilen.next()) {
        KombiZeile z;
        z.Fach1_Krz = Spalte(zeilen, "Fach1_Krz");
        z.Fach2_Krz = Spalte(zeilen, "Fach2_Krz");
        z.Kursart1 = Spalte(zeilen, "Kursart1");
        z.Kursart2 = Spalte(zeilen, "Kursart2");
        z.Phase = Spalte(zeilen, "Phase");
        z.IstFS1 = Spalte(zeilen, "IstFS1") == "J";
        z.IstFS2 = Spalte(zeilen, "IstFS2") == "J";
        ergebnis.push_back(std::move(z));
    }
    return ergebnis;
}

std::vector<KombiZeile> LeseKombiZeilen(sql::Connection& db, std::string_view typ) {
    auto q = db.query(KombiAbfrageText, {{"Typ", typ}});
    return LeseKombiZeilen(q);
}

}  // namespace wevo
