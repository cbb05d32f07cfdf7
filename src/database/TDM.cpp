/*
 * Opens a SQLite planning file, checks that it is one, brings an older version up to date and
 * makes sure it can be written. OeffneDatenbank runs the whole path: Connect opens and checks the
 * file, CheckDatabaseVersion accepts it, refuses it or hands it to aktualisiere, and
 * sichereSchreibzugriff tries a write. The steps share the connection conABP, the path pfad_ and
 * the option lines, of which ExclusiveLock decides how the file is locked. A refused version comes
 * back as a result with a message, while other failures leave OeffneDatenbank as OeffnenFehler.
 */
#include "database/TDM.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "database/Schema.h"
#include "database/Upgrade.h"

namespace wevo {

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

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Gives the lower-cased part before the first "=", so "ExclusiveLock=true" yields "exclusivelock".
// The other side of a comparison must be lowered too.
std::string optionName(std::string_view line) {
    return lower(line.substr(0, line.find('=')));
}

// True for an empty text as well. CheckDatabaseVersion relies on this: a file without a stored
// version goes to the upgrade instead of being refused.
bool nurZiffern(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// SQLite's words for the failures a user meets, in the user's words.
std::string ursacheAufDeutsch(const sql::Error& e) {
    // Searches for fragments of SQLite's English message. A text that matches none, such as the
    // German sentence from pruefePlanungsdatei, passes through unchanged.
    const std::string& c = e.cause();
    if (c.find("not a database") != std::string::npos) return "Die Datei ist keine Datenbank.";
    if (c.find("locked") != std::string::npos || c.find("busy") != std::string::npos)
        return "Die Datei wird von einem anderen Programm verwendet.";
    if (c.find("readonly") != std::string::npos) return "Die Datei ist schreibgeschützt.";
    if (c.find("unable to open") != std::string::npos)
        return "Im Ordner der Datei kann nicht geschrieben werden.";
    return c;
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
        // Cleared only once COMMIT has succeeded; if it throws, the destructor still attempts the
        // rollback.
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

OeffnenFehler::OeffnenFehler(const std::string& pfad, const std::string& ursache)
    : std::runtime_error("Fehler beim Öffnen der Datei \"" + pfad + "\": " + ursache),
      ursache_(ursache) {}

TDM::TDM(std::string datenbankKennwort) : kennwort_(std::move(datenbankKennwort)) {}

void TDM::SetzeDatenbank(const std::string& pfad) {
    pfad_ = pfad;
}

std::string TDM::ConnectString() const {
    return "Provider Name=Access;User ID=Administrator;Password=" + kennwort_ +
           ";Database=" + pfad_;
}

// Names are matched ignoring case, so setting "exclusivelock" after "ExclusiveLock" replaces that
// line instead of adding a second one.
void TDM::SetConnectionOption(std::string_view name, std::string_view value) {
    const std::string line = std::string(name) + "=" + std::string(value);
    for (auto& existing : optionen_) {
        if (optionName(existing) == lower(name)) {
            existing = line;
            return;
        }
    }
    optionen_.push_back(line);
}

std::string TDM::ConnectionOption(std::string_view name) const {
    for (const auto& line : optionen_) {
        // Cuts at the first "=", so a value that itself contains "=" comes back whole.
        if (optionName(line) == lower(name)) return line.substr(line.find('=') + 1);
    }
    return {};
}

bool TDM::exklusiv() const {
    return lower(ConnectionOption("ExclusiveLock")) == "true";
}

void TDM::Connect() {
    Disconnect();
    std::error_code ec;
    // Checked before opening so that a missing path or a folder gets its own message. The overload
    // with an error code returns false where the other would throw a filesystem error.
    if (!std::filesystem::is_regular_file(std::filesystem::path(pfad_), ec)) {
        throw sql::Error("Die Datei wurde nicht gefunden.");
    }
    try {
        conABP.emplace(pfad_, sql::OpenMode::ReadWrite);
    } catch (const sql::Error&) {
        throw sql::Error("Die Datei kann nicht gelesen werden.");
    }
    try {
        pruefePlanungsdatei();
        if (exklusiv()) sichereSchreibzugriff();
    } catch (const sql::Error& e) {
        // A file that fails the checks is closed again, so after Connect conABP is set only for a
        // file that passed them.
        conABP.reset();
        throw sql::Error(ursacheAufDeutsch(e));
    }
}

void TDM::Disconnect() {
    conABP.reset();
}

void TDM::pruefePlanungsdatei() {
    // SQLite does not read the file when it is opened. This first query makes it do so, and a file
    // that is no database fails here, before the search for tables.
    conABP->scalar("select count(*) from sqlite_master");
    for (auto tabelle : basisTabellen) {
        if (!conABP->tableExists(tabelle)) {
            throw sql::Error("Die Datei ist keine Beratungsdatei, ihr fehlt die Tabelle " +
                             std::string(tabelle) + ".");
        }
    }
}

// Makes sure the file can be written (a student's file is changed with every click) and, in
// exclusive mode, takes the lock that keeps every other program out until Disconnect. The
// trial write is rolled back and leaves the file as it was. Throws sql::Error.
void TDM::sichereSchreibzugriff() {
    auto& db = *conABP;
    // Asked first because SQLite may open a write-protected file read-only without an error. The
    // thrown text contains "readonly", which ursacheAufDeutsch looks for.
    if (sqlite3_db_readonly(db.handle().getHandle(), "main") == 1) {
        throw sql::Error("attempt to write a readonly database");
    }
    // Must come before BEGIN: in this mode SQLite keeps the lock when the transaction ends, so the
    // ROLLBACK below does not give it up.
    if (exklusiv()) db.execute("PRAGMA locking_mode=EXCLUSIVE");
    db.execute(exklusiv() ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
    try {
        // Starting a transaction only takes the lock. A real change is needed to bring out
        // failures of writing itself, such as a folder in which SQLite cannot create its journal.
        db.execute("CREATE TABLE wevo_schreibprobe (x)");
    } catch (...) {
        db.execute("ROLLBACK");
        throw;
    }
    db.execute("ROLLBACK");
}

// Has three outcomes: the stored text, an empty text when the table has no row, and nullopt when
// the query fails, as it does without the table.
std::optional<std::string> TDM::liesVersion() {
    try {
        auto q = conABP->query("select * from ABP_Version");
        if (!q.next()) return std::string();
        return q.textOr("Version");
    } catch (const sql::Error&) {
        return std::nullopt;
    }
}

VersionsPruefung TDM::CheckDatabaseVersion() {
    if (!conABP) throw sql::Error("Die Datenbank ist nicht verbunden.");
    const auto gelesen = liesVersion();
    const std::string version = gelesen.value_or("");
    if (!nurZiffern(version)) {
        return {false,
                fehler("Die Datei trägt die ungültige Datenbankversion \"" + version +
                       "\" und kann nicht geöffnet werden."),
                false};
    }
    // Versions are compared as text, character by character. An equal version passes silently, a
    // higher one passes with a warning, and a lower, empty or unreadable one falls through to the
    // upgrade.
    if (gelesen && version >= AktuelleDatenbankVersion) {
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
VersionsPruefung TDM::aktualisiere() {
    Disconnect();
    // The option stays set after the upgrade, so the Connect at the end opens the file exclusively
    // as well.
    SetConnectionOption("ExclusiveLock", "true");
    try {
        Connect();
    } catch (const sql::Error&) {
        // Whatever made Connect fail, the user is told that exclusive access was not possible. No
        // change has been made to the structure by then.
        return {false, fehler(std::string(TextKeinExklusivmodus)), false};
    }
    std::string fehlertext;
    {
        // The inner block ends the transaction before conABP is replaced by the last Connect,
        // since `tx` holds a reference to that connection.
        Gesamttransaktion tx(*conABP);
        try {
            conABP->execute("create table ABP_Version (Version VARCHAR(8))");
        } catch (const sql::Error&) {
            // the table exists
        }
        // Failure is reported as a text, not only by exception. With a non-empty text commit is
        // skipped, and the destructor undoes the new version table along with the rest.
        fehlertext = UpdateDatabaseStructure(*conABP, Dialekt);
        if (fehlertext.empty()) {
            wevo::EnsureLanguageSubjectGroups(*conABP);
            DeleteOrphanRows(*conABP);
            tx.commit();
        }
    }
    if (!fehlertext.empty()) {
        return {false, fehler(std::string(TextAktualisierungsfehler) + fehlertext), false};
    }
    Connect();
    return {true, std::nullopt, true};
}

void TDM::EnsureLanguageSubjectGroups() {
    if (!conABP) throw sql::Error("Die Datenbank ist nicht verbunden.");
    // The `wevo::` is needed: inside the class the plain name would find this method and not the
    // free function.
    wevo::EnsureLanguageSubjectGroups(*conABP);
}

void TDM::ClearBlankCourseTypes() {
    if (!conABP) throw sql::Error("Die Datenbank ist nicht verbunden.");
    wevo::ClearBlankCourseTypes(*conABP);
}

VersionsPruefung TDM::OeffneDatenbank(const std::string& pfad) {
    try {
        Disconnect();
        SetzeDatenbank(pfad);
        Connect();
        auto ergebnis = CheckDatabaseVersion();
        if (ergebnis.Verwendbar) {
            try {
                // Comes after the version check, so a refused file is not put through the trial
                // write here. Without the exclusive option this is the first time writing is
                // tried.
                sichereSchreibzugriff();
            } catch (const sql::Error& e) {
                throw sql::Error(ursacheAufDeutsch(e));
            }
            // Brings "no Abitur subject" to the single form NULL. Code that only asks whether
            // AbiturFach has a value would take a 0 for a chosen subject.
            conABP->execute("update ABP_SchuelerFaecher set AbiturFach=Null where AbiturFach=0");
        }
        return ergebnis;
    } catch (const sql::Error& e) {
        throw OeffnenFehler(pfad, e.cause());
    } catch (const std::exception& e) {
        throw OeffnenFehler(pfad, e.what());
    }
}

}  // namespace wevo
