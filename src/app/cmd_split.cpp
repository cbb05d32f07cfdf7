// wevo-cli split: one student file for every student of a collective planning file, each reduced
// and named as the window reduces the file when a student picks himself. The collective file is
// only read: the work runs on copies, and a failure removes every file the run has written.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "database/PlanRows.h"
#include "database/Planungsdatenbank.h"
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

struct Sammelinhalt {
    std::vector<SchuelerZeile> schueler;
    std::string beratungshalbjahr;
    int sprachfolgemodus = 0;
};

// The mode digit of a school number "WeVO" + digit, read as the window reads it; 0 without one.
int SprachfolgemodusVon(const Text& schulnr) {
    const auto nr = schulnr.value_or("");
    const char modus = nr.starts_with("WeVO") && nr.size() > 4 ? nr[4] : ' ';
    return modus >= '0' && modus <= '9' ? modus - '0' : 0;
}

// Opens the working copy as the window opens a file (unwrapped and upgraded on the copy) and
// reads what the split needs from it.
Sammelinhalt LiesSammeldatei(const std::string& original, const std::string& kopie) {
    Planungsdatenbank tdm;
    const auto geoeffnet = OeffneKopie(tdm, kopie, original, ArchivKennwortDesLaufs());
    if (geoeffnet.Hinweis) std::cerr << "wevo-cli: " << *geoeffnet.Hinweis << '\n';
    auto& db = *tdm.Verbindung;
    const auto schule = LiesSchuldaten(db);
    return {LiesSchueler(db), schule.Beratungshalbjahr.value_or(""),
            SprachfolgemodusVon(schule.Schulnr)};
}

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
            throw std::runtime_error("Zwei Schüler bekämen dieselbe Datei \"" + name +
                                     "\"; es wird keine Datei erzeugt.");
        }
        if (fs::exists(ordner / name)) {
            throw std::runtime_error("Die Datei \"" + (ordner / name).string() +
                                     "\" gibt es schon; es wird keine Datei erzeugt.");
        }
    }
}

// One student's file, reduced from its own copy of the collective file in the target folder
// (the reduction replaces that copy by the student file).
std::string ErzeugeSchuelerdatei(const std::string& sammelkopie, const fs::path& ordner,
                                 EinzeldateiAuftrag auftrag) {
    const auto teil = ordner / (".wevo-split-" + std::to_string(::getpid()) + ".wvo");
    CopyAsOwnFile(sammelkopie, teil.string());
    try {
        sql::Connection db(teil.string(), sql::OpenMode::ReadOnly);
        auto neu = ErzeugeEinzeldatei(db, auftrag);
        return neu;
    } catch (...) {
        std::error_code ec;
        fs::remove(teil, ec);
        throw;
    }
}

int Teile(const SplitOptionen& o) {
    if (o.lehrerEMail && !IstMailadresse(*o.lehrerEMail)) {
        throw std::invalid_argument("\"" + Anzeigetext(*o.lehrerEMail) +
                                    "\" ist keine E-Mail-Adresse; es wird keine Datei erzeugt.");
    }
    const WriterLock sperre(o.datei);
    Arbeitskopie kopie(o.datei, false);
    const auto inhalt = LiesSammeldatei(o.datei, kopie.pfad());
    const fs::path ordner = fs::absolute(o.ordner);
    fs::create_directories(ordner);
    PruefeZielnamen(inhalt, ordner);

    std::vector<std::string> geschrieben;
    try {
        for (const auto& s : inhalt.schueler) {
            EinzeldateiAuftrag auftrag;
            auftrag.SchuelerID = s.ID.value_or(0);
            auftrag.Umbenennen = true;
            auftrag.Sprachfolgemodus = o.sprachfolgemodus.value_or(inhalt.sprachfolgemodus);
            auftrag.LehrerEMail = o.lehrerEMail;
            auftrag.ErstesAenderbaresHalbjahr = o.erstesHalbjahr;
            geschrieben.push_back(ErzeugeSchuelerdatei(kopie.pfad(), ordner, auftrag));
            if (o.packen) PackeFuerVersand(geschrieben.back(), ArchivKennwortDesLaufs());
        }
    } catch (...) {
        std::error_code ec;
        for (const auto& datei : geschrieben) fs::remove(datei, ec);
        throw;
    }
    for (const auto& datei : geschrieben) std::cout << datei << '\n';
    return Ok;
}

const RegisterCommand split([](CLI::App& app, int& status) {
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
            std::cerr << "wevo-cli: " << e.what() << '\n';
            status = Unusable;
        }
    });
});

}  // namespace
}  // namespace wevo::cli
