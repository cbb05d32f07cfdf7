// wevo-cli split: one student file for every student of a collective planning file, each reduced
// and named as the window reduces the file when a student picks himself. The collective file is
// only read: the work runs on a copy. The student files are written into a hidden folder beside
// their place and published only when all are written, so a failure or a kill leaves none of
// them in the folder; the next split removes what a killed one left.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Fehlertext.h"
#include "app/Fortschritt.h"
#include "app/Unterbefehle.h"
#include "database/Einzelauszug.h"
#include "database/Planungsdatenbank.h"
#include "database/Planzeilen.h"
#include "planfile/Archiv.h"
#include "planfile/Einzeldatei.h"
#include "planfile/Ruecklauf.h"
#include "planfile/Versand.h"
#include "util/AnsiText.h"
#include "util/FileRoutines.h"
#include "util/WriterLock.h"
#include "workstation/Arbeitskopie.h"

namespace fs = std::filesystem;

namespace wevo::cli {
namespace {

struct SplitOptionen {
    std::string datei;
    std::string ordner;
    std::optional<std::string> lehrerEMail;
    int erstesHalbjahr = 1;
    std::optional<int> sprachfolgemodus;
    bool packen = false;
};

std::string DateinameVon(const SchuelerZeile& s, const std::string& beratungshalbjahr) {
    return Einzeldateiname(s.Name.value_or(""), s.Vorname.value_or(""), s.Klasse.value_or(""),
                           beratungshalbjahr);
}

// Refuses the split before anything is written when a student file would meet an existing
// file or two students would get the same file.
void PruefeZielnamen(const Sammelinhalt& inhalt, const fs::path& ordner) {
    if (inhalt.schueler.empty()) throw std::runtime_error("Die Datei enthält keinen Schüler.");
    std::set<std::string> vergeben;
    for (const auto& s : inhalt.schueler) {
        const auto name = DateinameVon(s, inhalt.beratungshalbjahr);
        if (!vergeben.insert(name).second) {
            throw std::runtime_error("Zwei Schüler bekämen dieselbe Datei \"" +
                                     EscapedForTerminal(name) + "\"; es wird keine Datei erzeugt.");
        }
        if (fs::exists(ordner / name)) {
            throw std::runtime_error("Die Datei \"" + EscapedForTerminal((ordner / name).string()) +
                                     "\" gibt es schon; es wird keine Datei erzeugt.");
        }
    }
}

constexpr std::string_view kEntwurfPraefix = ".wevo-split-";

// The process that made a leftover of a split ("….wevo-split-PID-…"), 0 when the name is none.
pid_t ErzeugerVon(const std::string& name) {
    if (!name.starts_with(kEntwurfPraefix)) return 0;
    try {
        return static_cast<pid_t>(std::stoul(name.substr(kEntwurfPraefix.size())));
    } catch (const std::exception&) {
        return 0;
    }
}

// What a split that was killed left in the folder: its hidden draft folder. A draft of a split
// that still runs stays.
void RaeumeResteAuf(const fs::path& ordner) {
    std::error_code ec;
    for (const auto& eintrag : fs::directory_iterator(ordner, ec)) {
        const auto pid = ErzeugerVon(eintrag.path().filename().string());
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        fs::remove_all(eintrag.path(), ec);
    }
}

// The hidden folder beside the student files in which a split writes them; removed with all it
// holds unless every file was published.
class Entwurf {
  public:
    explicit Entwurf(const fs::path& ordner) {
        auto muster =
            (ordner / (std::string(kEntwurfPraefix) + std::to_string(::getpid()) + "-XXXXXX"))
                .string();
        if (!::mkdtemp(muster.data())) {
            throw fs::filesystem_error("mkdtemp", ordner,
                                       std::error_code(errno, std::generic_category()));
        }
        pfad_ = muster;
    }
    ~Entwurf() {
        std::error_code ec;
        fs::remove_all(pfad_, ec);
    }
    Entwurf(const Entwurf&) = delete;
    Entwurf& operator=(const Entwurf&) = delete;

    const fs::path& pfad() const { return pfad_; }

