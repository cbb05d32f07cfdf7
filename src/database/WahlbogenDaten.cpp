/*
 * Gathers the data of the choice form from the planning database and computes the texts printed
 * with it. LiesWahlbogen reads the school row, then the student records in one query, and after
 * that fills in the subjects, hints and error count student by student. Stored dates pass through
 * Zerlege, which splits them for AlsDatum and AlsZeitstempel. The database is only read, and the
 * result holds its own copies of the values.
 */
#include "database/WahlbogenDaten.h"

#include <cctype>

namespace wevo {

namespace {

// The order fixes the meaning of the index in Kursart, AnzK and AnzS: index 2 is Q1. The entries
// also complete column names such as "Kursart_Q1", so they must match the selected columns.
constexpr std::array<const char*, 6> kHalbjahre = {"E1", "E2", "Q1", "Q2", "Q3", "Q4"};

// The digits of a stored date or time: year, month, day, hour, minute, second. None when
// the text does not start with "yyyy-mm-dd".
std::optional<std::array<std::string, 6>> Zerlege(const std::string& text) {
    // Checks the length before it reads, so a short text gives false instead of an access past its
    // end.
    const auto ziffern = [&](std::size_t von, std::size_t n) {
        if (text.size() < von + n) return false;
        for (std::size_t i = von; i < von + n; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        }
        return true;
    };
    // The order of the tests matters: each digit test proves that the text reaches up to the
    // separator tested next. For the text "2024", text[4] is the terminating null character and
    // the check fails cleanly.
    if (!ziffern(0, 4) || text[4] != '-' || !ziffern(5, 2) || text[7] != '-' || !ziffern(8, 2)) {
        return std::nullopt;
    }
    std::array<std::string, 6> teile = {
        text.substr(0, 4), text.substr(5, 2), text.substr(8, 2), "00", "00", "00"};
    for (std::size_t i = 0; i < 3; ++i) {
        // Hour, minute and second start at 11, 14 and 17. The first one missing ends the loop and
        // the rest stay "00", so "2024-03-05 14:30" gives 14, 30, 00. The characters between them
        // are not checked.
        const std::size_t von = 11 + 3 * i;
        if (!ziffern(von, 2)) break;
        teile[3 + i] = text.substr(von, 2);
    }
    return teile;
}

// Builds the placeholders for an SQL "in" list and binds the ids to them: the ids 17 and 42 give
// ":I0, :I1" with I0=17 and I1=42. `namen` must be empty on entry and must outlive `params`.
std::string Zusammen(const std::vector<std::int64_t>& ids, sql::ParamList& params,
                     std::vector<std::string>& namen) {
    std::string liste;
    namen.reserve(ids.size());  // the parameters point at these names
    for (std::size_t i = 0; i < ids.size(); ++i) {
        namen.push_back("I" + std::to_string(i));
        liste += (i ? ", :" : ":") + namen.back();
    }
    for (std::size_t i = 0; i < ids.size(); ++i) params.emplace_back(namen[i], ids[i]);
    return liste;
}

WahlbogenSchule LiesSchule(sql::Connection& db) {
    WahlbogenSchule s;
    auto q = db.query(
        "select Bezeichnung1, Bezeichnung2, Bezeichnung3, SchulformKrz, BeratungsText, "
        "Beratungshalbjahr from ABP_Schuldaten");
    if (q.next()) {
        // Filled by position, so the order here must follow the declaration of the members in
        // WahlbogenSchule. Without a school row all texts stay empty.
        s = {q.textOr("Bezeichnung1"), q.textOr("Bezeichnung2"),  q.textOr("Bezeichnung3"),
             q.textOr("SchulformKrz"), q.textOr("BeratungsText"), q.textOr("Beratungshalbjahr")};
    }
    return s;
}

WahlbogenSchueler LiesSchueler(const sql::Query& q) {
    WahlbogenSchueler s;
    s.ID = q.integerOr("ID", 0);
    s.PruefOrdnung = q.textOr("PruefOrdnung");
    s.PruefPhase = q.textOr("PruefPhase");
    // Kept optional, so a missing value stays distinct from a stored number; UnterschriftSchueler
    // then chooses the "Schülerin" wording.
    s.Geschlecht = q.integer("Geschlecht");
    s.Name = q.textOr("Name");
    s.Vorname = q.textOr("Vorname");
    s.Klasse = q.textOr("Klasse");
    s.Kommentar = q.textOr("Kommentar");
    s.DatumBeratung = AlsDatum(q.textOr("DatumBeratung"));
    s.Beratungslehrer = q.textOr("Beratungslehrer");
    s.Zeitstempel = AlsZeitstempel(q.textOr("Zeitstempel"));
    for (std::size_t i = 0; i < kHalbjahre.size(); ++i) {
        s.AnzK[i] = q.textOr(std::string("AnzK_") + kHalbjahre[i]);
        s.AnzS[i] = q.textOr(std::string("AnzS_") + kHalbjahre[i]);
    }
    s.AnzK_Summe = q.textOr("AnzK_Summe");
    s.AnzS_Summe = q.textOr("AnzS_Summe");
    return s;
}

bool IrgendeineKursart(const WahlbogenFach& f) {
    for (const auto& k : f.Kursart) {
        if (!k.empty()) return true;
    }
    return false;
}

// Subjects are joined by FachKrz, so a plan row whose key is not in ABP_Faecher does not appear.
// Aufgabenfeld sorts before Sortierung.
std::vector<WahlbogenFach> LiesFaecher(sql::Connection& db, std::int64_t id, bool alleFaecher) {
    std::vector<WahlbogenFach> faecher;
    auto q = db.query(
        "select SF.Kursart_E1, SF.Kursart_E2, SF.Kursart_Q1, SF.Kursart_Q2, SF.Kursart_Q3, "
        "SF.Kursart_Q4, SF.FS_BeginnJg, SF.Sprachenfolge, SF.AbiturFach, F.Bezeichnung "
        "from ABP_SchuelerFaecher SF, ABP_Faecher F "
        "where SF.Schueler_ID=:ID and F.FachKrz=SF.FachKrz "
        "order by SF.Aufgabenfeld, SF.Sortierung",
        {{"ID", id}});
    while (q.next()) {
        WahlbogenFach f;
        f.Bezeichnung = q.textOr("Bezeichnung");
        f.FS_BeginnJgText = FS_BeginnJgText(q.textOr("FS_BeginnJg"));
        f.Sprachenfolge = q.textOr("Sprachenfolge");
        for (std::size_t i = 0; i < kHalbjahre.size(); ++i) {
            f.Kursart[i] = q.textOr(std::string("Kursart_") + kHalbjahre[i]);
        }
        f.AbiturFach = q.textOr("AbiturFach");
        // The filter needs all six course types, so it can only run after the loop above. A
        // subject taken in a single half-year is enough to be listed.
        if (alleFaecher || IrgendeineKursart(f)) faecher.push_back(std::move(f));
    }
    return faecher;
}

std::vector<std::string> LiesHinweise(sql::Connection& db, std::int64_t id) {
    std::vector<std::string> hinweise;
    auto q = db.query(
        "select Fehlertext from ABP_SchuelerFehlermeldungen where Schueler_ID=:ID and "
        "Fehlergruppe='I' order by Sortierung",
        {{"ID", id}});
    while (q.next()) hinweise.push_back(q.textOr("Fehlertext"));
    return hinweise;
}

std::int64_t ZaehleFehler(sql::Connection& db, std::int64_t id) {
    const auto n = db.scalar(
        "select count(Schueler_ID) as ErrCnt from ABP_SchuelerFehlermeldungen where "
        "Schueler_ID=:ID and Fehlergruppe<>'I'",
        {{"ID", id}});
    // A count without grouping returns exactly one row holding an integer, 0 when nothing matches,
    // so the variant can be read as an integer directly.
    return std::get<std::int64_t>(n);
}

}  // namespace

std::string WahlbogenSchueler::Infotext() const {
    if (PruefPhase == "E") return "Sonstige Hinweise zur Einführungsphase";
    if (PruefPhase == "G") return "Sonstige Hinweise zur Gesamtlaufbahn";
    return "Sonstige Hinweise";
}

std::string WahlbogenSchueler::BelegFehlerMsg() const {
    return Fehleranzahl > 0 ? "Es liegen noch Belegungsfehler vor!" : "";
}

std::string WahlbogenSchueler::UnterschriftSchueler() const {
    return Geschlecht == 3 ? "Unterschrift des Schülers" : "Unterschrift der Schülerin";
}

std::string WahlbogenSchule::Beratungstext() const {
    std::string text = BeratungsText.empty() ? TextStandardBeratungstext : BeratungsText;
    for (auto pos = text.find("??"); pos != std::string::npos;
         pos = text.find("??", pos + Beratungshalbjahr.size())) {
        text.replace(pos, 2, Beratungshalbjahr);
    }
    return text;
}

std::string WahlbogenSchule::Titel() const {
    return "Wahlbogen für das Halbjahr " + Beratungshalbjahr + " von";
}

bool WahlbogenSchule::MitErziehungsberechtigtem() const {
    return SchulformKrz != "WB";
}

std::string FS_BeginnJgText(const std::string& fsBeginnJg) {
    return fsBeginnJg == "10" || fsBeginnJg == "11" ? "EF" : fsBeginnJg;
}

std::string AlsDatum(const std::string& gespeichert) {
    const auto t = Zerlege(gespeichert);
    return t ? (*t)[2] + "." + (*t)[1] + "." + (*t)[0] : gespeichert;
}

// The year is cut to its last two digits: "2024-03-05 14:30" becomes "05.03.24 14:30:00". A date
// without a time is shown with 00:00:00.
std::string AlsZeitstempel(const std::string& gespeichert) {
    const auto t = Zerlege(gespeichert);
    if (!t) return gespeichert;
    return (*t)[2] + "." + (*t)[1] + "." + (*t)[0].substr(2) + " " + (*t)[3] + ":" + (*t)[4] + ":" +
           (*t)[5];
}

Wahlbogen LiesWahlbogen(sql::Connection& db, const std::vector<std::int64_t>& schuelerIds,
                        bool alleFaecher) {
    Wahlbogen bogen;
    bogen.Schule = LiesSchule(db);
    // Without ids there is no list to build; the result still carries the school's lines.
    if (schuelerIds.empty()) return bogen;
    sql::ParamList params;
    std::vector<std::string> namen;
    // `params` refers to the strings in `namen`, so both live in this function until the query has
    // run.
    const auto liste = Zusammen(schuelerIds, params, namen);
    {
        auto q = db.query(
            "select S.ID, S.PruefOrdnung, S.PruefPhase, S.Geschlecht, S.Name, S.Vorname, "
            "S.Klasse, S.Kommentar, S.DatumBeratung, S.Beratungslehrer, S.Zeitstempel, "
            "S.AnzK_E1, S.AnzK_E2, S.AnzK_Q1, S.AnzK_Q2, S.AnzK_Q3, S.AnzK_Q4, S.AnzS_E1, "
            "S.AnzS_E2, S.AnzS_Q1, S.AnzS_Q2, S.AnzS_Q3, S.AnzS_Q4, S.AnzS_Summe, S.AnzK_Summe "
            "from ABP_Schueler S where S.ID in (" +
                liste + ") order by S.Klasse, S.Name, S.Vorname",
            params);
        while (q.next()) bogen.Schueler.push_back(LiesSchueler(q));
    }
    // Runs after the block above has closed the student query. The rows are changed in place,
    // which keeps the order by class, surname and first name.
    for (auto& s : bogen.Schueler) {
        s.Faecher = LiesFaecher(db, s.ID, alleFaecher);
        s.Hinweise = LiesHinweise(db, s.ID);
        s.Fehleranzahl = ZaehleFehler(db, s.ID);
    }
    return bogen;
}

}  // namespace wevo
