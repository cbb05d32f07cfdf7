#include "database/Planungsdatenbank.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "database/Aktualisierung.h"
#include "database/Schema.h"
#include "util/FileRoutines.h"
#include "util/TextAndNumbers.h"

namespace wevo {

namespace {

// Name, table and column of each index of the working database.
struct Arbeitsindex {
    const char* name;
    const char* tabelle;
    const char* spalte;
};
constexpr Arbeitsindex Arbeitsindizes[] = {
    {"wevo_plan_schueler", "ABP_SchuelerFaecher", "Schueler_ID"},
    {"wevo_plan_id", "ABP_SchuelerFaecher", "ID"},
    {"wevo_meldungen_schueler", "ABP_SchuelerFehlermeldungen", "Schueler_ID"},
    {"wevo_schueler_id", "ABP_Schueler", "ID"},
    {"wevo_faecher_id", "ABP_Faecher", "ID"},
};

}  // namespace

void LegeArbeitsindizesAn(sql::Connection& db) {
    for (const auto& i : Arbeitsindizes) {
        db.execute(std::string("create index if not exists ") + i.name + " on " + i.tabelle + " (" +
                   i.spalte + ")");
    }
}

void EntferneArbeitsindizes(sql::Connection& db) {
    for (const auto& i : Arbeitsindizes) db.execute(std::string("drop index if exists ") + i.name);
}

void SchreibeOhneSync(sql::Connection& db) {
    db.execute("PRAGMA synchronous=OFF");
}

void SchliesseAbgebrochenesAb(const std::string& pfad) {
    sql::Connection db(pfad);
    db.scalar("select count(*) from sqlite_master");
}

void IndiziereNachSchueler(sql::Connection& db) {
    for (const char* tabelle :
         {"ABP_SchuelerFaecher", "ABP_SchuelerSprachenfolge", "ABP_SchuelerFehlermeldungen"}) {
        if (!db.tableExists(tabelle)) continue;
        db.execute("create index if not exists wevo_split_" + std::string(tabelle) + " on " +
                   tabelle + " (Schueler_ID)");
    }
    db.execute("create index if not exists wevo_split_schueler on ABP_Schueler (ID)");
}

namespace {

// The tables a planning file holds before any upgrade; a file without one of them is not a
// planning file.
constexpr std::array<std::string_view, 10> basisTabellen{"ABP_Schuldaten",
                                                         "ABP_Lehrer",
                                                         "ABP_Fachgruppen",
                                                         "ABP_Faecher",
                                                         "ABP_Kursarten",
                                                         "ABP_NichtMoeglAbiFachKombi",
                                                         "ABP_Schueler",
                                                         "ABP_SchuelerFaecher",
                                                         "ABP_SchuelerSprachenfolge",
                                                         "ABP_SchuelerFehlermeldungen"};

}  // namespace

std::span<const std::string_view> Basistabellen() {
    return basisTabellen;
}

namespace {

std::string optionsname(std::string_view line) {
    return LowerCaseAscii(line.substr(0, line.find('=')));
}

bool nurZiffern(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// A failure whose cause is already written in the user's words.
class DeutscheUrsache : public sql::Error {
  public:
    using sql::Error::Error;
};

// Every column the program reads from the tables of a planning file, as the schema has them.
const std::vector<std::pair<std::string, std::string>>& planungsSpalten() {
    static const auto spalten = [] {
        auto schema = sql::Connection::inMemory();
        ErzeugeSchema(schema);
        std::vector<std::pair<std::string, std::string>> s;
        for (auto tabelle : basisTabellen) {
            for (auto& spalte : schema.columnNames(tabelle)) s.emplace_back(tabelle, spalte);
        }
        return s;
    }();
    return spalten;
}

// The first column of the schema the file lacks, as "table.column"; none when it has all.
std::optional<std::string> fehlendeSpalte(sql::Connection& db) {
    std::string tabelle;
    std::vector<std::string> vorhanden;
    for (const auto& [t, spalte] : planungsSpalten()) {
        if (t != tabelle) {
            tabelle = t;
            vorhanden = db.columnNames(t);
            for (auto& v : vorhanden) v = LowerCaseAscii(v);
        }
        if (std::find(vorhanden.begin(), vorhanden.end(), LowerCaseAscii(spalte)) ==
            vorhanden.end())
            return tabelle + "." + spalte;
    }
    return std::nullopt;
}

std::string beschaedigt(const std::string& grund) {
    return "Die Datei ist beschädigt oder keine vollständige Beratungsdatei (" + grund + ").";
}

// Refuses a file that lacks a column of the schema (after the upgrade had its chance).
void pruefeSpalten(sql::Connection& db) {
    if (const auto spalte = fehlendeSpalte(db)) {
        throw DeutscheUrsache(beschaedigt("ihr fehlt die Spalte " + *spalte));
    }
}

// Refuses a file with a student or a subject whose key is no whole number: nothing of it could
// be found again (each opening would add the subject's plan rows anew), and a student key 0
// means "no student" to the program.
void pruefeSchluessel(sql::Connection& db) {
    const auto anzahl = [&](const std::string& befehl) {
        return std::get<std::int64_t>(db.scalar(befehl));
    };
    if (anzahl("select count(*) from ABP_Schueler where typeof(ID) <> 'integer' or ID = 0") > 0) {
        throw DeutscheUrsache(beschaedigt("ein Schüler hat keine gültige ID"));
    }
    if (anzahl("select count(*) from ABP_Faecher where typeof(ID) <> 'integer'") > 0) {
        throw DeutscheUrsache(beschaedigt("ein Fach hat keine gültige ID"));
    }
}

// Refuses a file SQLite finds damaged before anything reads or writes it.
void pruefeUnversehrt(sql::Connection& db) {
    auto q = db.query("pragma quick_check(1)");
    std::string befund = q.next() ? q.textOr("quick_check") : std::string("ok");
    if (befund == "ok") return;
    std::replace(befund.begin(), befund.end(), '\n', ' ');  // the message stays one line
    throw DeutscheUrsache(beschaedigt(befund));
}

// The upgrade's one transaction. A real ROLLBACK, not a rolled-back savepoint: releasing a
// savepoint commits and writes the file's header anew, even when nothing is left to commit.
class Gesamttransaktion {
  public:
    explicit Gesamttransaktion(sql::Connection& db) : db_(db) { db_.execute("BEGIN EXCLUSIVE"); }
    Gesamttransaktion(const Gesamttransaktion&) = delete;
    Gesamttransaktion& operator=(const Gesamttransaktion&) = delete;
    ~Gesamttransaktion() {
        if (!offen_) return;
        try {
            db_.execute("ROLLBACK");
        } catch (const sql::Error&) {
            // SQLite rolled back already
        }
    }
    void commit() {
        db_.execute("COMMIT");
        offen_ = false;
    }

  private:
    sql::Connection& db_;
    bool offen_ = true;
};

DatenbankMeldung fehler(std::string text) {
    return {DatenbankMeldung::Art::Fehler, std::move(text)};
}

}  // namespace

std::string Schreibschutz(const std::string& pfad) {
    std::error_code ec;
    const auto datei = std::filesystem::absolute(pfad, ec);
    if (std::filesystem::exists(datei, ec) && !IsWritable(datei.string()))
        return "Die Datei ist schreibgeschützt.";
    if (!IsWritable(datei.parent_path().string()))
        return "Im Ordner der Datei kann nicht geschrieben werden.";
    return {};
}

std::string UrsacheAufDeutsch(const sql::Error& e, const std::string& pfad) {
    if (dynamic_cast<const DeutscheUrsache*>(&e)) return e.cause();
    const std::string& c = e.cause();
    const auto nennt = [&c](std::string_view s) { return c.find(s) != std::string::npos; };
    if (nennt("not a database")) return "Die Datei ist keine Datenbank.";
    if (nennt("locked") || nennt("busy"))
        return "Die Datei wird von einem anderen Programm verwendet.";
    // SQLite gives one text for a write-protected file and for a folder that refuses the
    // journal beside it; the file system tells them apart.
    const bool schreibenAbgelehnt = nennt("readonly") || nennt("unable to open");
    if (schreibenAbgelehnt) {
        if (auto schutz = Schreibschutz(pfad); !schutz.empty()) return schutz;
    }
    if (nennt("disk is full")) return std::string(DiskFullText);
    if (schreibenAbgelehnt || nennt("disk I/O"))
        return "Die Datei kann nicht gelesen oder geschrieben werden (" + c + ").";
    return beschaedigt(c);
}

std::optional<std::string> DatenbankUrsache(const std::exception& e, const std::string& pfad) {
    if (const auto* fehler = dynamic_cast<const sql::Error*>(&e))
        return UrsacheAufDeutsch(*fehler, pfad);
    return std::nullopt;
}

OeffnenFehler::OeffnenFehler(const std::string& pfad, const std::string& ursache)
    : std::runtime_error("Fehler beim Öffnen der Datei \"" + pfad + "\": " + ursache),
      ursache_(ursache) {}

Planungsdatenbank::Planungsdatenbank(std::string datenbankKennwort)
    : kennwort_(std::move(datenbankKennwort)) {}

void Planungsdatenbank::SetzeDatenbank(const std::string& pfad) {
    pfad_ = pfad;
}

void Planungsdatenbank::SetzeVerbindungsoption(std::string_view name, std::string_view value) {
    const std::string line = std::string(name) + "=" + std::string(value);
    for (auto& vorhandene : optionen_) {
        if (optionsname(vorhandene) == LowerCaseAscii(name)) {
            vorhandene = line;
            return;
        }
    }
    optionen_.push_back(line);
}

std::string Planungsdatenbank::Verbindungsoption(std::string_view name) const {
    for (const auto& line : optionen_) {
        if (optionsname(line) == LowerCaseAscii(name)) return line.substr(line.find('=') + 1);
    }
    return {};
}

bool Planungsdatenbank::exklusiv() const {
    return LowerCaseAscii(Verbindungsoption("ExclusiveLock")) == "true";
}

void Planungsdatenbank::Verbinde() {
    Trenne();
    std::error_code ec;
    const std::filesystem::path datei(pfad_);
    if (std::filesystem::is_directory(datei, ec)) {
        throw DeutscheUrsache("Das ist ein Ordner, keine Datei.");
    }
    if (!std::filesystem::is_regular_file(datei, ec)) {
        throw DeutscheUrsache("Die Datei wurde nicht gefunden.");
    }
    if (std::filesystem::file_size(datei, ec) == 0 && !ec) {
        throw DeutscheUrsache("Die Datei ist leer.");
    }
    try {
        Verbindung.emplace(pfad_, sql::OpenMode::ReadWrite);
    } catch (const sql::Error&) {
        throw DeutscheUrsache("Die Datei kann nicht gelesen werden.");
    }
    try {
        // a working copy that is thrown away or replaced as a whole needs no sync of each step
        if (LowerCaseAscii(Verbindungsoption("Synchronous")) == "off")
            SchreibeOhneSync(*Verbindung);
        if (LowerCaseAscii(Verbindungsoption("QuickCheck")) != "off") pruefeUnversehrt(*Verbindung);
        pruefePlanungsdatei();
        if (exklusiv()) sichereSchreibzugriff();
    } catch (const sql::Error& e) {
        Verbindung.reset();
        throw DeutscheUrsache(UrsacheAufDeutsch(e, pfad_));
    }
}

void Planungsdatenbank::Trenne() {
    Verbindung.reset();
}

void Planungsdatenbank::pruefePlanungsdatei() {
    Verbindung->scalar("select count(*) from sqlite_master");
    for (auto tabelle : basisTabellen) {
        if (!Verbindung->tableExists(tabelle)) {
            throw DeutscheUrsache("Die Datei ist keine Beratungsdatei, ihr fehlt die Tabelle " +
                                  std::string(tabelle) + ".");
        }
    }
}

// Makes sure the file can be written (a student's file is changed with every click) and, in
// exclusive mode, takes the lock that keeps every other program out until Trenne. The
// trial write is rolled back and leaves the file as it was. Throws sql::Error.
void Planungsdatenbank::sichereSchreibzugriff() {
    auto& db = *Verbindung;
    if (sqlite3_db_readonly(db.handle().getHandle(), "main") == 1) {
        throw sql::Error("attempt to write a readonly database");
    }
    if (exklusiv()) db.execute("PRAGMA locking_mode=EXCLUSIVE");
    db.execute(exklusiv() ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
    try {
        db.execute("CREATE TABLE wevo_schreibprobe (x)");
    } catch (...) {
        db.execute("ROLLBACK");
        throw;
    }
    db.execute("ROLLBACK");
}

std::optional<std::string> Planungsdatenbank::liesVersion() {
    try {
        auto q = Verbindung->query("select * from ABP_Version");
        if (!q.next()) return std::string();
        return q.textOr("Version");
    } catch (const sql::Error&) {
        return std::nullopt;
    }
}

VersionsPruefung Planungsdatenbank::PruefeDatenbankversion() {
    if (!Verbindung) throw sql::Error("Die Datenbank ist nicht verbunden.");
    const auto gelesen = liesVersion();
    const std::string version = gelesen.value_or("");
    if (!nurZiffern(version)) {
        return {false,
                fehler("Die Datei trägt die ungültige Datenbankversion \"" + version +
                       "\" und kann nicht geöffnet werden."),
                false};
    }
    // A current file that lacks a column the upgrade adds is upgraded like an older one.
    const bool vollstaendig = !fehlendeSpalte(*Verbindung);
    if (gelesen && version > AktuelleDatenbankVersion) pruefeSpalten(*Verbindung);
    if (gelesen && version >= AktuelleDatenbankVersion && vollstaendig) {
        VersionsPruefung ergebnis{true, std::nullopt, false};
        if (version > AktuelleDatenbankVersion) {
            ergebnis.Meldung =
                DatenbankMeldung{DatenbankMeldung::Art::Warnung, std::string(TextNeuereVersion)};
        }
        return ergebnis;
    }
    return aktualisiere();
}

// The upgrade of an older file, exclusively and in one transaction: it either completes, with
// the subject groups completed and the orphan rows deleted, or leaves the file as it was.
VersionsPruefung Planungsdatenbank::aktualisiere() {
    Trenne();
    SetzeVerbindungsoption("ExclusiveLock", "true");
    try {
        Verbinde();
    } catch (const sql::Error&) {
        return {false, fehler(std::string(TextKeinExklusivmodus)), false};
    }
    std::string fehlertext;
    {
        Gesamttransaktion tx(*Verbindung);
        try {
            Verbindung->execute("create table ABP_Version (Version VARCHAR(8))");
        } catch (const sql::Error&) {
            // the table exists
        }
        fehlertext = AktualisiereDatenbankstruktur(*Verbindung, Dialekt);
        if (fehlertext.empty()) {
            pruefeSpalten(*Verbindung);  // a column no upgrade adds: rolled back and refused
            wevo::ErgaenzeSprachfachgruppen(*Verbindung);
            LoescheVerwaistePlanzeilen(*Verbindung);
            tx.commit();
        }
    }
    if (!fehlertext.empty()) {
        return {false, fehler(std::string(TextAktualisierungsfehler) + fehlertext), false};
    }
    Verbinde();
    return {true, std::nullopt, true};
}

void Planungsdatenbank::ErgaenzeSprachfachgruppen() {
    if (!Verbindung) throw sql::Error("Die Datenbank ist nicht verbunden.");
    wevo::ErgaenzeSprachfachgruppen(*Verbindung);
}

void Planungsdatenbank::LeereBlankeKursarten() {
    if (!Verbindung) throw sql::Error("Die Datenbank ist nicht verbunden.");
    wevo::LeereBlankeKursarten(*Verbindung);
}

VersionsPruefung Planungsdatenbank::OeffneDatenbank(const std::string& pfad, Zweck zweck) {
    try {
        Trenne();
        SetzeDatenbank(pfad);
        Verbinde();
        pruefeSchluessel(*Verbindung);
        auto ergebnis = PruefeDatenbankversion();
        if (ergebnis.Verwendbar && zweck == Zweck::Bearbeiten) {
            try {
                sichereSchreibzugriff();
            } catch (const sql::Error& e) {
                throw DeutscheUrsache(UrsacheAufDeutsch(e, pfad));
            }
            Verbindung->execute(
                "update ABP_SchuelerFaecher set AbiturFach=Null where AbiturFach=0");
        }
        return ergebnis;
    } catch (const sql::Error& e) {
        Trenne();
        throw OeffnenFehler(pfad, UrsacheAufDeutsch(e, pfad));
    } catch (const std::exception& e) {
        Trenne();
        throw OeffnenFehler(pfad, e.what());
    }
}

}  // namespace wevo
