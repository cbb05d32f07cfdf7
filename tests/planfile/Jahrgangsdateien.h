#pragma once
// The files of a year's students as the planning-file tests use them: a student's rows as text,
// the file a student gets from the collective file, and the order to send it back.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "planfile/Versand.h"
#include "sql/Connection.h"
#include "support/PlanningFiles.h"

namespace wevo::test {

// Every row of the student tables (of one student, or of all), as text: equal before and after
// means nothing changed.
inline std::string Abbild(sql::Connection& db,
                          std::optional<std::int64_t> schueler = std::nullopt) {
    std::string abbild;
    for (const std::string tabelle :
         {"ABP_Schueler", "ABP_SchuelerFaecher", "ABP_SchuelerFehlermeldungen"}) {
        const std::string spalte = tabelle == "ABP_Schueler" ? "ID" : "Schueler_ID";
        auto q = db.query(
            "select * from " + tabelle + " where :ID is null or " + spalte + "=:ID order by rowid",
            {{"ID", schueler}});
        while (q.next()) {
            for (int i = 0; i < q.columnCount(); ++i) abbild += asText(q.value(i)) + '|';
            abbild += '\n';
        }
    }
    return abbild;
}

// The file student `id` got, as the reduction makes it from the collective file: only that
// student, no messages, the school number of the file that went out.
inline sql::Connection Schuelerdatei(sql::Connection& sammel, std::int64_t id) {
    auto db = sql::Connection::inMemory();
    sammel.copyTo(db);
    const sql::ParamList p = {{"ID", id}};
    db.execute("update ABP_Schuldaten set Schulnr='WeVO0'");
    db.execute("delete from ABP_Schueler where ID<>:ID", p);
    db.execute("delete from ABP_SchuelerFaecher where Schueler_ID<>:ID", p);
    db.execute("delete from ABP_SchuelerFehlermeldungen");
    return db;
}

// Yasmin Ahmadi of EF a sends her file to her counselling teacher.
inline Versandauftrag YasminsAuftrag(const std::filesystem::path& datei) {
    Versandauftrag a;
    a.Datei = datei.string();
    a.Vorname = "Yasmin";
    a.Name = "Ahmadi";
    a.Klasse = "EF a";
    a.LehrerEMail = "berg@schule.example";
    return a;
}

}  // namespace wevo::test
