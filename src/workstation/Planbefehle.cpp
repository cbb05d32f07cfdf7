#include "workstation/Planbefehle.h"

#include <array>
#include <cctype>
#include <stdexcept>

#include "database/Befehl.h"
#include "regulations/Vokabular.h"
#include "workstation/Kursartwahl.h"

namespace wevo {

namespace {

// The name of a step over a range of half-years: "Hochschreiben EF.1 bis Q2.2".
std::string bereichsschritt(std::string_view was, Halbjahresbereich bereich) {
    return std::string(was) + " " + std::string(Anzeigename(bereich.von)) + " bis " +
           std::string(Anzeigename(bereich.bis));
}

// A cell's value as the change list shows it: trimmed, an empty text is no value.
Text zellwert(const Text& wert) {
    auto t = Getrimmt(wert);
    return t.empty() ? Text() : Text(std::move(t));
}

Text abiturwert(const Zahl& wert) {
    return wert ? Text(std::to_string(*wert)) : Text();
}

// The cells of one plan row, in the order of the grid's columns.
std::vector<std::pair<std::string, Text>> zellenVon(const SchuelerFachZeile& z) {
    std::vector<std::pair<std::string, Text>> zellen;
    for (auto h : AlleHalbjahre)
        zellen.emplace_back(std::string(Anzeigename(h)), zellwert(z.*KursartFelder[Position(h)]));
    zellen.emplace_back("Abitur", abiturwert(z.AbiturFach));
    zellen.emplace_back("Folge", zellwert(z.Sprachenfolge));
    zellen.emplace_back("Jg", zellwert(z.FS_BeginnJg));
    return zellen;
}

const SchuelerFachZeile* zeileMitId(const std::vector<SchuelerFachZeile>& zeilen, std::int64_t id) {
    for (const auto& z : zeilen) {
        if (z.Id() == id) return &z;
    }
    return nullptr;
}

void vergleicheZeilen(const SchuelerFachZeile* vorher, const SchuelerFachZeile& nachher,
                      std::vector<Zellaenderung>& aenderungen) {
    const auto neu = zellenVon(nachher);
    const auto alt = vorher ? zellenVon(*vorher) : decltype(neu){};
    for (std::size_t i = 0; i < neu.size(); ++i) {
        const Text von = i < alt.size() ? alt[i].second : Text();
        if (von == neu[i].second) continue;
        aenderungen.push_back({Getrimmt(nachher.FachKrz), Getrimmt(nachher.FachBez), neu[i].first,
                               von, neu[i].second});
    }
}

}  // namespace

std::vector<Zellaenderung> GeaenderteZellen(const std::vector<SchuelerFachZeile>& vorher,
                                            const std::vector<SchuelerFachZeile>& nachher) {
    std::vector<Zellaenderung> aenderungen;
    for (const auto& z : nachher) vergleicheZeilen(zeileMitId(vorher, z.Id()), z, aenderungen);
    // A row that is gone: its cells were emptied.
    const SchuelerFachZeile leer;
    for (const auto& z : vorher) {
        if (zeileMitId(nachher, z.Id())) continue;
        std::vector<Zellaenderung> weg;
        vergleicheZeilen(&z, leer, weg);
        for (auto& a : weg) {
            a.fachKrz = Getrimmt(z.FachKrz);
            a.fachBez = Getrimmt(z.FachBez);
            aenderungen.push_back(std::move(a));
        }
    }
    return aenderungen;
}

Planbefehle::Planbefehle(Arbeitsplatz& ap) : ap_(ap), verlauf_(ap) {
    Jetzt = verlauf_.Jetzt;
    verlauf_.Jetzt = [this] { return Jetzt(); };
}

void Planbefehle::SetzeAutomatischesBeratungsdatum(bool an) {
    autoBeratungsdatum_ = an;
}

void Planbefehle::DateiGeoeffnet() {
    ap_.Modul().Heute = [this] { return heute(); };
}

std::string Planbefehle::heute() const {
    return Jetzt().substr(0, 10);
}

// ------------------------------------------------------------------------------ the steps

Befehlsergebnis Planbefehle::aufgezeichnet(const std::string& name,
                                           const std::function<Befehlsergebnis()>& befehl) {
    Befehlsergebnis ergebnis;
    auto& modul = ap_.Modul();
    const auto vorher = modul.Planzeilen.Zeilen;
    try {
        // The save, the check's messages and counts and the counselling date reach the file in
        // one transaction, with one commit.
        EinBefehl einBefehl(modul.Verbindung);
        verlauf_.Aufzeichnen(name, [&] { ergebnis = befehl(); });
        einBefehl.Abschliessen();
    } catch (...) {
        // What the failed command left in edit is not saved.
        modul.PlanVerwerfen();
        throw;
    }
    ergebnis.geaendert = GeaenderteZellen(vorher, modul.Planzeilen.Zeilen);
    return ergebnis;
}

// Makes the row current; the cells the student may not change become read-only.
void Planbefehle::waehleZeile(int zeilenindex) {
    auto& modul = ap_.Modul();
    if (modul.Planzeilen.Bearbeitet()) modul.PlanSpeichern(automatischeDaten());
    if (zeilenindex < 0 || zeilenindex >= static_cast<int>(modul.Planzeilen.Zeilen.size()))
        throw std::out_of_range("no plan row " + std::to_string(zeilenindex));
    modul.Planzeilen.Position = zeilenindex;
    auto& tabelle = modul.Partner.Zellen;
    const int i = tabelle.SucheZeile(modul.Plan().FachKrz.value_or(""));
    if (i < 0) return;
    const auto& zellen = tabelle.Zeilen()[i];
    for (auto h : AlleHalbjahre) modul.SetzeNurLesen(h, zellen.Zelle(h).Gesperrt);
    modul.SetzeNurLesen(PlanFeld::AbiturFach, zellen.Abitur.Gesperrt);
    modul.SetzeNurLesen(PlanFeld::FS_BeginnJg, zellen.BeginnGesperrt);
    sprachenfolgeNurLesen_ = zellen.SprachenfolgeGesperrt;
}

// The current row stays the one it was before the rows were read anew.
void Planbefehle::stellePositionWiederHer(int position) {
    auto& modul = ap_.Modul();
    if (position >= 0 && position < static_cast<int>(modul.Planzeilen.Zeilen.size()))
        modul.Planzeilen.Position = position;
}

const SchuelerFachZeile& Planbefehle::zeile(int zeilenindex) {
    waehleZeile(zeilenindex);
    return ap_.Modul().Plan();
}

// At least three subjects in the E-phase make a counselling: its date is today; with fewer the
// counselling and return dates are emptied.
void Planbefehle::folgeBeratungsdatum() {
    if (!autoBeratungsdatum_) return;
    auto& modul = ap_.Modul();
    const auto tag = heute();
    const int faecher = ap_.Pruefer().AnzahlEPhasenFaecher();
    const auto& s = modul.Schueler();
    if (faecher < 3 && !IstLeer(s.DatumBeratung)) {
        modul.SchuelerBearbeiten();
        modul.SchuelerPuffer().DatumBeratung.reset();
        modul.SchuelerPuffer().DatumRuecklauf.reset();
        modul.SchuelerSpeichern();
    } else if (faecher >= 3 && Getrimmt(s.DatumBeratung).substr(0, 10) != tag) {
        modul.SchuelerBearbeiten();
        modul.SchuelerPuffer().DatumBeratung = tag;
        modul.SchuelerSpeichern();
    }
}

PruefErgebnis Planbefehle::Pruefe() {
    auto& modul = ap_.Modul();
    if (modul.Planzeilen.Bearbeitet()) modul.PlanSpeichern(automatischeDaten());
    return ap_.PruefeLaufbahn();
}

Befehlsergebnis Planbefehle::geprueft(bool planNeuGelesen) {
    Befehlsergebnis ergebnis;
    ergebnis.pruefung = Pruefe();
    ergebnis.planNeuGelesen = planNeuGelesen;
    return ergebnis;
}

// The student's rows read anew and prepared as when the student is chosen, then checked.
Befehlsergebnis Planbefehle::neuGelesenUndGeprueft() {
    auto& modul = ap_.Modul();
    const int position = modul.Planzeilen.Position;
    ap_.WaehleSchueler(ap_.AktuelleSchuelerID());
    auto ergebnis = geprueft(true);
    stellePositionWiederHer(position);
    return ergebnis;
}

// ---------------------------------------------------------------------------- cell edits

// The cell's course-type sequence, narrowed by the school profile and the combination rules
// for this half-year.
KursartFolge Planbefehle::kursartFolge(const SchuelerFachZeile& z, Halbjahr halbjahr) {
    auto& modul = ap_.Modul();
    modul.Partner.Kombinationen.SetzeAktuellesHalbjahr(halbjahr);
    modul.Partner.Profil.SetzeAktuellesHalbjahr(halbjahr);
    const auto fachKrz = Getrimmt(z.FachKrz);
    const auto sk = Getrimmt(z.StatistikKrz);
    const auto& schule = modul.Schuldaten;
    const KursartZelle zelle{halbjahr,
                             ap_.Schulform(),
                             IstJa(modul.Schueler().Sportattest),
                             modul.HatBekanntenSprachbeginn(z),
                             modul.IstSpaetbeginnendeSprache(z),
                             Getrimmt(sk == "SW" ? schule.ZK_Beginn_SW : schule.ZK_Beginn_GE)};
    const auto filter = [&](std::string_view folge) {
        return FiltereKursarten(
            folge, modul.Partner.Profil.ErlaubteKursarten(fachKrz),
            modul.Partner.Kombinationen.ErlaubteKursarten(
                fachKrz, sk, PlanModul::IstReligion(sk) ? std::optional(halbjahr) : std::nullopt),
            halbjahr);
    };
    return WaehleKursartFolge(z, zelle, filter);
}

std::string Planbefehle::AngeboteneKursarten(int zeilenindex, Halbjahr halbjahr) {
    const SchuelerFachZeile z = zeile(zeilenindex);
    if (ap_.Modul().NurLesen(halbjahr)) return {};
    const auto folge = kursartFolge(z, halbjahr);
    if (folge.lkFest) return "L";
    // an empty sequence empties the cell
    return folge.folge.empty() ? std::string(" ") : AngeboteneEintraege(folge.folge, z.AF12_Moegl);
}

std::string Planbefehle::AngeboteneAbiturfaecher(int zeilenindex) {
    const SchuelerFachZeile z = zeile(zeilenindex);
    if (ap_.Modul().NurLesen(PlanFeld::AbiturFach)) return {};
    return AngeboteneEintraege(AbiturfachFolge(z, ap_.Modul().AbiturfachKette), z.AF12_Moegl);
}

Befehlsergebnis Planbefehle::WaehleKursart(int zeilenindex, Halbjahr halbjahr,
                                           std::optional<char> eintrag) {
    auto& modul = ap_.Modul();
    const auto fach = Getrimmt(modul.Planzeilen.Zeilen.at(zeilenindex).FachBez);
    if (eintrag &&
        AngeboteneKursarten(zeilenindex, halbjahr)
                .find(static_cast<char>(std::toupper(static_cast<unsigned char>(*eintrag)))) ==
            std::string::npos)
        return {};
    return aufgezeichnet(SchrittName(halbjahr, fach), [&] {
        const SchuelerFachZeile z = zeile(zeilenindex);
        if (!setzeKursartwahl(z, halbjahr, eintrag)) return Befehlsergebnis{};
        if (verwirftUnveraendert(z)) return Befehlsergebnis{};
        modul.PlanSpeichern(automatischeDaten(), Jetzt());
        auto ergebnis = geprueft();
        folgeBeratungsdatum();
        return ergebnis;
    });
}

// The click's choice applied to the current row `z`, which goes into edit; false for a locked
// cell (nothing changes then).
bool Planbefehle::setzeKursartwahl(const SchuelerFachZeile& z, Halbjahr halbjahr,
                                   std::optional<char> eintrag) {
    auto& modul = ap_.Modul();
    modul.Partner.Kombinationen.SetzeAktuellesHalbjahr(halbjahr);
    modul.Partner.Profil.SetzeAktuellesHalbjahr(halbjahr);
    if (modul.NurLesen(halbjahr)) return false;
    // The cells the student may not change keep their course type also when the click
    // changes others with it.
    ProHalbjahr<bool> gesperrt;
    for (auto h : AlleHalbjahre) gesperrt[h] = modul.NurLesen(h);
    const auto setzeMit = [&](Halbjahr h, const Text& wert) {
        if (!gesperrt[h]) modul.SetzeKursart(h, wert);
    };
    modul.PlanBearbeiten();
    const auto folge = kursartFolge(z, halbjahr);
    if (folge.lkFest) {
        modul.SetzeKursart(halbjahr, "LK");
        return true;
    }
    const auto aktuell = Getrimmt(z.*KursartFelder[Position(halbjahr)]);
    const auto af12 = z.AF12_Moegl;
    const auto schritt =
        eintrag ? GewaehlterEintrag(*eintrag, folge.folge.empty() ? " " : folge.folge, af12, false)
                      .value_or(KursartSchritt{})
                : NaechsteKursart(aktuell, folge.folge, af12, false);
    if (schritt.zusatzkurs) {
        setzeMit(Halbjahr::Q12, std::nullopt);
        if (Getrimmt(z.USprache) == "D") {
            setzeMit(Halbjahr::Q21, "ZK");
            setzeMit(Halbjahr::Q22, "ZK");
        }
    } else {
        modul.SetzeKursart(halbjahr, schritt.wert);
    }
    return true;
}

// The row in edit as the command left it, the edit dropped; none when the row is unchanged.
std::optional<SchuelerFachZeile> Planbefehle::verworfeneBearbeitung(const SchuelerFachZeile& z) {
    auto& modul = ap_.Modul();
    if (!modul.Planzeilen.Bearbeitet()) return std::nullopt;
    auto zeile = modul.Planzeilen.Bearbeitung();
    modul.PlanVerwerfen();
    // a blank course type is saved as an empty cell
    for (auto feld : KursartFelder) {
        if (zeile.*feld && IstLeer(zeile.*feld)) (zeile.*feld).reset();
    }
    if (GeaenderteZellen({z}, {zeile}).empty()) return std::nullopt;
    return zeile;
}

std::optional<SchuelerFachZeile> Planbefehle::ProbeKursart(int zeilenindex, Halbjahr halbjahr,
                                                           char eintrag) {
    auto& modul = ap_.Modul();
    const auto angeboten = AngeboteneKursarten(zeilenindex, halbjahr);
    if (angeboten.empty()) return std::nullopt;
    const bool gewaehlt = angeboten.find(eintrag) != std::string::npos;
    if (!gewaehlt && eintrag != ' ') return std::nullopt;
    const SchuelerFachZeile z = modul.Plan();
    if (gewaehlt) {
        setzeKursartwahl(z, halbjahr, eintrag);
    } else {
        // the Delete key
        modul.PlanBearbeiten();
        modul.SetzeKursart(halbjahr, std::nullopt);
    }
    return verworfeneBearbeitung(z);
}

std::optional<SchuelerFachZeile> Planbefehle::ProbeAbiturfach(int zeilenindex, char eintrag) {
    auto& modul = ap_.Modul();
    if (AngeboteneAbiturfaecher(zeilenindex).find(eintrag) == std::string::npos)
        return std::nullopt;
    const SchuelerFachZeile z = modul.Plan();
    setzeAbiturwahl(z, eintrag);
    return verworfeneBearbeitung(z);
}

Befehlsergebnis Planbefehle::WaehleAbiturfach(int zeilenindex, std::optional<char> eintrag) {
    auto& modul = ap_.Modul();
    const auto fach = Getrimmt(modul.Planzeilen.Zeilen.at(zeilenindex).FachBez);
    if (eintrag && AngeboteneAbiturfaecher(zeilenindex).find(*eintrag) == std::string::npos)
        return {};
    return aufgezeichnet("Abiturfach " + fach, [&] {
        const SchuelerFachZeile z = zeile(zeilenindex);
        if (!setzeAbiturwahl(z, eintrag)) return Befehlsergebnis{};
        if (verwirftUnveraendert(z)) return Befehlsergebnis{};
        modul.PlanSpeichern(automatischeDaten(), Jetzt());
        return geprueft();
    });
}

// The Abitur choice applied to the current row `z`, which goes into edit; false for a locked
// cell.
bool Planbefehle::setzeAbiturwahl(const SchuelerFachZeile& z, std::optional<char> eintrag) {
    auto& modul = ap_.Modul();
    if (modul.NurLesen(PlanFeld::AbiturFach)) return false;
    modul.PlanBearbeiten();
    const auto aktuell = z.AbiturFach ? std::to_string(*z.AbiturFach) : std::string();
    const auto folge = AbiturfachFolge(z, modul.AbiturfachKette);
    const auto af12 = z.AF12_Moegl;
    const auto schritt =
        eintrag ? GewaehlterEintrag(*eintrag, folge, af12, true).value_or(KursartSchritt{})
                : NaechsteKursart(aktuell, folge, af12, true);
    modul.SetzeAbiturFach(schritt.wert ? Zahl(std::stoll(*schritt.wert)) : std::nullopt);
    return true;
}

// A cell emptied by the Delete key: its read-only state is lifted for the edit and comes back
// after it.
Befehlsergebnis Planbefehle::leere(int zeilenindex, Halbjahr halbjahr) {
    auto& modul = ap_.Modul();
    const SchuelerFachZeile z = zeile(zeilenindex);
    const bool nurLesen = modul.NurLesen(halbjahr);
    modul.PlanBearbeiten();
    modul.SetzeKursart(halbjahr, std::nullopt);
    const bool unveraendert = verwirftUnveraendert(z);
    if (!unveraendert) modul.PlanSpeichern(automatischeDaten());
    modul.SetzeNurLesen(halbjahr, nurLesen);
    return unveraendert ? Befehlsergebnis{} : geprueft();
}

// A command that leaves the edited row as it was changes nothing, not even the time stamp or
// the admission: the edit is dropped.
bool Planbefehle::verwirftUnveraendert(const SchuelerFachZeile& vorher) {
    auto& modul = ap_.Modul();
    if (!GeaenderteZellen({vorher}, {modul.Planzeilen.Bearbeitung()}).empty()) return false;
    modul.PlanVerwerfen();
    return true;
}

Befehlsergebnis Planbefehle::LeereKursart(int zeilenindex, Halbjahr halbjahr) {
    const auto fach = Getrimmt(ap_.Modul().Planzeilen.Zeilen.at(zeilenindex).FachBez);
    return aufgezeichnet(SchrittName(halbjahr, fach), [&] { return leere(zeilenindex, halbjahr); });
}

Befehlsergebnis Planbefehle::EntferneFachbelegung(int zeilenindex) {
    auto& modul = ap_.Modul();
    const auto fach = Getrimmt(modul.Planzeilen.Zeilen.at(zeilenindex).FachBez);
    return aufgezeichnet("Kursbelegungen " + fach, [&] {
        if (!leereFachzeile(zeilenindex)) return Befehlsergebnis{};
        modul.PlanSpeichern(automatischeDaten());
        auto ergebnis = neuGelesenUndGeprueft();
        folgeBeratungsdatum();
        return ergebnis;
    });
}

// Empties the unlocked cells of the row, which goes into edit; false for a row without cell
// states (nothing changes then).
bool Planbefehle::leereFachzeile(int zeilenindex) {
    auto& modul = ap_.Modul();
    zeile(zeilenindex);
    auto& tabelle = modul.Partner.Zellen;
    const int i = tabelle.SucheZeile(modul.Plan().FachKrz.value_or(""));
    if (i < 0) return false;
    const Zellzeile zellen = tabelle.Zeilen()[i];
    modul.PlanBearbeiten();
    LeereFachzeile(modul.Planzeilen.Bearbeitung(), zellen);
    return true;
}

std::optional<SchuelerFachZeile> Planbefehle::ProbeEntfernen(int zeilenindex) {
    const SchuelerFachZeile z = zeile(zeilenindex);
    if (!leereFachzeile(zeilenindex)) return std::nullopt;
    return verworfeneBearbeitung(z);
}

// -------------------------------------------------------------------- language columns

// Stores a choice of a language column in the row; saving applies the rules that follow it.
void Planbefehle::speichereSprachwahl(int zeilenindex, Sprachspalte spalte,
                                      const std::string& krz) {
    auto& modul = ap_.Modul();
    zeile(zeilenindex);
    modul.PlanBearbeiten();
    const Text wert = krz.empty() ? Text() : Text(krz);
    if (spalte == Sprachspalte::Folge) {
        modul.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, wert);
    } else {
        modul.SetzeFeld(&SchuelerFachZeile::FS_BeginnJg, wert);
        if (krz == "-") modul.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, std::nullopt);
    }
    modul.PlanSpeichern(automatischeDaten());
}

