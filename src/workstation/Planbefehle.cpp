#include "workstation/Planbefehle.h"

#include <array>
#include <cctype>
#include <stdexcept>

#include "database/Befehl.h"
#include "regulations/Vocabulary.h"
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
    ap_.DM().Heute = [this] { return heute(); };
}

std::string Planbefehle::heute() const {
    return Jetzt().substr(0, 10);
}

// ------------------------------------------------------------------------------ the steps

Befehlsergebnis Planbefehle::aufgezeichnet(const std::string& name,
                                           const std::function<Befehlsergebnis()>& befehl) {
    Befehlsergebnis ergebnis;
    auto& dm = ap_.DM();
    const auto vorher = dm.Planzeilen.Zeilen;
    try {
        // The save, the check's messages and counts and the counselling date reach the file in
        // one transaction, with one commit.
        EinBefehl einBefehl(dm.Verbindung);
        verlauf_.Aufzeichnen(name, [&] { ergebnis = befehl(); });
        einBefehl.Abschliessen();
    } catch (...) {
        // What the failed command left in edit is not saved.
        dm.PlanVerwerfen();
        throw;
    }
    ergebnis.geaendert = GeaenderteZellen(vorher, dm.Planzeilen.Zeilen);
    return ergebnis;
}

// Makes the row current; the cells the student may not change become read-only.
void Planbefehle::waehleZeile(int zeilenindex) {
    auto& dm = ap_.DM();
    if (dm.Planzeilen.Bearbeitet()) dm.PlanSpeichern(automatischeDaten());
    if (zeilenindex < 0 || zeilenindex >= static_cast<int>(dm.Planzeilen.Zeilen.size()))
        throw std::out_of_range("no plan row " + std::to_string(zeilenindex));
    dm.Planzeilen.Position = zeilenindex;
    auto& tabelle = dm.Partner.Zellen;
    const int i = tabelle.SucheZeile(dm.Plan().FachKrz.value_or(""));
    if (i < 0) return;
    const auto& zellen = tabelle.Zeilen()[i];
    for (auto h : AlleHalbjahre) dm.SetzeNurLesen(h, zellen.Zelle(h).Gesperrt);
    dm.SetzeNurLesen(PlanFeld::AbiturFach, zellen.Abitur.Gesperrt);
    dm.SetzeNurLesen(PlanFeld::FS_BeginnJg, zellen.BeginnGesperrt);
    sprachenfolgeNurLesen_ = zellen.SprachenfolgeGesperrt;
}

// The current row stays the one it was before the rows were read anew.
void Planbefehle::stellePositionWiederHer(int position) {
    auto& dm = ap_.DM();
    if (position >= 0 && position < static_cast<int>(dm.Planzeilen.Zeilen.size()))
        dm.Planzeilen.Position = position;
}

const SchuelerFachZeile& Planbefehle::zeile(int zeilenindex) {
    waehleZeile(zeilenindex);
    return ap_.DM().Plan();
}

// At least three subjects in the E-phase make a counselling: its date is today; with fewer the
// counselling and return dates are emptied.
void Planbefehle::folgeBeratungsdatum() {
    if (!autoBeratungsdatum_) return;
    auto& dm = ap_.DM();
    const auto tag = heute();
    const int faecher = ap_.Pruefer().AnzahlEPhasenFaecher();
    const auto& s = dm.Schueler();
    if (faecher < 3 && !IstLeer(s.DatumBeratung)) {
        dm.SchuelerBearbeiten();
        dm.SchuelerPuffer().DatumBeratung.reset();
        dm.SchuelerPuffer().DatumRuecklauf.reset();
        dm.SchuelerSpeichern();
    } else if (faecher >= 3 && Getrimmt(s.DatumBeratung).substr(0, 10) != tag) {
        dm.SchuelerBearbeiten();
        dm.SchuelerPuffer().DatumBeratung = tag;
        dm.SchuelerSpeichern();
    }
}

