#include "database/Einzelauszug.h"

namespace wevo {

namespace {

std::string Bezeichner(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

// Indexes a batch run adds to its working copy ("wevo_…") belong to no planning file.
bool IstArbeitsindex(const std::string& typ, const std::string& name) {
    return typ == "index" && name.starts_with("wevo_");
}

// Whether the rows of a table belong to single students: the student table and every table
// keyed by student.
bool IstSchuelertabelle(sql::Connection& db, const std::string& tabelle) {
    if (tabelle == "ABP_Schueler") return true;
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
    db.execute("PRAGMA journal_mode=MEMORY");
    db.execute("attach database :P as quelle", {{"P", quelle}});
    return db;
}

void LoeseQuelle(sql::Connection& db) {
    db.clearStatementCache();  // DETACH fails while a statement on it is not finalized
    db.execute("detach database quelle");
}

// The mode digit of a school number "WeVO" + digit; 0 without one.
int SprachfolgemodusVon(const Text& schulnr) {
    const auto nr = schulnr.value_or("");
    const char modus = nr.starts_with("WeVO") && nr.size() > 4 ? nr[4] : ' ';
    return modus >= '0' && modus <= '9' ? modus - '0' : 0;
}

void Reduziere(sql::Connection& db, const Einzeldateimarken& m) {
    sql::Transaction tx(db);
    db.execute("update ABP_Schuldaten set Schulnr=:S, AenderungenErlauben=:A",
               {{"S", "WeVO" + std::to_string(m.Sprachfolgemodus)}, {"A", m.AenderbareHalbjahre}});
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
    db.execute("delete from ABP_SchuelerFaecherSicherung");
    // older files lack the second copy table
    if (db.tableExists("ABP_SchuelerFaecherBasisSicherung")) {
        db.execute("delete from ABP_SchuelerFaecherBasisSicherung");
    }
    db.execute(
        "update ABP_SchuelerFaecher set Punkte_E1=null, Punkte_E2=null, Punkte_Q1=null, "
        "Punkte_Q2=null, Punkte_Q3=null, Punkte_Q4=null");
    tx.commit();
}

}  // namespace

std::optional<Schuelerangaben> LiesSchuelerangaben(sql::Connection& db, std::int64_t schuelerId) {
    auto q = db.query("select Name, Vorname, Klasse from ABP_Schueler where ID=:ID",
                      {{"ID", schuelerId}});
    if (!q.next()) return std::nullopt;
    Schuelerangaben s{q.textOr("Name"), q.textOr("Vorname"), q.textOr("Klasse"), {}};
    const auto halbjahr = db.scalar("select Beratungshalbjahr from ABP_Schuldaten");
    if (const auto* text = std::get_if<std::string>(&halbjahr)) s.Beratungshalbjahr = *text;
    return s;
}

Sammelinhalt LiesSammelinhalt(sql::Connection& db) {
    const auto schule = LiesSchuldaten(db);
    return {LiesSchueler(db), schule.Beratungshalbjahr.value_or(""),
            SprachfolgemodusVon(schule.Schulnr)};
}

std::vector<std::string> BaueOhneSchueler(sql::Connection& offen, const std::string& ziel) {
    auto neu = OeffneMitQuelle(ziel, sql::OpenMode::Create, offen.path());
    struct Objekt {
        std::string typ, name, sql;
    };
    std::vector<Objekt> objekte;
    {
        auto q = neu.query(
            "select type, name, sql from quelle.sqlite_master where sql is not null and name "
            "not like 'sqlite_%' order by type <> 'table', rowid");
        while (q.next()) objekte.push_back({q.textOr("type"), q.textOr("name"), q.textOr("sql")});
    }
    std::vector<std::string> schuelertabellen;
    sql::Transaction tx(neu);
    for (const auto& o : objekte) {
        if (IstArbeitsindex(o.typ, o.name)) continue;
        neu.execute(o.sql);
        if (o.typ != "table") continue;
        if (IstSchuelertabelle(neu, o.name)) {
            schuelertabellen.push_back(o.name);
        } else {
            neu.execute("insert into main." + Bezeichner(o.name) + " select * from quelle." +
                        Bezeichner(o.name));
        }
    }
    tx.commit();
    LoeseQuelle(neu);
    return schuelertabellen;
}

void FuelleMitSchueler(const std::string& ziel, const std::string& quelle,
                       const std::vector<std::string>& tabellen, const Einzeldateimarken& marken) {
    auto neu = OeffneMitQuelle(ziel, sql::OpenMode::ReadWrite, quelle);
    sql::Transaction tx(neu);
    for (const auto& tabelle : tabellen) {
        const auto schluessel = tabelle == "ABP_Schueler" ? "ID" : "Schueler_ID";
        neu.execute("insert into main." + Bezeichner(tabelle) + " select * from quelle." +
                        Bezeichner(tabelle) + " where " + schluessel + "=:ID",
                    {{"ID", marken.SchuelerID}});
    }
    tx.commit();
    LoeseQuelle(neu);
    Reduziere(neu, marken);
}

void ReduziereAufSchueler(const std::string& pfad, const Einzeldateimarken& marken) {
    sql::Connection db(pfad);
    Reduziere(db, marken);
}

}  // namespace wevo
