/*
 * Cuts a collective planning database down to the file of one student, in two ways. The first
 * builds a file: BaueOhneSchueler creates the schema with the rows not tied to students and
 * returns the list of student tables, FuelleMitSchueler takes that list to add one student's rows,
 * and Reduziere then strips what a student file must not hold. The second, Schuelerauszug, writes
 * nothing and reads the rows such a file would keep straight from the collective database. Both
 * depend on the same table and column lists, so a change to what is stripped has to reach
 * Reduziere and Schuelerauszug alike.
 */
#include "database/Einzelauszug.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "database/Arbeitstabellen.h"

namespace wevo {

namespace {

// A student file holds no saved plan copies (older files lack the second table).
constexpr std::array<std::string_view, 2> kSicherungstabellen = {
    "ABP_SchuelerFaecherSicherung", "ABP_SchuelerFaecherBasisSicherung"};
constexpr std::string_view kPlantabelle = "ABP_SchuelerFaecher";
// nor the points of its plan rows
constexpr std::array<std::string_view, 6> kPunktspalten = {"Punkte_E1", "Punkte_E2", "Punkte_Q1",
                                                           "Punkte_Q2", "Punkte_Q3", "Punkte_Q4"};

bool IstSicherungstabelle(std::string_view tabelle) {
    return std::find(kSicherungstabellen.begin(), kSicherungstabellen.end(), tabelle) !=
           kSicherungstabellen.end();
}

// The table is compared too, so a column of the same name in another table keeps its values.
bool IstPunktspalte(std::string_view tabelle, std::string_view spalte) {
    return tabelle == kPlantabelle &&
           std::find(kPunktspalten.begin(), kPunktspalten.end(), spalte) != kPunktspalten.end();
}

// The key that ties a row of a student table to its student.
std::string SchuelerschluesselDer(const std::string& tabelle) {
    // The student table is matched by its own ID, every other table by its reference to it.
    return tabelle == "ABP_Schueler" ? "ID" : "Schueler_ID";
}

// Indexes a batch run adds to its working copy ("wevo_…") belong to no planning file.
bool IstArbeitsindex(const std::string& typ, const std::string& name) {
    return typ == "index" && name.starts_with("wevo_");
}

// Whether the rows of a table belong to single students: the student table and every table
// keyed by student.
bool IstSchuelertabelle(sql::Connection& db, const std::string& tabelle) {
    if (tabelle == "ABP_Schueler") return true;
    // The second argument names the attached schema, so this works only on a connection made by
    // OeffneMitQuelle and not yet detached.
    auto spalten = db.query("select name from pragma_table_info(:T, 'quelle')", {{"T", tabelle}});
    while (spalten.next()) {
        if (spalten.textOr("name") == "Schueler_ID") return true;
    }
    return false;
}

sql::Connection OeffneMitQuelle(const std::string& ziel, sql::OpenMode art,
                                const std::string& quelle) {
    sql::Connection db(ziel, art);
    // the file is private until it is renamed into place, and then synced as a whole
    db.execute("PRAGMA synchronous=OFF");
    // The rollback journal lives in memory only, so a crash while writing can leave the file
    // unusable; that is tolerable just because nobody else uses it yet.
    db.execute("PRAGMA journal_mode=MEMORY");
    db.execute("attach database :P as quelle", {{"P", quelle}});
    return db;
}

// Call it after the commit: SQLite refuses to detach a database while a transaction is open.
void LoeseQuelle(sql::Connection& db) {
    db.clearStatementCache();  // DETACH fails while a statement on it is not finalized
    db.execute("detach database quelle");
}

// The mode digit of a school number "WeVO" + digit; 0 without one.
int SprachfolgemodusVon(const Text& schulnr) {
    // Only the fifth character counts: "WeVO3" gives 3, "WeVO12" gives 1, and "WeVO", "WeVOx" or a
    // missing number give 0.
    const auto nr = schulnr.value_or("");
    const char modus = nr.starts_with("WeVO") && nr.size() > 4 ? nr[4] : ' ';
    return modus >= '0' && modus <= '9' ? modus - '0' : 0;
}

// Expects the student's rows to be in the database already. An ID that matches no student empties
// the student tables instead of failing.
void Reduziere(sql::Connection& db, const Einzeldateimarken& m) {
    sql::Transaction tx(db);
    db.execute("update ABP_Schuldaten set Schulnr=:S, AenderungenErlauben=:A",
               {{"S", "WeVO" + std::to_string(m.Sprachfolgemodus)}, {"A", m.AenderbareHalbjahre}});
    // The mail account is cleared in both branches; only the counsellor address depends on whether
    // a new one was given.
    if (m.LehrerEMail) {
        db.execute(
            "update ABP_Schuldaten set SMTP_Server=NULL, SMTP_User=NULL, SMTP_Password=NULL, "
            "BeratungslehrerEMail=:E",
            {{"E", *m.LehrerEMail}});
    } else {
        db.execute(
            "update ABP_Schuldaten set SMTP_Server=NULL, SMTP_User=NULL, SMTP_Password=NULL");
    }
    db.execute("delete from ABP_Lehrer");
    const sql::ParamList id = {{"ID", m.SchuelerID}};
    db.execute("delete from ABP_SchuelerFaecher where Schueler_ID<>:ID", id);
    db.execute("delete from ABP_SchuelerSprachenfolge where Schueler_ID<>:ID", id);
    db.execute("delete from ABP_SchuelerFehlermeldungen where Schueler_ID<>:ID", id);
    db.execute("delete from ABP_Schueler where ID<>:ID", id);
    for (const auto tabelle : kSicherungstabellen) {
        // Deleting from a table that does not exist would be an SQL error and end the whole
        // reduction, hence the check.
        if (db.tableExists(std::string(tabelle)))
            db.execute("delete from " + SqlBezeichner(tabelle));
    }
    // Becomes "Punkte_E1=null, Punkte_E2=null" and so on, one assignment for each point column.
    std::string ohnePunkte;
    for (const auto spalte : kPunktspalten)
        ohnePunkte += (ohnePunkte.empty() ? "" : ", ") + std::string(spalte) + "=null";
    // No condition is needed, as the deletes above left only this student's plan rows.
    db.execute("update " + std::string(kPlantabelle) + " set " + ohnePunkte);
    tx.commit();
}

}  // namespace

std::optional<Schuelerangaben> LiesSchuelerangaben(sql::Connection& db, std::int64_t schuelerId) {
    auto q = db.query("select Name, Vorname, Klasse from ABP_Schueler where ID=:ID",
                      {{"ID", schuelerId}});
    if (!q.next()) return std::nullopt;
    Schuelerangaben s{q.textOr("Name"), q.textOr("Vorname"), q.textOr("Klasse"), {}};
    const auto halbjahr = db.scalar("select Beratungshalbjahr from ABP_Schuldaten");
    // A value that is not text, such as NULL, leaves the half-year empty.
    if (const auto* text = std::get_if<std::string>(&halbjahr)) s.Beratungshalbjahr = *text;
    return s;
}

Sammelinhalt LiesSammelinhalt(sql::Connection& db) {
    const auto schule = LiesSchuldaten(db);
    return {LiesSchueler(db), schule.Beratungshalbjahr.value_or(""),
            SprachfolgemodusVon(schule.Schulnr)};
}

std::vector<std::string> BaueOhneSchueler(sql::Connection& offen, const std::string& ziel) {
    // The source is attached by its path on a second connection, so changes not yet committed on
    // `offen` are not copied.
    auto neu = OeffneMitQuelle(ziel, sql::OpenMode::Create, offen.path());
    struct Objekt {
        std::string typ, name, sql;
    };
    std::vector<Objekt> objekte;
    {
        // The comparison yields 0 for tables and 1 for the rest, which puts tables first; rowid
        // keeps the order of creation within both groups. Automatic indexes have no SQL text and
        // come into being with their table.
        auto q = neu.query(
            "select type, name, sql from quelle.sqlite_master where sql is not null and name "
            "not like 'sqlite_%' order by type <> 'table', rowid");
        while (q.next()) objekte.push_back({q.textOr("type"), q.textOr("name"), q.textOr("sql")});
    }
    std::vector<std::string> schuelertabellen;
    sql::Transaction tx(neu);
    for (const auto& o : objekte) {
        if (IstArbeitsindex(o.typ, o.name)) continue;
        // Since triggers are created after all tables are filled, the copied rows cannot set them
        // off.
        neu.execute(o.sql);
        if (o.typ != "table") continue;
        if (IstSchuelertabelle(neu, o.name)) {
            schuelertabellen.push_back(o.name);
        } else {
            // "select *" fits because the target table was just created from the source table's
            // own statement, so the columns agree in order.
            neu.execute("insert into main." + SqlBezeichner(o.name) + " select * from quelle." +
                        SqlBezeichner(o.name));
        }
    }
    tx.commit();
    LoeseQuelle(neu);
    return schuelertabellen;
}

// Copying and reducing are committed separately, so `ziel` is a finished student file only once
// this returns without an error.
void FuelleMitSchueler(const std::string& ziel, const std::string& quelle,
                       const std::vector<std::string>& tabellen, const Einzeldateimarken& marken) {
    auto neu = OeffneMitQuelle(ziel, sql::OpenMode::ReadWrite, quelle);
    sql::Transaction tx(neu);
    for (const auto& tabelle : tabellen) {
        // The saved plan copies are copied here as well if they are among `tabellen`; Reduziere
        // deletes them afterwards.
        neu.execute("insert into main." + SqlBezeichner(tabelle) + " select * from quelle." +
                        SqlBezeichner(tabelle) + " where " + SchuelerschluesselDer(tabelle) +
                        "=:ID",
                    {{"ID", marken.SchuelerID}});
    }
    tx.commit();
    LoeseQuelle(neu);
    Reduziere(neu, marken);
}

// Keeps a reference to `db`, which must outlive the object. The column lists are fixed here, so a
// later schema change is not noticed.
Schuelerauszug::Schuelerauszug(sql::Connection& db, const std::vector<std::string>& tabellen)
    : db_(db) {
    for (const auto& tabelle : tabellen) {
        if (IstSicherungstabelle(tabelle)) continue;
        std::string spalten;
        for (const auto& spalte : SpaltenDer(db, tabelle)) {
            spalten += spalten.empty() ? "" : ", ";
            // A point column is replaced by a literal null rather than dropped, so the values stay
            // in the table's column order: ID, Punkte_E1 is read as ID, null.
            spalten += IstPunktspalte(tabelle, spalte.name) ? "null" : SqlBezeichner(spalte.name);
        }
        abfrage_[tabelle] = "select " + spalten + " from " + SqlBezeichner(tabelle) + " where " +
                            SchuelerschluesselDer(tabelle) + "=:ID";
    }
}

void Schuelerauszug::JedeZeile(
    const std::string& tabelle, std::int64_t schuelerId,
    const std::function<void(std::span<const Tabellenwert>)>& zeile) const {
    const auto abfrage = abfrage_.find(tabelle);
    // Saved plan copies have no statement, so they end here without a call of `zeile`; a table
    // name not given to the constructor does the same.
    if (abfrage == abfrage_.end()) return;
    JedeErgebniszeile(db_, abfrage->second, {{"ID", schuelerId}}, zeile);
}

// Works in place on a file that already holds the student, through a connection without the
// relaxed settings of OeffneMitQuelle.
void ReduziereAufSchueler(const std::string& pfad, const Einzeldateimarken& marken) {
    sql::Connection db(pfad);
    Reduziere(db, marken);
}

}  // namespace wevo