PruefErgebnis Planbefehle::Pruefe() {
    auto& dm = ap_.DM();
    if (dm.Planzeilen.Bearbeitet()) dm.PlanSpeichern(automatischeDaten());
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
    auto& dm = ap_.DM();
    const int position = dm.Planzeilen.Position;
    ap_.WaehleSchueler(ap_.AktuelleSchuelerID());
    auto ergebnis = geprueft(true);
    stellePositionWiederHer(position);
    return ergebnis;
}

// ---------------------------------------------------------------------------- cell edits

// The cell's course-type sequence, narrowed by the school profile and the combination rules
// for this half-year.
KursartFolge Planbefehle::kursartFolge(const SchuelerFachZeile& z, Halbjahr halbjahr) {
    auto& dm = ap_.DM();
    dm.Partner.Kombinationen.SetzeAktuellesHalbjahr(halbjahr);
    dm.Partner.Profil.SetzeAktuellesHalbjahr(halbjahr);
    const auto fachKrz = Getrimmt(z.FachKrz);
    const auto sk = Getrimmt(z.StatistikKrz);
    const auto& schule = dm.Schuldaten;
    const KursartZelle zelle{halbjahr,
                             ap_.Schulform(),
                             IstJa(dm.Schueler().Sportattest),
                             dm.HatBekanntenSprachbeginn(z),
                             dm.IstSpaetbeginnendeSprache(z),
                             Getrimmt(sk == "SW" ? schule.ZK_Beginn_SW : schule.ZK_Beginn_GE)};
    const auto filter = [&](std::string_view folge) {
        return FiltereKursarten(
            folge, dm.Partner.Profil.ErlaubteKursarten(fachKrz),
            dm.Partner.Kombinationen.ErlaubteKursarten(
                fachKrz, sk, PlanModul::IstReligion(sk) ? std::optional(halbjahr) : std::nullopt),
            halbjahr);
    };
    return WaehleKursartFolge(z, zelle, filter);
}

std::string Planbefehle::AngeboteneKursarten(int zeilenindex, Halbjahr halbjahr) {
    const SchuelerFachZeile z = zeile(zeilenindex);
    if (ap_.DM().NurLesen(halbjahr)) return {};
    const auto folge = kursartFolge(z, halbjahr);
    if (folge.lkFest) return "L";
    // an empty sequence empties the cell
    return folge.folge.empty() ? std::string(" ") : AngeboteneEintraege(folge.folge, z.AF12_Moegl);
}

std::string Planbefehle::AngeboteneAbiturfaecher(int zeilenindex) {
    const SchuelerFachZeile z = zeile(zeilenindex);
    if (ap_.DM().NurLesen(PlanFeld::AbiturFach)) return {};
    return AngeboteneEintraege(AbiturfachFolge(z, ap_.DM().AbiturfachKette), z.AF12_Moegl);
}

Befehlsergebnis Planbefehle::WaehleKursart(int zeilenindex, Halbjahr halbjahr,
                                           std::optional<char> eintrag) {
    auto& dm = ap_.DM();
    const auto fach = Getrimmt(dm.Planzeilen.Zeilen.at(zeilenindex).FachBez);
    if (eintrag &&
        AngeboteneKursarten(zeilenindex, halbjahr)
                .find(static_cast<char>(std::toupper(static_cast<unsigned char>(*eintrag)))) ==
            std::string::npos)
        return {};
    return aufgezeichnet(SchrittName(halbjahr, fach), [&] {
        const SchuelerFachZeile z = zeile(zeilenindex);
        if (!setzeKursartwahl(z, halbjahr, eintrag)) return Befehlsergebnis{};
        if (verwirftUnveraendert(z)) return Befehlsergebnis{};
        dm.PlanSpeichern(automatischeDaten(), Jetzt());
        auto ergebnis = geprueft();
        folgeBeratungsdatum();
        return ergebnis;
    });
}

