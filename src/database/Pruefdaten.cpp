/*
 * Turns rows of the planning database into plain structures for the checks and writes matched
 * language sequences back into the plan. The readers for one student and for all students share
 * LiesFolgen, so both decode a sequence row alike. Matching lies between reading and carrying: the
 * caller hands the delivered rows to the language checker and passes its entries to
 * UebertrageSprachenfolge. The database form uses up the sequence rows it carries, the form in
 * memory changes just the plan rows given to it.
 */
#include "database/Pruefdaten.h"

#include "regulations/Halbjahr.h"
#include "regulations/Vokabular.h"
#include "supplementary/Textfelder.h"

namespace wevo {

namespace {

const std::string FolgenSpalten = "select * from ABP_SchuelerSprachenfolge";

std::string Spalte(const sql::Query& q, std::string_view name) {
    return OhneRandzeichen(q.textOr(name));
}

// The begin grade as the plan row stores it: the number as text, NULL for none.
Text Beginn(const SprachenfolgeEintrag& e) {
    // No leading zero is written: grade 5 becomes "5", so code that compares begin grades as text
    // has to pad them first.
    return e.JahrgangVon == 0 ? Text() : Text(std::to_string(e.JahrgangVon));
}

// The query is passed to the callback along with the decoded row, so that a caller can read
// further columns, such as Schueler_ID, before the next row is fetched.
template <class Ablage>
void LiesFolgen(sql::Query& q, Ablage ablegen) {
    // Asked once for the whole result. Without the column, the statistics key is derived from the
    // subject key, cut with length 2.
    const bool mitStatistikKrz = q.hasColumn("StatistikKrz");
    while (q.next()) {
        GelieferteFolge f;
        f.FachKrz = q.textOr("FachKrz");
        f.StatistikKrz =
            mitStatistikKrz ? q.textOr("StatistikKrz") : ergaenzung::Abgeschnitten(f.FachKrz, 2);
        f.JahrgangVon = q.integer("JahrgangVon");
        f.Reihenfolge = q.textOr("Reihenfolge");
        ablegen(q, std::move(f));
    }
}

}  // namespace

std::vector<Fachangebot> LiesFachangebot(sql::Connection& db) {
    std::vector<Fachangebot> angebot;
    auto q = db.query(
        "select FachKrz, StatistikKrz, IstSprache, E1, E2, Q1, Q2, Q3, Q4 from ABP_Faecher");
    while (q.next()) {
        Fachangebot fach{
            q.textOr("FachKrz"), q.textOr("StatistikKrz"), q.textOr("IstSprache") == "J", {}};
        // Schluessel(hj) serves as the column name, so the select list above has to name a column
        // for each half-year. Anything but "J" counts as not offered.
        for (Halbjahr hj : AlleHalbjahre) fach.Angeboten[hj] = q.textOr(Schluessel(hj)) == "J";
        angebot.push_back(std::move(fach));
    }
    return angebot;
}

std::vector<KombiZeile> LeseKombiZeilen(sql::Connection& db, Regelart art) {
    // Left joins keep a rule whose subject ID matches no subject; its language flag is then simply
    // false. The aliases keep the two IstSprache columns apart.
    auto q = db.query(
        "select K.*, F1.IstSprache as IstFS1, F2.IstSprache as IstFS2\n"
        "from ABP_NichtMoeglAbiFachKombi K\n"
        "left join ABP_Faecher F1 on F1.ID = K.Fach1_ID\n"
        "left join ABP_Faecher F2 on F2.ID = K.Fach2_ID\n"
        "where K.Typ = :Typ\n"
        "order by K.Fach1_Krz",
        {{"Typ", art == Regelart::Verboten ? KombiTypVerboten : KombiTypProfil}});
    std::vector<KombiZeile> zeilen;
    while (q.next()) {
        KombiZeile z;
        z.Fach1_Krz = Spalte(q, "Fach1_Krz");
        z.Fach2_Krz = Spalte(q, "Fach2_Krz");
        z.Kursart1 = Spalte(q, "Kursart1");
        z.Kursart2 = Spalte(q, "Kursart2");
        z.Phase = Spalte(q, "Phase");
        z.IstFS1 = Spalte(q, "IstFS1") == "J";
        z.IstFS2 = Spalte(q, "IstFS2") == "J";
        zeilen.push_back(std::move(z));
    }
    return zeilen;
}

std::vector<GelieferteFolge> LiesSprachenfolge(sql::Connection& db, std::int64_t schuelerId) {
    std::vector<GelieferteFolge> folgen;
    auto q = db.query(FolgenSpalten + " where Schueler_ID=:ID order by JahrgangVon, AbschnittVon",
                      {{"ID", schuelerId}});
    LiesFolgen(q, [&](const sql::Query&, GelieferteFolge f) { folgen.push_back(std::move(f)); });
    return folgen;
}

std::map<std::int64_t, std::vector<GelieferteFolge>> LiesAlleSprachenfolgen(sql::Connection& db) {
    std::map<std::int64_t, std::vector<GelieferteFolge>> folgen;
    auto q = db.query(FolgenSpalten + " order by Schueler_ID, JahrgangVon, AbschnittVon");
    LiesFolgen(q, [&](const sql::Query& zeile, GelieferteFolge f) {
        // A row without a student ID is dropped. A student without sequence rows gets no entry in
        // the map, so a lookup has to allow for that.
        if (const auto id = zeile.integer("Schueler_ID")) folgen[*id].push_back(std::move(f));
    });
    return folgen;
}

std::int64_t AnzahlPlanzeilen(sql::Connection& db, std::int64_t schuelerId) {
    const auto anzahl = db.scalar("select count(ID) from ABP_SchuelerFaecher where Schueler_ID=:ID",
                                  {{"ID", schuelerId}});
    return sql::asInteger(anzahl).value_or(0);
}

void UebertrageSprachenfolge(sql::Connection& db, std::int64_t schuelerId,
                             const std::vector<SprachenfolgeEintrag>& eintraege) {
    if (eintraege.empty()) return;
    sql::Transaction tx(db);
    for (const auto& e : eintraege) {
        // Two keys are at work: ZielFachKrz finds the plan row to fill, FachKrz the delivered row
        // to delete. An entry with JahrgangVon 0 sets FS_BeginnJg to NULL, even over an earlier
        // value.
        db.execute(
            "update ABP_SchuelerFaecher set FS_BeginnJg=:Beginn, Sprachenfolge=:Folge "
            "where Schueler_ID=:ID and FachKrz=:Fach",
            {{"Beginn", sql::toValue(Beginn(e))},
             {"Folge", e.Reihenfolge},
             {"ID", schuelerId},
             {"Fach", e.ZielFachKrz}});
        db.execute("delete from ABP_SchuelerSprachenfolge where Schueler_ID=:ID and FachKrz=:Fach",
                   {{"ID", schuelerId}, {"Fach", e.FachKrz}});
    }
    tx.commit();
}

void UebertrageSprachenfolge(std::vector<SchuelerFachZeile>& plan,
                             const std::vector<SprachenfolgeEintrag>& eintraege) {
    // Entries are applied in order, so if two share a target subject the later one stands. Each
    // plan row with that key is filled, as the SQL update does.
    for (const auto& e : eintraege) {
        for (auto& zeile : plan) {
            if (zeile.FachKrz != e.ZielFachKrz) continue;
            zeile.FS_BeginnJg = Beginn(e);
            zeile.Sprachenfolge = e.Reihenfolge;
        }
    }
}

}  // namespace wevo
