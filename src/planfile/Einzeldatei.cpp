#include "planfile/Einzeldatei.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "database/Einzelauszug.h"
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
    return ToWindows1252(zeichen).find('?') == std::string::npos;
}

// Keeps the characters the Western Windows code page holds. A name in another script is
// written in Latin letters first ("Иванов" → "Ivanov"), a Latin letter the code page lacks
// without its diacritic ("Ł" → "L"); what still does not fit becomes "_". The text holds no "?"
// of its own any more, so a "?" from the conversion marks a missing character.
std::string NurAnsiZeichen(const std::string& text) {
    const std::string latein = IstAnsiZeichen(text) ? text : InLatinScript(text);
    std::string out;
    for (std::size_t i = 0; i < latein.size();) {
        const auto n =
            std::min(ZeichenLaenge(static_cast<unsigned char>(latein[i])), latein.size() - i);
        const std::string zeichen = latein.substr(i, n);
        if (IstAnsiZeichen(zeichen)) {
            out += zeichen;
        } else {
            const auto ohne = WithoutDiacritics(zeichen);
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
        out += HasControlCharacter(zeichen) ? std::string("_") : zeichen;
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
    if (const auto ursache = DatenbankUrsache(e, datei)) return *ursache;
    if (const auto* dateiFehler = dynamic_cast<const fs::filesystem_error*>(&e))
        return FileSystemCause(dateiFehler->code());
    return e.what();
}

// Compacts the database file; refused with the compaction's message.
void Verdichte(const std::string& pfad, const Verdichter& verdichter) {
    const auto ergebnis = KomprimiereDatenbank(pfad, verdichter);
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

Einzeldateimarken MarkenDes(const EinzeldateiAuftrag& a) {
    return {a.SchuelerID, a.Sprachfolgemodus, AenderbareHalbjahre(a.ErstesAenderbaresHalbjahr),
            a.LehrerEMail};
}

Schuelerangaben LiesSchuelerangabenDes(Arbeitsdatenbank& db, std::int64_t id) {
    if (auto s = LiesSchuelerangaben(db, id)) return std::move(*s);
    throw EinzeldateiFehler("Die Datei enthält keinen Schüler mit der ID " + std::to_string(id) +
                            ".");
}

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
        throw EinzeldateiFehler("Die Datei \"" + EscapedForTerminal(neu.string()) +
                                "\" gibt es schon; sie wird nicht überschrieben.");
    }
    fs::remove(sammeldatei);
}

}  // namespace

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

fs::path SammeldateiDes(Arbeitsdatenbank& offen, const EinzeldateiAuftrag& auftrag) {
    return fs::absolute(auftrag.Sammeldatei.empty() ? DateiDer(offen) : auftrag.Sammeldatei);
}

}  // namespace

std::string PfadDerEinzeldatei(Arbeitsdatenbank& offen, const EinzeldateiAuftrag& auftrag) {
    const auto s = LiesSchuelerangabenDes(offen, auftrag.SchuelerID);
    return (SammeldateiDes(offen, auftrag).parent_path() /
            Einzeldateiname(s.Name, s.Vorname, s.Klasse, s.Beratungshalbjahr))
        .string();
}

Einzeldateivorlage::Einzeldateivorlage(Arbeitsdatenbank& offen, EinzeldateiAuftrag auftrag,
                                       std::string pfad, const Verdichter* verdichter)
    : offen_(offen), auftrag_(std::move(auftrag)), pfad_(std::move(pfad)) {
    PruefeAuftrag(auftrag_);
    if (DateiDer(offen).empty() || HatOffeneTransaktion(offen)) {
        throw std::logic_error("the reduction needs a planning file open without a transaction");
    }
    EntferneDatenbankdatei(pfad_);
    const MitVerdichtungsresten reste(pfad_);
    try {
        schuelertabellen_ = BaueOhneSchueler(offen, pfad_);
        ReduziereAufSchueler(pfad_, MarkenDes(auftrag_));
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
        FuelleMitSchueler(ziel, DateiDer(offen_), schuelertabellen_, MarkenDes(auftrag));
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

void SchreibeEinzeldatei(Arbeitsdatenbank& offen, const EinzeldateiAuftrag& auftrag,
                         const std::string& ziel, const Verdichter& verdichter) {
    const Einzeldateivorlage vorlage(offen, auftrag, ziel + ".vorlage");
    vorlage.Schreibe(auftrag.SchuelerID, ziel, &verdichter);
}

std::string ErzeugeEinzeldatei(Arbeitsdatenbank& offen, const EinzeldateiAuftrag& auftrag,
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