  private:
    fs::path pfad_;
};

// A finished student file in the draft: built under a short working name, so the compaction's
// files beside it fit the file system even when the student's name fills it.
struct Fertig {
    std::string arbeitsname;  // in the draft folder
    std::string name;         // in the distribution folder
};

// Moves the finished files out of the draft into the folder, none over an existing file; when
// one cannot go, those already moved go back, so the folder shows all files or none.
std::vector<std::string> Veroeffentliche(const Entwurf& entwurf, const fs::path& ordner,
                                         const std::vector<Fertig>& dateien) {
    SyncFileSystemOf(entwurf.pfad().string());
    std::vector<std::string> veroeffentlicht;
    for (const auto& datei : dateien) {
        const auto ziel = (ordner / datei.name).string();
        if (RenameWithoutReplacing((entwurf.pfad() / datei.arbeitsname).string(), ziel)) {
            veroeffentlicht.push_back(ziel);
            continue;
        }
        for (std::size_t i = 0; i < veroeffentlicht.size(); ++i) {
            std::error_code ec;
            fs::rename(veroeffentlicht[i], entwurf.pfad() / dateien[i].arbeitsname, ec);
        }
        throw std::runtime_error("Die Datei \"" + EscapedForTerminal(ziel) +
                                 "\" ist inzwischen entstanden; es wird keine Datei erzeugt.");
    }
    return veroeffentlicht;
}

int Teile(const SplitOptionen& o) {
    if (o.lehrerEMail && !IstMailadresse(*o.lehrerEMail)) {
        throw std::invalid_argument("\"" + EscapedForTerminal(*o.lehrerEMail) +
                                    "\" ist keine E-Mail-Adresse; es wird keine Datei erzeugt.");
    }
    const WriterLock sperre(o.datei);
    Arbeitskopie kopie(o.datei, false);
    Planungsdatenbank datenbank;
    datenbank.SetzeVerbindungsoption("Synchronous",
                                     "off");  // the copy is replaced as a whole or dropped
    const auto geoeffnet = OeffneKopie(datenbank, kopie.pfad(), o.datei, ArchivKennwortDesLaufs());
    if (geoeffnet.Hinweis) std::cerr << "wevo-cli: " << *geoeffnet.Hinweis << '\n';
    auto& db = *datenbank.Verbindung;
    const auto inhalt = LiesSammelinhalt(db);
    IndiziereNachSchueler(db);

    const fs::path ordner = fs::absolute(o.ordner);
    fs::create_directories(ordner);
    RaeumeResteAuf(ordner);
    PruefeZielnamen(inhalt, ordner);

    const Entwurf entwurf(ordner);
    EinzeldateiAuftrag auftrag;
    auftrag.Sammeldatei = o.datei;
    auftrag.Sprachfolgemodus = o.sprachfolgemodus.value_or(inhalt.sprachfolgemodus);
    auftrag.LehrerEMail = o.lehrerEMail;
    auftrag.ErstesAenderbaresHalbjahr = o.erstesHalbjahr;
    const Verdichter verdichter = VerdichteOhneSync;
    const Einzeldateivorlage vorlage(db, auftrag, (entwurf.pfad() / "Vorlage.wev").string(),
                                     &verdichter);
    std::vector<Fertig> dateien;
    Fortschritt fortschritt(inhalt.schueler.size(), "Schülern");
    for (const auto& s : inhalt.schueler) {
        const auto id = s.ID.value_or(0);
        dateien.push_back(
            {"Temp" + std::to_string(id) + ".wev", DateinameVon(s, inhalt.beratungshalbjahr)});
        const auto datei = (entwurf.pfad() / dateien.back().arbeitsname).string();
        // the draft folder's file system is synced once before its files are published
        vorlage.Schreibe(id, datei, nullptr, jet::Durability::SyncedByCaller);
        if (o.packen) PackeFuerVersand(datei, ArchivKennwortDesLaufs(), dateien.back().name);
        fortschritt.Melde(dateien.size());
    }
    for (const auto& datei : Veroeffentliche(entwurf, ordner, dateien))
        std::cout << EscapedForTerminal(datei) << '\n';
    return KeineFehler;
}

const Unterbefehl aufteilen([](CLI::App& app, int& status) {
    auto* cmd =
        app.add_subcommand("split",
                           "Aus einer Sammeldatei eine Schülerdatei je Schüler erzeugen, jede "
                           "verkleinert, wie das Fenster die Datei für einen Schüler verkleinert "
                           "(nur seine Zeilen, keine Lehrerzeilen, gesicherten Kopien, Punkte oder "
                           "Mailkonto; komprimiert), und Name_Vorname_Klasse_Beratungshalbjahr.wvo "
                           "benannt. Gibt die neuen Pfade aus. Die Sammeldatei bleibt unverändert; "
                           "bei jedem Fehler bleibt keine Schülerdatei zurück (Rückgabewert 2).");
    auto o = std::make_shared<SplitOptionen>();
    cmd->add_option("COLLECTIVE", o->datei, "die Sammeldatei (.wvo)")->required();
    cmd->add_option("--out", o->ordner,
                    "Ordner für die Schülerdateien (wird angelegt, wenn er fehlt)")
        ->required();
    cmd->add_option("--teacher-mail", o->lehrerEMail,
                    "die Adresse des Beratungslehrers, an die die Schülerdateien zurückgehen; ohne "
                    "Angabe: die Adresse in der Sammeldatei");
    cmd->add_option("--first-half-year", o->erstesHalbjahr,
                    "erstes Halbjahr, das die Schüler ändern dürfen: 1 = EF.1 … 6 = Q2.2")
        ->check(CLI::Range(1, 6))
        ->capture_default_str();
    cmd->add_option("--language-mode", o->sprachfolgemodus,
                    "Sprachenfolgemodus der Schülerdateien: 0 frei, 1 festgelegt, 2 entschieden, "
                    "wenn der Schüler seine Datei öffnet; ohne Angabe: der Modus der Sammeldatei")
        ->check(CLI::Range(0, 2));
    cmd->add_flag("--pack", o->packen, "jede Schülerdatei zum Versand packen");
    cmd->callback([o, &status] {
        try {
            status = Teile(*o);
        } catch (const std::exception& e) {
            std::cerr << "wevo-cli: " << Fehlertext(e, o->datei) << '\n';
            status = Unbrauchbar;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
