/*
 * Stores the messages of a student's check in ABP_SchuelerFehlermeldungen and reads them back.
 * ErsetzeMeldungen swaps the stored set for a new one by way of LoescheMeldungen and
 * SpeichereMeldung, and the two readers return either the texts of one group or whole messages.
 * Each statement is limited to one Schueler_ID.
 */
#include "database/StoredMessages.h"

namespace wevo {

void LoescheMeldungen(sql::Connection& db, long long schuelerId) {
    db.execute("delete from ABP_SchuelerFehlermeldungen where Schueler_ID=:ID",
               {{"ID", schuelerId}});
}

void SpeichereMeldung(sql::Connection& db, long long schuelerId, const Pruefmeldung& m) {
    db.execute(
        "insert into ABP_SchuelerFehlermeldungen (Schueler_ID, Fehlercode, Fehlertext, "
        "Fehlergruppe, Sortierung) values (:ID, :C, :T, :G, :S)",
        {{"ID", schuelerId},
         {"C", m.Fehlercode},
         {"T", m.Fehlertext},
         {"G", m.Fehlergruppe},
         {"S", m.Sortierung}});
}

// Deleting and inserting share one transaction, so a failed insert does not leave a student with
// half a set. An empty `meldungen` simply clears the old ones.
void ErsetzeMeldungen(sql::Connection& db, long long schuelerId, const Pruefmeldungen& meldungen) {
    sql::Transaction t(db);
    LoescheMeldungen(db, schuelerId);
    for (const auto& m : meldungen) SpeichereMeldung(db, schuelerId, m);
    t.commit();
}

std::vector<std::string> LeseMeldungstexte(sql::Connection& db, long long schuelerId,
                                           std::string_view gruppe) {
    std::vector<std::string> texte;
    auto q = db.query(
        "select Fehlertext from ABP_SchuelerFehlermeldungen where Schueler_ID=:ID and "
        "Fehlergruppe=:G order by Sortierung",
        {{"ID", schuelerId}, {"G", gruppe}});
    while (q.next()) texte.push_back(q.textOr("Fehlertext"));
    return texte;
}

// Sorted by group first, so Sortierung only orders messages within the same Fehlergruppe. A
// missing Sortierung is read as 0.
Pruefmeldungen LeseMeldungen(sql::Connection& db, long long schuelerId) {
    Pruefmeldungen rows;
    auto q = db.query(
        "select Fehlercode, Fehlertext, Fehlergruppe, Sortierung from ABP_SchuelerFehlermeldungen "
        "where Schueler_ID=:ID order by Fehlergruppe, Sortierung",
        {{"ID", schuelerId}});
    while (q.next()) {
        rows.push_back({q.textOr("Fehlercode"), q.textOr("Fehlertext"), q.textOr("Fehlergruppe"),
                        static_cast<std::int32_t>(q.integerOr("Sortierung", 0))});
    }
    return rows;
}

}  // namespace wevo