Befehlsergebnis Planbefehle::WaehleSprachenfolge(int zeilenindex, const std::string& krz) {
    const auto fach = Getrimmt(ap_.Modul().Planzeilen.Zeilen.at(zeilenindex).FachBez);
    return aufgezeichnet("Sprachenfolge " + fach, [&] {
        speichereSprachwahl(zeilenindex, Sprachspalte::Folge, krz);
        return neuGelesenUndGeprueft();
    });
}

Befehlsergebnis Planbefehle::WaehleBeginnJahrgang(int zeilenindex, const std::string& krz) {
    const auto fach = Getrimmt(ap_.Modul().Planzeilen.Zeilen.at(zeilenindex).FachBez);
    return aufgezeichnet("ab Jg. " + fach, [&] {
        speichereSprachwahl(zeilenindex, Sprachspalte::Beginn, krz);
        return neuGelesenUndGeprueft();
    });
}

// The choice is made on the plan as saving makes it, inside a transaction that is rolled back,
// and the rows in memory are put back as they were: the window can ask before courses go.
std::vector<Zellaenderung> Planbefehle::FolgenDerSprachwahl(int zeilenindex, Sprachspalte spalte,
                                                            const std::string& krz) {
    auto& modul = ap_.Modul();
    if (modul.Planzeilen.Bearbeitet()) modul.PlanSpeichern(automatischeDaten());
    const int position = modul.Planzeilen.Position;
    const auto planVorher = modul.Planzeilen.Zeilen;
    const auto schuelerVorher = modul.Schuelerzeilen;
    const auto stelleWiederHer = [&] {
        if (modul.Planzeilen.Bearbeitet()) modul.PlanVerwerfen();
        modul.Planzeilen.Zeilen = planVorher;
        modul.Schuelerzeilen = schuelerVorher;
        modul.OeffnePruefPlan(ap_.AktuelleSchuelerID());
        modul.BerechneZellzustaende();
        stellePositionWiederHer(position);
    };
    std::vector<Zellaenderung> folgen;
    try {
        Versuch probe(modul.Verbindung);
        speichereSprachwahl(zeilenindex, spalte, krz);
        folgen = GeaenderteZellen(planVorher, modul.Planzeilen.Zeilen);
    } catch (const EingabeFehler&) {
        // a choice the rules refuse removes nothing
    } catch (...) {
        stelleWiederHer();
        throw;
    }
    stelleWiederHer();
    return folgen;
}