// The click's choice applied to the current row `z`, which goes into edit; false for a locked
// cell (nothing changes then).
bool Planbefehle::setzeKursartwahl(const SchuelerFachZeile& z, Halbjahr halbjahr,
                                   std::optional<char> eintrag) {
    auto& dm = ap_.DM();
    dm.Partner.Kombinationen.SetzeAktuellesHalbjahr(halbjahr);
    dm.Partner.Profil.SetzeAktuellesHalbjahr(halbjahr);
    if (dm.NurLesen(halbjahr)) return false;
    // The cells the student may not change keep their course type also when the click
    // changes others with it.
    ProHalbjahr<bool> gesperrt;
    for (auto h : AlleHalbjahre) gesperrt[h] = dm.NurLesen(h);
    const auto setzeMit = [&](Halbjahr h, const Text& wert) {
        if (!gesperrt[h]) dm.SetzeKursart(h, wert);
    };
    dm.PlanBearbeiten();
    const auto folge = kursartFolge(z, halbjahr);
    if (folge.lkFest) {
        dm.SetzeKursart(halbjahr, "LK");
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
        dm.SetzeKursart(halbjahr, schritt.wert);
    }
    return true;
}

// The row in edit as the command left it, the edit dropped; none when the row is unchanged.
std::optional<SchuelerFachZeile> Planbefehle::verworfeneBearbeitung(const SchuelerFachZeile& z) {
    auto& dm = ap_.DM();
    if (!dm.Planzeilen.Bearbeitet()) return std::nullopt;
    auto zeile = dm.Planzeilen.Bearbeitung();
    dm.PlanVerwerfen();
    // a blank course type is saved as an empty cell
    for (auto feld : KursartFelder) {
        if (zeile.*feld && IstLeer(zeile.*feld)) (zeile.*feld).reset();
    }
    if (GeaenderteZellen({z}, {zeile}).empty()) return std::nullopt;
    return zeile;
}

std::optional<SchuelerFachZeile> Planbefehle::ProbeKursart(int zeilenindex, Halbjahr halbjahr,
                                                           char eintrag) {
    auto& dm = ap_.DM();
    const auto angeboten = AngeboteneKursarten(zeilenindex, halbjahr);
    if (angeboten.empty()) return std::nullopt;
    const bool gewaehlt = angeboten.find(eintrag) != std::string::npos;
    if (!gewaehlt && eintrag != ' ') return std::nullopt;
    const SchuelerFachZeile z = dm.Plan();
    if (gewaehlt) {
        setzeKursartwahl(z, halbjahr, eintrag);
    } else {
        // the Delete key
        dm.PlanBearbeiten();
        dm.SetzeKursart(halbjahr, std::nullopt);
    }
    return verworfeneBearbeitung(z);
}

std::optional<SchuelerFachZeile> Planbefehle::ProbeAbiturfach(int zeilenindex, char eintrag) {
    auto& dm = ap_.DM();
    if (AngeboteneAbiturfaecher(zeilenindex).find(eintrag) == std::string::npos)
        return std::nullopt;
    const SchuelerFachZeile z = dm.Plan();
    setzeAbiturwahl(z, eintrag);
    return verworfeneBearbeitung(z);
}

Befehlsergebnis Planbefehle::WaehleAbiturfach(int zeilenindex, std::optional<char> eintrag) {
    auto& dm = ap_.DM();
    const auto fach = Getrimmt(dm.Planzeilen.Zeilen.at(zeilenindex).FachBez);
    if (eintrag && AngeboteneAbiturfaecher(zeilenindex).find(*eintrag) == std::string::npos)
        return {};
    return aufgezeichnet("Abiturfach " + fach, [&] {
        const SchuelerFachZeile z = zeile(zeilenindex);
        if (!setzeAbiturwahl(z, eintrag)) return Befehlsergebnis{};
        if (verwirftUnveraendert(z)) return Befehlsergebnis{};
        dm.PlanSpeichern(automatischeDaten(), Jetzt());
        return geprueft();
    });
}

