#include "planfile/Einzeldatei.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "database/Planungsdatenbank.h"
#include "planfile/Planungsdatei.h"
#include "settings/Settings.h"
#include "util/AnsiText.h"
#include "util/FileRoutines.h"
#include "util/WriterLock.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {

// The length of the UTF-8 sequence a lead byte starts (1 for a stray continuation byte).
std::size_t ZeichenLaenge(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool IstAnsiZeichen(const std::string& zeichen) {
    return AlsAnsiText(zeichen).find('?') == std::string::npos;
}

// Keeps the characters the Western Windows code page holds. A name in another script is
// written in Latin letters first ("Иванов" → "Ivanov"), a Latin letter the code page lacks
// without its diacritic ("Ł" → "L"); what still does not fit becomes "_". The text holds no "?"
// of its own any more, so a "?" from the conversion marks a missing character.
std::string NurAnsiZeichen(const std::string& text) {
    const std::string latein = IstAnsiZeichen(text) ? text : InLateinischerSchrift(text);
    std::string out;
    for (std::size_t i = 0; i < latein.size();) {
        const auto n =
            std::min(ZeichenLaenge(static_cast<unsigned char>(latein[i])), latein.size() - i);
        const std::string zeichen = latein.substr(i, n);
        if (IstAnsiZeichen(zeichen)) {
            out += zeichen;
        } else {
            const auto ohne = OhneDiakritika(zeichen);
            out += !ohne.empty() && IstAnsiZeichen(ohne) ? ohne : std::string("_");
        }
        i += n;
    }
    return out;
}

// Control characters (a line break, an escape sequence, a NUL) never stand in a file name.
std::string OhneSteuerzeichen(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto n =
            std::min(ZeichenLaenge(static_cast<unsigned char>(text[i])), text.size() - i);
        const auto zeichen = text.substr(i, n);
        out += HatSteuerzeichen(zeichen) ? std::string("_") : zeichen;
        i += n;
    }
    return out;
}

// At most `hoechstens` bytes, cut before a character, never inside one.
std::string AufZeichengrenzeGekuerzt(const std::string& text, std::size_t hoechstens) {
    if (text.size() <= hoechstens) return text;
    std::size_t ende = hoechstens;
    while (ende > 0 && (static_cast<unsigned char>(text[ende]) & 0xC0) == 0x80) --ende;
    return text.substr(0, ende);
}

// The cause of a failure as the user reads it: SQLite's and the file system's own texts are
// English.
std::string DeutscheUrsacheVon(const std::exception& e, const std::string& datei) {
    if (const auto* sqlFehler = dynamic_cast<const sql::Error*>(&e))
        return UrsacheAufDeutsch(*sqlFehler, datei);
    if (const auto* dateiFehler = dynamic_cast<const fs::filesystem_error*>(&e))
        return UrsacheImDateisystem(dateiFehler->code());
    return e.what();
}

struct Schuelerangaben {
    std::string Name, Vorname, Klasse, Beratungshalbjahr;
};

Schuelerangaben LiesSchuelerangaben(sql::Connection& db, std::int64_t id) {
    auto q = db.query("select Name, Vorname, Klasse from ABP_Schueler where ID=:ID", {{"ID", id}});
    if (!q.next()) {
        throw EinzeldateiFehler("Die Datei enthält keinen Schüler mit der ID " +
                                std::to_string(id) + ".");
    }
    Schuelerangaben s{q.textOr("Name"), q.textOr("Vorname"), q.textOr("Klasse"), {}};
    const auto halbjahr = db.scalar("select Beratungshalbjahr from ABP_Schuldaten");
    if (const auto* text = std::get_if<std::string>(&halbjahr)) s.Beratungshalbjahr = *text;
    return s;
}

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

// Builds the new database `ziel` from the schema of the database open on `offen` and the rows
// of every table that does not belong to single students; the tables of the students stay
// empty. Tables and their rows first, then indexes, triggers and views, as a dump does. Returns
// the student tables.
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