bool Planbefehle::TastenErlaubt() const {
    return ap_.DateiGeoeffnet() && ap_.Modul().Sprachfolgemodus == 0;
}

bool Planbefehle::KursartAenderbar(int zeilenindex, Halbjahr halbjahr) {
    waehleZeile(zeilenindex);
    return !ap_.Modul().NurLesen(halbjahr);
}

bool Planbefehle::SprachenfolgeAenderbar(int zeilenindex) {
    waehleZeile(zeilenindex);
    return !sprachenfolgeNurLesen_;
}

bool Planbefehle::BeginnJahrgangAenderbar(int zeilenindex) {
    waehleZeile(zeilenindex);
    return !ap_.Modul().NurLesen(PlanFeld::FS_BeginnJg);
}

// ------------------------------------------------------------------- the whole plan

Befehlsergebnis Planbefehle::Hochschreiben(int eintrag, Halbjahresbereich gewaehlt) {
    auto& modul = ap_.Modul();
    const auto bereich = HochschreibBereich(eintrag, gewaehlt);
    if (!HochschreibenErlaubt(bereich, Getrimmt(modul.Schuldaten.AenderungenErlauben))) {
        Befehlsergebnis abgelehnt;
        abgelehnt.abgelehnt = "Die ausgewählte Hochschreibungsart ist nicht erlaubt.";
        return abgelehnt;
    }
    return aufgezeichnet(bereichsschritt("Hochschreiben", bereich), [&] {
        const int position = modul.Planzeilen.Position;
        const auto id = ap_.AktuelleSchuelerID();
        try {
            modul.KursartenHochschreiben(id, bereich.von, false, bereich.bis);
        } catch (...) {
            modul.OeffnePlan(id);
            throw;
        }
        modul.OeffnePlan(id);
        stellePositionWiederHer(position);
        return geprueft();
    });
}

