/*
 * Supports taking returned files into a collective file with a lookup of subjects, one combined
 * write per student and temporary indexes. An index object should live as long as rows are being
 * looked up, since its destructor drops the indexes again.
 */
#include "database/Ruecklaufdaten.h"

#include <array>
#include <string_view>

#include "database/Planzeilen.h"

namespace wevo {

namespace {

// The keys the taking-back looks rows up by; the collective file's own schema has no index on
// them.
constexpr std::array<const char*, 3> kIndexe = {
    "wevo_ruecklauf_schueler on ABP_Schueler (ID)",
    "wevo_ruecklauf_plan on ABP_SchuelerFaecher (Schueler_ID)",
    "wevo_ruecklauf_planzeile on ABP_SchuelerFaecher (ID)"};

}  // namespace

// emplace keeps the first ID when two keys are equal after trimming; a subject without an ID is
// entered with 0.
std::map<std::string, std::int64_t> FachIdsNachKuerzel(sql::Connection& db) {
    std::map<std::string, std::int64_t> faecher;
    auto q = db.query("select ID, FachKrz from ABP_Faecher");
    while (q.next()) faecher.emplace(Getrimmt(q.text("FachKrz")), q.integerOr("ID", 0));
    return faecher;
}

void SpeichereUebernahme(sql::Connection& db, std::int64_t schuelerId,
                         std::span<const SchuelerFachZeile> geaendert,
                         std::span<const SchuelerFachZeile> neu, const SchuelerZeile& schueler) {
    sql::Transaction tx(db);
    for (const auto& zeile : geaendert) SchreibePlanZeile(db, zeile, zeile.Id());
    // Copied by value: the new ID is set on the copy, and the caller's rows keep theirs. Each ID
    // is drawn after the previous insert, so two new rows do not get the same one.
    for (auto zeile : neu) {
        zeile.ID = NaechsteId(db, "ABP_SchuelerFaecher");
        FuegePlanZeileEin(db, zeile);
    }
    SchreibeSchuelerZeile(db, schueler, schuelerId);
    tx.commit();
}

Ruecklaufindexe::Ruecklaufindexe(sql::Connection& db) : db_(db) {
    for (const auto& index : kIndexe)
        db_.execute("create index if not exists " + std::string(index));
}

Ruecklaufindexe::~Ruecklaufindexe() {
    try {
        for (const auto& index : kIndexe) {
            // The index name is the text before the first space: "wevo_ruecklauf_plan on ..."
            // yields "wevo_ruecklauf_plan". Entries of kIndexe must keep that form.
            const std::string_view ganz(index);
            db_.execute("drop index if exists " + std::string(ganz.substr(0, ganz.find(' '))));
        }
    } catch (const sql::Error&) {
        // an index left in a working copy costs nothing but room
    }
}

}  // namespace wevo