// The Abitur choice applied to the current row `z`, which goes into edit; false for a locked
// cell.
bool Planbefehle::setzeAbiturwahl(const SchuelerFachZeile& z, std::optional<char> eintrag) {
    auto& dm = ap_.DM();
    if (dm.NurLesen(PlanFeld::AbiturFach)) return false;
    dm.PlanBearbeiten();
    const auto aktuell = z.AbiturFach ? std::to_string(*z.AbiturFach) : std::string();
    const auto folge = AbiturfachFolge(z, dm.AbiturfachKette);
    const auto af12 = z.AF12_Moegl;
    const auto schritt =
        eintrag ? GewaehlterEintrag(*eintrag, folge, af12, true).value_or(KursartSchritt{})
                : NaechsteKursart(aktuell, folge, af12, true);
    dm.SetzeAbiturFach(schritt.wert ? Zahl(std::stoll(*schritt.wert)) : std::nullopt);
    return true;
}

// A cell emptied by the Delete key: its read-only state is lifted for the edit and comes back
// after it.
Befehlsergebnis Planbefehle::leere(int zeilenindex, std::optional<Halbjahr> halbjahr) {
    auto& dm = ap_.DM();
    const SchuelerFachZeile z = zeile(zeilenindex);
    const bool nurLesen = halbjahr ? dm.NurLesen(*halbjahr) : dm.NurLesen(PlanFeld::FS_BeginnJg);
    dm.PlanBearbeiten();
    if (halbjahr)
        dm.SetzeKursart(*halbjahr, std::nullopt);
    else
        dm.SetzeFeld(&SchuelerFachZeile::FS_BeginnJg, std::nullopt);
    const bool unveraendert = verwirftUnveraendert(z);
    if (!unveraendert) dm.PlanSpeichern(automatischeDaten());
    if (halbjahr)
        dm.SetzeNurLesen(*halbjahr, nurLesen);
    else
        dm.SetzeNurLesen(PlanFeld::FS_BeginnJg, nurLesen);
    return unveraendert ? Befehlsergebnis{} : geprueft();
}

// A command that leaves the edited row as it was changes nothing, not even the time stamp or
// the admission: the edit is dropped.
bool Planbefehle::verwirftUnveraendert(const SchuelerFachZeile& vorher) {
    auto& dm = ap_.DM();
    if (!GeaenderteZellen({vorher}, {dm.Planzeilen.Bearbeitung()}).empty()) return false;
    dm.PlanVerwerfen();
    return true;
}

Befehlsergebnis Planbefehle::LeereKursart(int zeilenindex, Halbjahr halbjahr) {
    const auto fach = Getrimmt(ap_.DM().Planzeilen.Zeilen.at(zeilenindex).FachBez);
    return aufgezeichnet(SchrittName(halbjahr, fach), [&] { return leere(zeilenindex, halbjahr); });
}

Befehlsergebnis Planbefehle::LeereBeginnJahrgang(int zeilenindex) {
    const auto fach = Getrimmt(ap_.DM().Planzeilen.Zeilen.at(zeilenindex).FachBez);
    return aufgezeichnet("ab Jg. " + fach, [&] { return leere(zeilenindex, std::nullopt); });
}

Befehlsergebnis Planbefehle::LeereSprachenfolge(int zeilenindex) {
    auto& dm = ap_.DM();
    const auto fach = Getrimmt(dm.Planzeilen.Zeilen.at(zeilenindex).FachBez);
    return aufgezeichnet("Sprachenfolge " + fach, [&] {
        zeile(zeilenindex);
        dm.PlanBearbeiten();
        dm.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, std::nullopt);
        dm.PlanSpeichern(automatischeDaten());
        return geprueft();
    });
}