Befehlsergebnis Planbefehle::Zuruecksetzen(bool abEF1) {
    auto& modul = ap_.Modul();
    const Halbjahresbereich bereich{abEF1 ? Halbjahr::EF1 : Halbjahr::Q11, Halbjahr::Q22};
    return aufgezeichnet(bereichsschritt("Löschen", bereich), [&] {
        const int position = modul.Planzeilen.Position;
        const auto id = ap_.AktuelleSchuelerID();
        try {
            // The whole reset is one change of the plan.
            EinBefehl zuruecksetzen(modul.Verbindung);
            for (int i = 0; i < static_cast<int>(modul.Planzeilen.Zeilen.size()); ++i) {
                modul.Planzeilen.Position = i;
                modul.PlanBearbeiten();
                LeereBelegung(modul.Planzeilen.Bearbeitung(), abEF1);
                modul.PlanSpeichern(automatischeDaten());
            }
            zuruecksetzen.Abschliessen();
        } catch (...) {
            modul.PlanVerwerfen();
            modul.OeffnePlan(id);
            modul.OeffnePruefPlan(id);
            modul.BerechneZellzustaende();
            throw;
        }
        stellePositionWiederHer(position);
        auto ergebnis = geprueft();
        folgeBeratungsdatum();
        return ergebnis;
    });
}

