#include "planfile/Einzeldatei.h"

#include <filesystem>
#include <system_error>

#include "planfile/Planungsdatei.h"
#include "settings/Settings.h"
#include "util/AnsiText.h"
#include "util/FileRoutines.h"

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

// Keeps the characters the Western Windows code page holds; every other becomes "_". The
// text holds no "?" of its own any more, so a "?" from the conversion marks a missing one.
std::string NurAnsiZeichen(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto n =
            std::min(ZeichenLaenge(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string zeichen = text.substr(i, n);
        out += AlsAnsiText(zeichen) == "?" ? std::string("_") : zeichen;
        i += n;
    }
    return out;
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
    if (!dieselbe && fs::exists(neu)) {
        throw EinzeldateiFehler("Die Datei \"" + neu.string() +
                                "\" gibt es schon; sie wird nicht überschrieben.");
    }
    fs::rename(kopie, neu);
    if (!dieselbe) fs::remove(sammeldatei);
}

}  // namespace

std::string AenderbareHalbjahre(int erstesHalbjahr) {
    const std::string alle = "123456";
    if (erstesHalbjahr < 1 || erstesHalbjahr > 6) return alle;
    return alle.substr(static_cast<std::size_t>(erstesHalbjahr - 1));
}

std::string Einzeldateiname(const std::string& name, const std::string& vorname,
                            const std::string& klasse, const std::string& beratungshalbjahr) {
    return NurAnsiZeichen(
               SafeFileName(name + "_" + vorname + "_" + klasse + "_" + beratungshalbjahr)) +
           ".wvo";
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

std::string ErzeugeEinzeldatei(sql::Connection& offen, const EinzeldateiAuftrag& auftrag,
                               const Verdichter& verdichter) {
    PruefeAuftrag(auftrag);
    if (offen.path().empty() || offen.inTransaction()) {
        throw std::logic_error("the reduction needs a planning file open without a transaction");
    }
    const fs::path sammeldatei = SammeldateiDes(offen, auftrag);
    const fs::path ordner = sammeldatei.parent_path();
    const std::string kopie =
        (ordner / ("Temp" + std::to_string(auftrag.SchuelerID) + ".wev")).string();
    const fs::path neu = PfadDerEinzeldatei(offen, auftrag);

    // what the compaction may leave behind when it fails
    const std::string sicherung = SicherungskopieVon(kopie);
    const std::string ziel = TemporaeresZielFuer(kopie);
    const auto raeumeAuf = [&] {
        for (const auto& datei : {kopie, sicherung, ziel}) EntferneDatenbankdatei(datei);
    };
    EntferneDatenbankdatei(kopie);
    try {
        {
            sql::Connection arbeit(kopie, sql::OpenMode::Create);
            offen.copyTo(arbeit);
            Reduziere(arbeit, auftrag);
        }
        const auto verdichtet = CompactDatabase(kopie, verdichter);
        if (!verdichtet.Erfolg) {
            throw EinzeldateiFehler(
                verdichtet.Meldung.empty()
                    ? "Fehler beim Komprimieren: die verdichtete Datei ist leer."
                    : verdichtet.Meldung);
        }
        SchreibePlanungsdatei(kopie, kopie, sammeldatei.string(), DatenbankKennwort.Default);
        SetzeAnDieStelle(kopie, sammeldatei, neu, auftrag.Umbenennen);
    } catch (const EinzeldateiFehler&) {
        raeumeAuf();
        throw;
    } catch (const std::exception& e) {
        raeumeAuf();
        throw EinzeldateiFehler("Die Einzeldatei kann nicht erzeugt werden: " +
                                std::string(e.what()));
    }
    return neu.string();
}

}  // namespace wevo