Befehlsergebnis Planbefehle::EntferneFachbelegung(int zeilenindex) {
    auto& dm = ap_.DM();
    const auto fach = Getrimmt(dm.Planzeilen.Zeilen.at(zeilenindex).FachBez);
    return aufgezeichnet("Kursbelegungen " + fach, [&] {
        if (!leereFachzeile(zeilenindex)) return Befehlsergebnis{};
        dm.PlanSpeichern(automatischeDaten());
        auto ergebnis = neuGelesenUndGeprueft();
        folgeBeratungsdatum();
        return ergebnis;
    });
}

// Empties the unlocked cells of the row, which goes into edit; false for a row without cell
// states (nothing changes then).
bool Planbefehle::leereFachzeile(int zeilenindex) {
    auto& dm = ap_.DM();
    zeile(zeilenindex);
    auto& tabelle = dm.Partner.Zellen;
    const int i = tabelle.SucheZeile(dm.Plan().FachKrz.value_or(""));
    if (i < 0) return false;
    const Zellzeile zellen = tabelle.Zeilen()[i];
    dm.PlanBearbeiten();
    LeereFachzeile(dm.Planzeilen.Bearbeitung(), zellen);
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
    auto& dm = ap_.DM();
    zeile(zeilenindex);
    dm.PlanBearbeiten();
    const Text wert = krz.empty() ? Text() : Text(krz);
    if (spalte == Sprachspalte::Folge) {
        dm.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, wert);
    } else {
        dm.SetzeFeld(&SchuelerFachZeile::FS_BeginnJg, wert);
        if (krz == "-") dm.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, std::nullopt);
    }
    dm.PlanSpeichern(automatischeDaten());
}

Befehlsergebnis Planbefehle::WaehleSprachenfolge(int zeilenindex, const std::string& krz) {
    const auto fach = Getrimmt(ap_.DM().Planzeilen.Zeilen.at(zeilenindex).FachBez);
    return aufgezeichnet("Sprachenfolge " + fach, [&] {
        speichereSprachwahl(zeilenindex, Sprachspalte::Folge, krz);
        return neuGelesenUndGeprueft();
    });
}

Befehlsergebnis Planbefehle::WaehleBeginnJahrgang(int zeilenindex, const std::string& krz) {
    const auto fach = Getrimmt(ap_.DM().Planzeilen.Zeilen.at(zeilenindex).FachBez);
    return aufgezeichnet("ab Jg. " + fach, [&] {
        speichereSprachwahl(zeilenindex, Sprachspalte::Beginn, krz);
        return neuGelesenUndGeprueft();
    });
}