// Going back or forth is a change of the plan: the check and the counselling date follow.
Befehlsergebnis Planbefehle::AlsEinSchritt(const std::string& name,
                                           const std::function<void()>& befehle) {
    // The commands within record into the outer step and save within its transaction.
    return aufgezeichnet(name, [&] {
        befehle();
        auto ergebnis = geprueft();
        folgeBeratungsdatum();
        return ergebnis;
    });
}

Befehlsergebnis Planbefehle::Rueckgaengig() {
    if (!verlauf_.KannRueckgaengig()) return {};
    const auto vorher = ap_.Modul().Planzeilen.Zeilen;
    verlauf_.Rueckgaengig(automatischeDaten());
    auto ergebnis = geprueft();
    folgeBeratungsdatum();
    ergebnis.geaendert = GeaenderteZellen(vorher, ap_.Modul().Planzeilen.Zeilen);
    return ergebnis;
}

Befehlsergebnis Planbefehle::Wiederholen() {
    if (!verlauf_.KannWiederholen()) return {};
    const auto vorher = ap_.Modul().Planzeilen.Zeilen;
    verlauf_.Wiederholen(automatischeDaten());
    auto ergebnis = geprueft();
    folgeBeratungsdatum();
    ergebnis.geaendert = GeaenderteZellen(vorher, ap_.Modul().Planzeilen.Zeilen);
    return ergebnis;
}

}  // namespace wevo
