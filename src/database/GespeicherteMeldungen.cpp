/*
 * Stores, compares and reads back the messages of a student's check run, one table row per
 * message. ErsetzeMeldungen is the way in for a whole run: it compares the new list with the
 * stored rows and only on a difference deletes and rewrites them through LoescheMeldungen and
 * SpeichereMeldung. The two readers sort for display and take no part in that comparison.
 */
#include "database/GespeicherteMeldungen.h"

#include <optional>

namespace wevo {

void LoescheMeldungen(sql::Connection& db, long long schuelerId) {
    db.execute("delete from ABP_SchuelerFehlermeldungen where Schueler_ID=:ID",
               {{"ID", schuelerId}});
}

// Only adds a row and does not look for earlier ones; to replace messages, LoescheMeldungen has to
// run first.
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

namespace {

// The student's stored rows in the order they were written; none when a row holds an empty
// field, which a check run never writes.
std::optional<Pruefmeldungen> gespeicherteInSchreibfolge(sql::Connection& db,
                                                         long long schuelerId) {
    Pruefmeldungen rows;
    // Sorted by rowid because the caller compares element by element: the order of LeseMeldungen
    // could differ from the report order even when the rows are the same.
    auto q = db.query(
        "select Fehlercode, Fehlertext, Fehlergruppe, Sortierung from ABP_SchuelerFehlermeldungen "
        "where Schueler_ID=:ID order by rowid",
        {{"ID", schuelerId}});
    while (q.next()) {
        for (const char* spalte : {"Fehlercode", "Fehlertext", "Fehlergruppe", "Sortierung"}) {
            // Read with a fallback, a NULL sort key would pass for a real 0. Returning nothing
            // makes the comparison fail, so the rows are written afresh.
            if (q.isNull(spalte)) return std::nullopt;
        }
        rows.push_back({q.textOr("Fehlercode"), q.textOr("Fehlertext"), q.textOr("Fehlergruppe"),
                        static_cast<std::int32_t>(q.integerOr("Sortierung", 0))});
    }
    return rows;
}

}  // namespace

// An empty list is valid: it removes stored messages, or writes nothing if there are none.
void ErsetzeMeldungen(sql::Connection& db, long long schuelerId, const Pruefmeldungen& meldungen) {
    // A check run that finds what the last one found leaves the file as it is: deleting and
    // writing the same rows again would only cost page writes.
    if (gespeicherteInSchreibfolge(db, schuelerId) == meldungen) return;
    // Delete and inserts share one transaction, so the student is not left with half a list.
    sql::Transaction t(db);
    LoescheMeldungen(db, schuelerId);
    // The order of insertion matters, as the next run's comparison reads the rows back in it.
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

// Unlike the comparison above, this accepts rows with NULL fields; a missing sort key is returned
// as 0.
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
