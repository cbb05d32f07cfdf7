/*
 * Reads and stores the subjects and the combination rules of a planning database. Two tables of
 * column names and member pointers drive the reading, the parameters and the SQL of a subject, so
 * these cannot drift apart. Saving a subject whose key fields changed also updates the plan and
 * rule rows that hold copies of them, within the same transaction. A rule is entered by subject
 * keys; storing it first resolves them to IDs and derives its PK from these.
 */
#include "database/Stammdaten.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "database/DBUtils.h"
#include "supplementary/SprachenfolgenPruefer.h"

namespace wevo {

namespace {

using TextSpalte = std::pair<const char*, Feldtext FachZeile::*>;
using ZahlSpalte = std::pair<const char*, Feldzahl FachZeile::*>;

// An entry added here is read by LiesFaecher, bound by fachParameter and written by schreibeFach
// without further changes. Its name must be a column of ABP_Faecher, as it goes into the SQL as it
// stands.
const std::vector<TextSpalte> fachTexte = {
    {"FachKrz", &FachZeile::FachKrz},
    {"Bezeichnung", &FachZeile::Bezeichnung},
    {"StatistikKrz", &FachZeile::StatistikKrz},
    {"IstSprache", &FachZeile::IstSprache},
    {"Unterichtssprache", &FachZeile::Unterichtssprache},
    {"LK_Moegl", &FachZeile::LK_Moegl},
    {"Abi_Moegl", &FachZeile::Abi_Moegl},
    {"E1", &FachZeile::E1},
    {"E2", &FachZeile::E2},
    {"Q1", &FachZeile::Q1},
    {"Q2", &FachZeile::Q2},
    {"Q3", &FachZeile::Q3},
    {"Q4", &FachZeile::Q4},
    {"AlsNeueFSInSII", &FachZeile::AlsNeueFSInSII},
    {"Leitfach", &FachZeile::Leitfach},
    {"Leitfach2", &FachZeile::Leitfach2},
    {"E1_S_M", &FachZeile::E1_S_M},
    {"E2_S_M", &FachZeile::E2_S_M},
    {"E_ExportKursart", &FachZeile::E_ExportKursart},
    {"NurMuendlich", &FachZeile::NurMuendlich},
};

const std::vector<ZahlSpalte> fachZahlen = {
    {"ID", &FachZeile::ID},           {"Sortierung", &FachZeile::Sortierung},
    {"E1_WStd", &FachZeile::E1_WStd}, {"E2_WStd", &FachZeile::E2_WStd},
    {"Q_WStd", &FachZeile::Q_WStd},
};

// A NULL field and one of mere white space both become the empty string. For " D " first is 1 and
// the last character found is also at 1, so one character is taken from there.
std::string ohneLeerraumAmRand(const Feldtext& t) {
    if (!t) return {};
    const auto first = t->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return t->substr(first, t->find_last_not_of(" \t\r\n") - first + 1);
}

sql::ParamList fachParameter(const FachZeile& z) {
    sql::ParamList p;
    for (const auto& [name, feld] : fachTexte) p.emplace_back(name, z.*feld);
    for (const auto& [name, feld] : fachZahlen) p.emplace_back(name, z.*feld);
    return p;
}

// Builds the column list, the placeholders and the assignments in one pass. For FachKrz and E1
// they read "FachKrz, E1", ":FachKrz, :E1" and "FachKrz=:FachKrz, E1=:E1". Without an old state
// the row is inserted, otherwise updated.
void schreibeFach(sql::Connection& db, const FachZeile& z, const std::optional<FachZeile>& alt) {
    std::string spalten, werte, zuweisungen;
    auto alle = [&](const char* name) {
        spalten += (spalten.empty() ? "" : ", ") + std::string(name);
        werte += (werte.empty() ? ":" : ", :") + std::string(name);
        zuweisungen += (zuweisungen.empty() ? "" : ", ") + std::string(name) + "=:" + name;
    };
    for (const auto& s : fachTexte) alle(s.first);
    for (const auto& s : fachZahlen) alle(s.first);
    auto p = fachParameter(z);
    if (!alt) {
        db.execute("insert into ABP_Faecher (" + spalten + ") values (" + werte + ")", p);
        return;
    }
    // ID is itself among the assigned columns, so the row is found by the ID of its old state
    // under a separate name. The insert has no such placeholder and returns before this is added.
    p.emplace_back("AltID", alt->ID);
    db.execute("update ABP_Faecher set " + zuweisungen + " where ID=:AltID", p);
}

// For statements on ABP_SchuelerFaecherSicherung, which may fail without stopping the save.
// Statements on the other tables call db.execute directly, and their errors do stop it.
void ignoriereFehler(sql::Connection& db, const std::string& statement,
                     const sql::ParamList& params) {
    try {
        sql::Transaction tx(db);
        db.execute(statement, params);
        tx.commit();
    } catch (const sql::Error&) {
        // a file without saved plan rows
    }
}

// Carries the subject's key, order, group and task field into the rows that copy them.
void uebertrageFachschluessel(sql::Connection& db, const FachZeile& z) {
    const sql::ParamList schluessel{{"K", z.FachKrz}, {"S", z.Sortierung}, {"ID", z.ID}};
    const sql::ParamList id{{"ID", z.ID}};
    const std::string setzeKrz = " set FachKrz=:K, Sortierung=:S where Fach_ID=:ID";
    // Access wrote this as one UPDATE over three tables; SQLite joins in UPDATE … FROM.
    auto gruppe = [](const std::string& t) {
        // The group is found through the statistics key now stored in ABP_Faecher, so the subject
        // has to be written first. If no group has that key, the plan row keeps its former
        // Aufgabenfeld and Fachgruppe.
        return "update " + t +
               " set Aufgabenfeld=FG.Aufgabenfeld, Fachgruppe=FG.FachgruppeKrz "
               "from ABP_Fachgruppen FG, ABP_Faecher F "
               "where FG.Fach=F.StatistikKrz and F.ID=" +
               t + ".Fach_ID and " + t + ".Fach_ID=:ID";
    };
    db.execute("update ABP_SchuelerFaecher" + setzeKrz, schluessel);
    ignoriereFehler(db, "update ABP_SchuelerFaecherSicherung" + setzeKrz, schluessel);
    db.execute(gruppe("ABP_SchuelerFaecher"), id);
    ignoriereFehler(db, gruppe("ABP_SchuelerFaecherSicherung"), id);
    // A subject can stand on either side of a rule, hence two updates. The rule's PK is built from
    // IDs and course kinds, so a new subject key does not alter it.
    db.execute("update ABP_NichtMoeglAbiFachKombi set Fach1_Krz=:K where Fach1_ID=:ID",
               {{"K", z.FachKrz}, {"ID", z.ID}});
    db.execute("update ABP_NichtMoeglAbiFachKombi set Fach2_Krz=:K where Fach2_ID=:ID",
               {{"K", z.FachKrz}, {"ID", z.ID}});
}

// Compares without regard to case and with the key's outer white space removed. A key that finds
// no integer ID, an empty one included, raises invalid_argument with a message for the user.
std::int64_t fachIdVon(sql::Connection& db, const Feldtext& krz) {
    const auto id = db.scalar("select ID from ABP_Faecher where upper(FachKrz)=upper(:K)",
                              {{"K", ohneLeerraumAmRand(krz)}});
    if (!std::holds_alternative<std::int64_t>(id)) {
        throw std::invalid_argument("Das Fach \"" + ohneLeerraumAmRand(krz) + "\" gibt es nicht.");
    }
    return std::get<std::int64_t>(id);
}

}  // namespace

// ID and Sortierung are not set here; SpeichereFach assigns the ID when the subject is first
// stored.
FachZeile NeuesFach() {
    FachZeile z;
    z.IstSprache = "N";
    z.Unterichtssprache = "D";
    z.AlsNeueFSInSII = "N";
    z.E1 = z.E2 = z.Q1 = z.Q2 = z.Q3 = z.Q4 = "J";
    z.Abi_Moegl = "J";
    z.LK_Moegl = "J";
    z.NurMuendlich = "N";
    return z;
}

std::vector<FachZeile> LiesFaecher(sql::Connection& db) {
    std::vector<FachZeile> faecher;
    auto q = db.query("select * from ABP_Faecher\r\norder by Sortierung");
    while (q.next()) {
        FachZeile z;
        for (const auto& [name, feld] : fachTexte) z.*feld = q.text(name);
        for (const auto& [name, feld] : fachZahlen) z.*feld = q.integer(name);
        faecher.push_back(std::move(z));
    }
    return faecher;
}

void MeldeSprachen(const std::vector<FachZeile>& faecher, SprachenfolgenPruefer& pruefer) {
    for (const auto& f : faecher) {
        if (f.IstSprache == "J") {
            pruefer.SpracheHinzufuegen(f.FachKrz.value_or(""), f.StatistikKrz.value_or(""));
        }
    }
}

std::vector<std::string> LiesStatistikKuerzel(sql::Connection& db) {
    std::vector<std::string> keys;
    // A subject whose StatistikKrz is NULL is left out as well, because NOT IN yields NULL for it
    // rather than true.
    auto q = db.query(
        "select distinct StatistikKrz from ABP_Faecher\r\n where StatistikKrz not in "
        "('PX','VX','LI','IV' ) order by StatistikKrz");
    while (q.next()) keys.push_back(q.textOr("StatistikKrz"));
    return keys;
}

// FachKrz and Sortierung are copied into plan rows, and StatistikKrz selects their group. A change
// to other fields, such as Bezeichnung, has no copies to update.
bool FachSchluesselGeaendert(const FachZeile& alt, const FachZeile& neu) {
    return alt.FachKrz != neu.FachKrz || alt.StatistikKrz != neu.StatistikKrz ||
           alt.Sortierung != neu.Sortierung;
}

// Returns whether copies in other rows were updated, so a new subject gives false. The caller's
// row is changed too: it receives the new ID and, if the teaching language is blank, "D".
bool SpeichereFach(sql::Connection& db, FachZeile& zeile, const std::optional<FachZeile>& alt) {
    if (ohneLeerraumAmRand(zeile.Unterichtssprache).empty()) zeile.Unterichtssprache = "D";
    sql::Transaction tx(db);
    if (!alt) zeile.ID = NextKey(db, "ABP_Faecher", "ID");
    const bool geaendert = alt && FachSchluesselGeaendert(*alt, zeile);
    schreibeFach(db, zeile, alt);
    // Has to follow schreibeFach, since the group update reads the statistics key from the stored
    // subject.
    if (geaendert) uebertrageFachschluessel(db, zeile);
    tx.commit();
    return geaendert;
}

RegelZeile NeueRegel(std::string_view typ) {
    RegelZeile r;
    r.Typ = std::string(typ);
    r.Phase = "E1Q4";
    return r;
}

std::vector<RegelZeile> LiesRegeln(sql::Connection& db, std::string_view typ) {
    std::vector<RegelZeile> regeln;
    // The rowid is carried along so that SpeichereRegel can find the row again even after its
    // subjects, and with them its PK, have changed.
    auto q = db.query(
        "select rowid as Zeile, * from ABP_NichtMoeglAbiFachKombi where Typ=:T order by "
        "Fach1_Krz",
        {{"T", typ}});
    while (q.next()) {
        RegelZeile r;
        r.Zeile = q.integerOr("Zeile", 0);
        r.Fach1_Krz = q.text("Fach1_Krz");
        r.Fach2_Krz = q.text("Fach2_Krz");
        r.Fach1_ID = q.integer("Fach1_ID");
        r.Fach2_ID = q.integer("Fach2_ID");
        r.Kursart1 = q.text("Kursart1");
        r.Kursart2 = q.text("Kursart2");
        r.Phase = q.text("Phase");
        r.PK = q.text("PK");
        r.Typ = q.text("Typ");
        regeln.push_back(std::move(r));
    }
    return regeln;
}

// Puts the smaller ID first, so that a pair gives the same key whichever way round it is entered.
// 12 "LK" with 5 "GK" and typ "+" becomes "5-GK-12-LK+"; the course kinds have to be swapped along
// with the IDs.
std::string RegelSchluessel(std::int64_t id1, std::string_view kursart1, std::int64_t id2,
                            std::string_view kursart2, std::string_view typ) {
    if (id2 < id1) {
        std::swap(id1, id2);
        std::swap(kursart1, kursart2);
    }
    return std::to_string(id1) + "-" + std::string(kursart1) + "-" + std::to_string(id2) + "-" +
           std::string(kursart2) + (typ == "+" ? "+" : "-");
}

// The steps build on each other: the key needs both IDs, and the course kinds must be cleared
// before it is formed. A rule for "E1Q4" with IDs 5 and 12 and typ "+" thus gets "5--12-+". An
// unknown subject throws before the key is touched.
void BereiteRegelVor(sql::Connection& db, RegelZeile& regel) {
    regel.Fach1_ID = fachIdVon(db, regel.Fach1_Krz);
    regel.Fach2_ID = fachIdVon(db, regel.Fach2_Krz);
    if (regel.Phase == "E1Q4") {
        regel.Kursart1.reset();
        regel.Kursart2.reset();
    }
    regel.PK = RegelSchluessel(*regel.Fach1_ID, regel.Kursart1.value_or(""), *regel.Fach2_ID,
                               regel.Kursart2.value_or(""), regel.Typ.value_or(""));
}

void SpeichereRegel(sql::Connection& db, RegelZeile& regel) {
    sql::Transaction tx(db);
    BereiteRegelVor(db, regel);
    const sql::ParamList p{{"F1", regel.Fach1_Krz}, {"F2", regel.Fach2_Krz}, {"I1", regel.Fach1_ID},
                           {"I2", regel.Fach2_ID},  {"K1", regel.Kursart1},  {"K2", regel.Kursart2},
                           {"P", regel.Phase},      {"PK", regel.PK},        {"T", regel.Typ},
                           {"R", regel.Zeile}};
    if (regel.Zeile == 0) {
        // Drops the last parameter, R, which the insert does not name. R therefore has to stay at
        // the end of the list above.
        sql::ParamList neu(p.begin(), p.end() - 1);
        db.execute(
            "insert into ABP_NichtMoeglAbiFachKombi (Fach1_Krz, Fach2_Krz, Fach1_ID, Fach2_ID, "
            "Kursart1, Kursart2, Phase, PK, Typ) values (:F1, :F2, :I1, :I2, :K1, :K2, :P, :PK, "
            ":T)",
            neu);
        // Keeps the new row's rowid in the rule, so that saving the same object again updates it
        // and does not insert it twice.
        regel.Zeile = std::get<std::int64_t>(db.scalar("select last_insert_rowid()"));
    } else {
        db.execute(
            "update ABP_NichtMoeglAbiFachKombi set Fach1_Krz=:F1, Fach2_Krz=:F2, Fach1_ID=:I1, "
            "Fach2_ID=:I2, Kursart1=:K1, Kursart2=:K2, Phase=:P, PK=:PK, Typ=:T where rowid=:R",
            p);
    }
    tx.commit();
}

// Creates the single row of school data with default values when the table is empty and returns
// true just then. The early return leaves the transaction without a commit, which loses nothing
// because nothing was written.
bool StelleSchuldatenSicher(sql::Connection& db) {
    sql::Transaction tx(db);
    if (std::get<std::int64_t>(db.scalar("select count(*) from ABP_Schuldaten")) > 0) return false;
    db.execute(
        "insert into ABP_Schuldaten (SchulformKrz, Beratungshalbjahr, Komprimieren, FS_NurMitSF) "
        "values (:S, :B, :K, :F)",
        {{"S", "GY"}, {"B", "EF.1"}, {"K", "N"}, {"F", "J"}});
    tx.commit();
    return true;
}

}  // namespace wevo