// The choice is made on the plan as saving makes it, inside a transaction that is rolled back,
// and the rows in memory are put back as they were: the window can ask before courses go.
std::vector<Zellaenderung> Planbefehle::FolgenDerSprachwahl(int zeilenindex, Sprachspalte spalte,
                                                            const std::string& krz) {
    auto& dm = ap_.DM();
    if (dm.Planzeilen.Bearbeitet()) dm.PlanSpeichern(automatischeDaten());
    const int position = dm.Planzeilen.Position;
    const auto planVorher = dm.Planzeilen.Zeilen;
    const auto schuelerVorher = dm.Schuelerzeilen;
    const auto stelleWiederHer = [&] {
        if (dm.Planzeilen.Bearbeitet()) dm.PlanVerwerfen();
        dm.Planzeilen.Zeilen = planVorher;
        dm.Schuelerzeilen = schuelerVorher;
        dm.OeffnePruefPlan(ap_.AktuelleSchuelerID());
        dm.BerechneZellzustaende();
        stellePositionWiederHer(position);
    };
    std::vector<Zellaenderung> folgen;
    try {
        Versuch probe(dm.Verbindung);
        speichereSprachwahl(zeilenindex, spalte, krz);
        folgen = GeaenderteZellen(planVorher, dm.Planzeilen.Zeilen);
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
    return ap_.DateiGeoeffnet() && ap_.DM().Sprachfolgemodus == 0;
}

bool Planbefehle::KursartAenderbar(int zeilenindex, Halbjahr halbjahr) {
    waehleZeile(zeilenindex);
    return !ap_.DM().NurLesen(halbjahr);
}

bool Planbefehle::SprachenfolgeAenderbar(int zeilenindex) {
    waehleZeile(zeilenindex);
    return !sprachenfolgeNurLesen_;
}

bool Planbefehle::BeginnJahrgangAenderbar(int zeilenindex) {
    waehleZeile(zeilenindex);
    return !ap_.DM().NurLesen(PlanFeld::FS_BeginnJg);
}

// ------------------------------------------------------------------- the whole plan

Befehlsergebnis Planbefehle::Hochschreiben(int eintrag, Halbjahresbereich gewaehlt) {
    auto& dm = ap_.DM();
    const auto bereich = HochschreibBereich(eintrag, gewaehlt);
    if (!HochschreibenErlaubt(bereich, Getrimmt(dm.Schuldaten.AenderungenErlauben))) {
        Befehlsergebnis abgelehnt;
        abgelehnt.abgelehnt = "Die ausgewählte Hochschreibungsart ist nicht erlaubt.";
        return abgelehnt;
    }
    return aufgezeichnet(bereichsschritt("Hochschreiben", bereich), [&] {
        const int position = dm.Planzeilen.Position;
        const auto id = ap_.AktuelleSchuelerID();
        try {
            dm.KursartenHochschreiben(id, bereich.von, false, bereich.bis);
        } catch (...) {
            dm.OeffnePlan(id);
            throw;
        }
        dm.OeffnePlan(id);
        stellePositionWiederHer(position);
        return geprueft();
    });
}

Befehlsergebnis Planbefehle::Zuruecksetzen(bool abEF1) {
    auto& dm = ap_.DM();
    const Halbjahresbereich bereich{abEF1 ? Halbjahr::EF1 : Halbjahr::Q11, Halbjahr::Q22};
    return aufgezeichnet(bereichsschritt("Löschen", bereich), [&] {
        const int position = dm.Planzeilen.Position;
        const auto id = ap_.AktuelleSchuelerID();
        try {
            // The whole reset is one change of the plan.
            EinBefehl zuruecksetzen(dm.Verbindung);
            for (int i = 0; i < static_cast<int>(dm.Planzeilen.Zeilen.size()); ++i) {
                dm.Planzeilen.Position = i;
                dm.PlanBearbeiten();
                LeereBelegung(dm.Planzeilen.Bearbeitung(), abEF1);
                dm.PlanSpeichern(automatischeDaten());
            }
            zuruecksetzen.Abschliessen();
        } catch (...) {
            dm.PlanVerwerfen();
            dm.OeffnePlan(id);
            dm.OeffnePruefPlan(id);
            dm.BerechneZellzustaende();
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
    const auto vorher = ap_.DM().Planzeilen.Zeilen;
    verlauf_.Rueckgaengig(automatischeDaten());
    auto ergebnis = geprueft();
    folgeBeratungsdatum();
    ergebnis.geaendert = GeaenderteZellen(vorher, ap_.DM().Planzeilen.Zeilen);
    return ergebnis;
}

Befehlsergebnis Planbefehle::Wiederholen() {
    if (!verlauf_.KannWiederholen()) return {};
    const auto vorher = ap_.DM().Planzeilen.Zeilen;
    verlauf_.Wiederholen(automatischeDaten());
    auto ergebnis = geprueft();
    folgeBeratungsdatum();
    ergebnis.geaendert = GeaenderteZellen(vorher, ap_.DM().Planzeilen.Zeilen);
    return ergebnis;
}

}  // namespace wevo