// Everything but the student's own rows, the school row's marks and the plan's points.
void Reduziere(sql::Connection& db, const EinzeldateiAuftrag& a) {
    sql::Transaction tx(db);
    db.execute("update ABP_Schuldaten set Schulnr=:S, AenderungenErlauben=:A",
               {{"S", "WeVO" + std::to_string(a.Sprachfolgemodus)},
                {"A", AenderbareHalbjahre(a.ErstesAenderbaresHalbjahr)}});
    if (a.LehrerEMail) {
        db.execute(
            "update ABP_Schuldaten set SMTP_Server=NULL, SMTP_User=NULL, SMTP_Password=NULL, "
            "BeratungslehrerEMail=:E",
            {{"E", *a.LehrerEMail}});
    } else {
        db.execute(
            "update ABP_Schuldaten set SMTP_Server=NULL, SMTP_User=NULL, SMTP_Password=NULL");
    }
    db.execute("delete from ABP_Lehrer");
    const sql::ParamList id = {{"ID", a.SchuelerID}};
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

// Compacts the database file; refused with the compaction's message.
void Verdichte(const std::string& pfad, const Verdichter& verdichter) {
    const auto ergebnis = CompactDatabase(pfad, verdichter);
    if (!ergebnis.Erfolg) {
        throw EinzeldateiFehler(ergebnis.Meldung.empty()
                                    ? "Fehler beim Komprimieren: die verdichtete Datei ist leer."
                                    : ergebnis.Meldung);
    }
}

// A database file with what its compaction may leave behind when it fails, named before the
// compaction (its temporary target takes the first free number).
class MitVerdichtungsresten {
  public:
    explicit MitVerdichtungsresten(const std::string& pfad)
        : dateien_{pfad, SicherungskopieVon(pfad), TemporaeresZielFuer(pfad)} {}
    void Entferne() const {
        for (const auto& datei : dateien_) EntferneDatenbankdatei(datei);
    }

  private:
    std::array<std::string, 3> dateien_;
};

void PruefeAuftrag(const EinzeldateiAuftrag& a) {
    if (a.Sprachfolgemodus < 0 || a.Sprachfolgemodus > 9) {
        throw EinzeldateiFehler("Ungültiger Sprachenfolge-Modus " +
                                std::to_string(a.Sprachfolgemodus) + ".");
    }
    if (a.ErstesAenderbaresHalbjahr < 1 || a.ErstesAenderbaresHalbjahr > 6) {
        throw EinzeldateiFehler("Ungültiges erstes änderbares Halbjahr " +
                                std::to_string(a.ErstesAenderbaresHalbjahr) + ".");
    }
}

// Moves the finished copy to its place; the collective file goes only after the new file is
// complete there.
void SetzeAnDieStelle(const fs::path& kopie, const fs::path& sammeldatei, const fs::path& neu,
                      bool umbenennen) {
    if (!umbenennen) {
        fs::rename(kopie, sammeldatei);
        return;
    }
    std::error_code ec;
    const bool dieselbe = fs::equivalent(neu, sammeldatei, ec);
    if (dieselbe) {
        fs::rename(kopie, neu);
        return;
    }
    if (!RenameWithoutReplacing(kopie.string(), neu.string())) {
        throw EinzeldateiFehler("Die Datei \"" + Anzeigetext(neu.string()) +
                                "\" gibt es schon; sie wird nicht überschrieben.");
    }
    fs::remove(sammeldatei);
}

}  // namespace

void VerdichteOhneSync(const std::string& quelle, const std::string& ziel) {
    sql::Connection db(quelle, sql::OpenMode::ReadOnly);
    db.execute("PRAGMA synchronous=OFF");  // VACUUM INTO syncs its target otherwise
    db.execute("VACUUM INTO :Z", {{"Z", ziel}});
}

std::string AenderbareHalbjahre(int erstesHalbjahr) {
    const std::string alle = "123456";
    if (erstesHalbjahr < 1 || erstesHalbjahr > 6) return alle;
    return alle.substr(static_cast<std::size_t>(erstesHalbjahr - 1));
}

std::string Einzeldateiname(const std::string& name, const std::string& vorname,
                            const std::string& klasse, const std::string& beratungshalbjahr) {
    constexpr std::string_view kEndung = ".wvo";
    // the transliteration may bring characters a file name may not hold: made safe last
    const auto stamm = SafeFileName(NurAnsiZeichen(
        OhneSteuerzeichen(name + "_" + vorname + "_" + klasse + "_" + beratungshalbjahr)));
    return AufZeichengrenzeGekuerzt(stamm, kLaengsterDateiname - kEndung.size()) +
           std::string(kEndung);
}

namespace {

fs::path SammeldateiDes(sql::Connection& offen, const EinzeldateiAuftrag& auftrag) {
    return fs::absolute(auftrag.Sammeldatei.empty() ? offen.path() : auftrag.Sammeldatei);
}

}  // namespace

std::string PfadDerEinzeldatei(sql::Connection& offen, const EinzeldateiAuftrag& auftrag) {
    const auto s = LiesSchuelerangaben(offen, auftrag.SchuelerID);
    return (SammeldateiDes(offen, auftrag).parent_path() /
            Einzeldateiname(s.Name, s.Vorname, s.Klasse, s.Beratungshalbjahr))
        .string();
}

Einzeldateivorlage::Einzeldateivorlage(sql::Connection& offen, EinzeldateiAuftrag auftrag,
                                       std::string pfad, const Verdichter* verdichter)
    : offen_(offen), auftrag_(std::move(auftrag)), pfad_(std::move(pfad)) {
    PruefeAuftrag(auftrag_);
    if (offen.path().empty() || offen.inTransaction()) {
        throw std::logic_error("the reduction needs a planning file open without a transaction");
    }
    EntferneDatenbankdatei(pfad_);
    const MitVerdichtungsresten reste(pfad_);
    try {
        schuelertabellen_ = BaueOhneSchueler(offen, pfad_);
        {
            sql::Connection vorlage(pfad_);
            Reduziere(vorlage, auftrag_);
        }
        if (verdichter) Verdichte(pfad_, *verdichter);
    } catch (const EinzeldateiFehler&) {
        reste.Entferne();
        throw;
    } catch (const std::exception& e) {
        reste.Entferne();
        throw EinzeldateiFehler("Die Einzeldatei kann nicht erzeugt werden: " +
                                DeutscheUrsacheVon(e, pfad_));
    }
}

Einzeldateivorlage::~Einzeldateivorlage() {
    EntferneDatenbankdatei(pfad_);
}

void Einzeldateivorlage::Schreibe(std::int64_t schuelerId, const std::string& ziel,
                                  const Verdichter* verdichter, jet::Durability dauer) const {
    auto auftrag = auftrag_;
    auftrag.SchuelerID = schuelerId;
    const std::string sammeldatei = SammeldateiDes(offen_, auftrag).string();
    EntferneDatenbankdatei(ziel);
    const MitVerdichtungsresten reste(ziel);
    try {
        fs::copy_file(pfad_, ziel);
        {
            auto neu = OeffneMitQuelle(ziel, sql::OpenMode::ReadWrite, offen_.path());
            sql::Transaction tx(neu);
            for (const auto& tabelle : schuelertabellen_) {
                const auto schluessel = tabelle == "ABP_Schueler" ? "ID" : "Schueler_ID";
                neu.execute("insert into main." + Bezeichner(tabelle) + " select * from quelle." +
                                Bezeichner(tabelle) + " where " + schluessel + "=:ID",
                            {{"ID", schuelerId}});
            }
            tx.commit();
            LoeseQuelle(neu);
            Reduziere(neu, auftrag);
        }
        if (verdichter) Verdichte(ziel, *verdichter);
        SchreibePlanungsdatei(ziel, ziel, sammeldatei, DatenbankKennwort.Default, dauer);
        TakeOverPermissions(sammeldatei, ziel);
    } catch (const EinzeldateiFehler&) {
        reste.Entferne();
        throw;
    } catch (const std::exception& e) {
        reste.Entferne();
        throw EinzeldateiFehler("Die Einzeldatei kann nicht erzeugt werden: " +
                                DeutscheUrsacheVon(e, ziel));
    }
}

void SchreibeEinzeldatei(sql::Connection& offen, const EinzeldateiAuftrag& auftrag,
                         const std::string& ziel, const Verdichter& verdichter) {
    const Einzeldateivorlage vorlage(offen, auftrag, ziel + ".vorlage");
    vorlage.Schreibe(auftrag.SchuelerID, ziel, &verdichter);
}

std::string ErzeugeEinzeldatei(sql::Connection& offen, const EinzeldateiAuftrag& auftrag,
                               const Verdichter& verdichter) {
    PruefeAuftrag(auftrag);
    const fs::path sammeldatei = SammeldateiDes(offen, auftrag);
    const fs::path ordner = sammeldatei.parent_path();
    const std::string kopie =
        (ordner / ("Temp" + std::to_string(auftrag.SchuelerID) + ".wev")).string();
    const fs::path neu = PfadDerEinzeldatei(offen, auftrag);

    // The copy's name is the same in every reduction of this student; the collective file's
    // lock is held, so what a killed reduction left beside the copy can go first.
    RemoveHalfWrittenBeside(kopie);
    SchreibeEinzeldatei(offen, auftrag, kopie, verdichter);
    try {
        SyncFile(kopie);
        SetzeAnDieStelle(kopie, sammeldatei, neu, auftrag.Umbenennen);
    } catch (const EinzeldateiFehler&) {
        EntferneDatenbankdatei(kopie);
        throw;
    } catch (const std::exception& e) {
        EntferneDatenbankdatei(kopie);
        throw EinzeldateiFehler("Die Einzeldatei kann nicht erzeugt werden: " +
                                DeutscheUrsacheVon(e, kopie));
    }
    return neu.string();
}

}  // namespace wevo
