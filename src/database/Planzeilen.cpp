/*
 * Maps rows of the planning database to typed structs and back through tables that pair each
 * column name with a struct member. When reading, lageDer matches those names against the columns
 * of a query and lies fills one struct per record; when writing, the same tables supply the text
 * and parameters of update and insert statements. A plan row draws on two tables: planSpalten for
 * what is stored with the student and fachSpalten for what is copied from the subject, and only
 * the first is written. LiesPlan lets the database join the two, while LiesAllePlaene joins them
 * in memory from subjects that were read beforehand. The course counts bypass the tables:
 * SpeichereKurszahlen writes them by name, and UebernimmKurszahlen makes the same change to a row
 * in memory.
 */
#include "database/Planzeilen.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "regulations/Vokabular.h"

namespace wevo {

namespace {

// One column of a typed row: its name and the member that holds it.
template <class Row>
struct Spalte {
    const char* name;
    // Exactly one of the three member pointers is set, because each constructor takes one member
    // type and leaves the other two null. The code below picks the conversion by asking which
    // pointer is non-null.
    Text Row::*text = nullptr;
    Zahl Row::*zahl = nullptr;
    JaNein Row::*flag = nullptr;
    constexpr Spalte(const char* n, Text Row::*t) : name(n), text(t) {}
    constexpr Spalte(const char* n, Zahl Row::*z) : name(n), zahl(z) {}
    constexpr Spalte(const char* n, JaNein Row::*f) : name(n), flag(f) {}

    // Compares as std::optional does for text and numbers: two NULLs are equal, but NULL and an
    // empty text differ. Clearing a cell to "" therefore counts as a change from NULL. The last
    // line needs no test, since a column that is neither text nor number must be a flag.
    bool Gleich(const Row& a, const Row& b) const {
        if (text) return a.*text == b.*text;
        if (zahl) return a.*zahl == b.*zahl;
        return a.*flag == b.*flag;
    }
    // Copies NULL as well, so a value already in the target does not survive an empty source.
    void Kopiere(Row& ziel, const Row& quelle) const {
        if (text) ziel.*text = quelle.*text;
        if (zahl) ziel.*zahl = quelle.*zahl;
        if (flag) ziel.*flag = quelle.*flag;
    }
};

using P = SchuelerFachZeile;
// The stored columns of ABP_SchuelerFaecher. Reading, comparing, updating and inserting plan rows
// all run over this list, so a member missing here is neither loaded nor saved, and its changes go
// unnoticed. A column of the subject must not be added, because the write statements would then
// name it in the wrong table.
const Spalte<P> planSpalten[] = {
    {"ID", &P::ID},
    {"Schueler_ID", &P::Schueler_ID},
    {"Fach_ID", &P::Fach_ID},
    {"FachKrz", &P::FachKrz},
    {"FS_BeginnJg", &P::FS_BeginnJg},
    {"Sprachenfolge", &P::Sprachenfolge},
    {"Kursart_E1", &P::Kursart_E1},
    {"Kursart_E2", &P::Kursart_E2},
    {"Kursart_Q1", &P::Kursart_Q1},
    {"Kursart_Q2", &P::Kursart_Q2},
    {"Kursart_Q3", &P::Kursart_Q3},
    {"Kursart_Q4", &P::Kursart_Q4},
    {"Punkte_E1", &P::Punkte_E1},
    {"Punkte_E2", &P::Punkte_E2},
    {"Punkte_Q1", &P::Punkte_Q1},
    {"Punkte_Q2", &P::Punkte_Q2},
    {"Punkte_Q3", &P::Punkte_Q3},
    {"Punkte_Q4", &P::Punkte_Q4},
    {"Konflikt_E1", &P::Konflikt_E1},
    {"Konflikt_E2", &P::Konflikt_E2},
    {"Konflikt_Q1", &P::Konflikt_Q1},
    {"Konflikt_Q2", &P::Konflikt_Q2},
    {"Konflikt_Q3", &P::Konflikt_Q3},
    {"Konflikt_Q4", &P::Konflikt_Q4},
    {"AbiturFach", &P::AbiturFach},
    {"Konflikt_AF", &P::Konflikt_AF},
    {"Bemerkungen", &P::Bemerkungen},
    {"Sortierung", &P::Sortierung},
    {"Fachgruppe", &P::Fachgruppe},
    {"Aufgabenfeld", &P::Aufgabenfeld},
    {"Aendern_E1", &P::Aendern_E1},
    {"Aendern_E2", &P::Aendern_E2},
    {"Aendern_Q1", &P::Aendern_Q1},
    {"Aendern_Q2", &P::Aendern_Q2},
    {"Aendern_Q3", &P::Aendern_Q3},
    {"Aendern_Q4", &P::Aendern_Q4},
    {"Markiert_Q1", &P::Markiert_Q1},
    {"Markiert_Q2", &P::Markiert_Q2},
    {"Markiert_Q3", &P::Markiert_Q3},
    {"Markiert_Q4", &P::Markiert_Q4},
    {"AbiPruefErgebnis", &P::AbiPruefErgebnis},
    {"MdlPflichtPruefung", &P::MdlPflichtPruefung},
    {"MdlPruefErgebnis", &P::MdlPruefErgebnis},
};

// Subject columns joined to a plan row, under the names the row sets give them.
const Spalte<P> fachSpalten[] = {
    {"FachBez", &P::FachBez},
    {"StatistikKrz", &P::StatistikKrz},
    {"USprache", &P::USprache},
    {"IstFS", &P::IstFS},
    {"LeitfachKrz", &P::LeitfachKrz},
    {"Leitfach2Krz", &P::Leitfach2Krz},
    {"E1", &P::E1},
    {"E2", &P::E2},
    {"Q1", &P::Q1},
    {"Q2", &P::Q2},
    {"Q3", &P::Q3},
    {"Q4", &P::Q4},
    {"AlsNeueFSInSII", &P::AlsNeueFSInSII},
    {"AF14_Moegl", &P::AF14_Moegl},
    {"AF12_Moegl", &P::AF12_Moegl},
    {"E1_S_M", &P::E1_S_M},
    {"E2_S_M", &P::E2_S_M},
    {"NurMuendlich", &P::NurMuendlich},
    {"E1_WStd", &P::E1_WStd},
    {"E2_WStd", &P::E2_WStd},
    {"Q_WStd", &P::Q_WStd},
};

using S = SchuelerZeile;
// The order affects only the order of names in the statements, since reading matches by name. The
// AnzK_, AnzS_ and PruefPhase columns are also spelled out in SpeichereKurszahlen, so renaming one
// of them has to be done in both places.
const Spalte<S> schuelerSpalten[] = {
    {"ID", &S::ID},
    {"Name", &S::Name},
    {"Vorname", &S::Vorname},
    {"Klasse", &S::Klasse},
    {"Geburtsdatum", &S::Geburtsdatum},
    {"GU_ID", &S::GU_ID},
    {"Geschlecht", &S::Geschlecht},
    {"DatumBeratung", &S::DatumBeratung},
    {"DatumRuecklauf", &S::DatumRuecklauf},
    {"Matrik_ID", &S::Matrik_ID},
    {"SPP", &S::SPP},
    {"Bilingual", &S::Bilingual},
    {"Latein", &S::Latein},
    {"Sportattest", &S::Sportattest},
    {"Kommentar", &S::Kommentar},
    {"PruefOrdnung", &S::PruefOrdnung},
    {"EMail", &S::EMail},
    {"Beratungslehrer", &S::Beratungslehrer},
    {"Zeitstempel", &S::Zeitstempel},
    {"Gliederung", &S::Gliederung},
    {"Konfession", &S::Konfession},
    {"Einsprachler_S1", &S::Einsprachler_S1},
    {"BLL_Art", &S::BLL_Art},
    {"BLL_Punkte", &S::BLL_Punkte},
    {"Zulassung", &S::Zulassung},
    {"FS2_SekI_manuell", &S::FS2_SekI_manuell},
    {"PruefPhase", &S::PruefPhase},
    {"AnzK_E1", &S::AnzK_E1},
    {"AnzK_E2", &S::AnzK_E2},
    {"AnzK_Q1", &S::AnzK_Q1},
    {"AnzK_Q2", &S::AnzK_Q2},
    {"AnzK_Q3", &S::AnzK_Q3},
    {"AnzK_Q4", &S::AnzK_Q4},
    {"AnzS_E1", &S::AnzS_E1},
    {"AnzS_E2", &S::AnzS_E2},
    {"AnzS_Q1", &S::AnzS_Q1},
    {"AnzS_Q2", &S::AnzS_Q2},
    {"AnzS_Q3", &S::AnzS_Q3},
    {"AnzS_Q4", &S::AnzS_Q4},
    {"AnzK_Summe", &S::AnzK_Summe},
    {"AnzS_Summe", &S::AnzS_Summe},
};

using D = SchuldatenZeile;
// Used for reading alone. SchuldatenZeile has no ID member, so aktualisiereGeaenderte, which takes
// its key from that member, cannot be instantiated for it.
const Spalte<D> schuldatenSpalten[] = {
    {"Schulnr", &D::Schulnr},
    {"SchulformKrz", &D::SchulformKrz},
    {"SchulformBez", &D::SchulformBez},
    {"Bezeichnung1", &D::Bezeichnung1},
    {"Bezeichnung2", &D::Bezeichnung2},
    {"Bezeichnung3", &D::Bezeichnung3},
    {"PruefOrdnung", &D::PruefOrdnung},
    {"Kennwort", &D::Kennwort},
    {"PruefPhase", &D::PruefPhase},
    {"BilingualSprachen", &D::BilingualSprachen},
    {"Beratungslehrer", &D::Beratungslehrer},
    {"BeratungslehrerEMail", &D::BeratungslehrerEMail},
    {"ZK_Beginn_GE", &D::ZK_Beginn_GE},
    {"ZK_Beginn_SW", &D::ZK_Beginn_SW},
    {"AusdruckAlleFaecher", &D::AusdruckAlleFaecher},
    {"Beratungshalbjahr", &D::Beratungshalbjahr},
    {"BeratungsText", &D::BeratungsText},
    {"MailText", &D::MailText},
    {"FS_NurMitSF", &D::FS_NurMitSF},
    {"Komprimieren", &D::Komprimieren},
    {"AenderungenErlauben", &D::AenderungenErlauben},
    {"AutoPruefModus", &D::AutoPruefModus},
    {"SMTP_User", &D::SMTP_User},
    {"SMTP_Password", &D::SMTP_Password},
    {"SMTP_Server", &D::SMTP_Server},
    {"SMTP_Port", &D::SMTP_Port},
    {"SMTP_SSL", &D::SMTP_SSL},
    {"SMTP_StartTLS", &D::SMTP_StartTLS},
};

bool gleichOhneGross(std::string_view a, std::string_view b) {
    // Equal lengths are settled first, so the loop can index b with positions of a.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative arguments other than EOF, and a plain char above
        // 127 may be negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Turns whatever type the database returned into text, so a number found in a text column is kept:
// the integer 5 becomes "5". NULL, like any other kind of value, ends as no value. The string is
// moved out, which is why the argument is an rvalue.
Text alsText(sql::Value&& v) {
    if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return std::nullopt;
}

// Where the query holds each listed column; a column missing from an older file is left out
// and stays NULL.
template <class Row>
struct Spaltenlage {
    // Points into the column table given to lageDer, so that table must outlive the layout. The
    // tables in use are constants at namespace level.
    const Spalte<Row>* spalte;
    int index;
};

template <class Row>
std::vector<Spaltenlage<Row>> lageDer(const sql::Query& q, std::span<const Spalte<Row>> spalten) {
    // The column names are fetched once per query, and each record is then read by index instead
    // of by name.
    std::vector<std::string> namen;
    for (int i = 0; i < q.columnCount(); ++i) namen.push_back(q.columnName(i));
    std::vector<Spaltenlage<Row>> lage;
    for (const auto& s : spalten) {
        // The first match wins. With "select SF.*, F.…" a name that occurs twice resolves to the
        // column further left, so the order of the select list matters.
        for (std::size_t i = 0; i < namen.size(); ++i) {
            if (gleichOhneGross(namen[i], s.name)) {
                lage.push_back({&s, static_cast<int>(i)});
                break;
            }
        }
    }
    return lage;
}

// Fills only the members named in the layout and leaves the rest alone. LiesPlan relies on this
// when it calls lies twice on one row, once for the stored and once for the subject columns. A
// flag goes through text first, as JaNein is built from it.
template <class Row>
void lies(const sql::Query& q, const std::vector<Spaltenlage<Row>>& lage, Row& row) {
    for (const auto& [s, i] : lage) {
        if (s->text)
            row.*(s->text) = alsText(q.value(i));
        else if (s->zahl)
            row.*(s->zahl) = sql::asInteger(q.value(i));
        else
            row.*(s->flag) = JaNein::AusText(alsText(q.value(i)));
    }
}

// The inverse of lies for one column. An absent value of a flag becomes SQL NULL, not an empty
// text.
template <class Row>
sql::Value wert(const Row& row, const Spalte<Row>& s) {
    if (s.text) return sql::toValue(row.*s.text);
    if (s.zahl) return sql::toValue(row.*s.zahl);
    const auto flag = (row.*s.flag).AlsText();
    return flag ? sql::Value(std::string(*flag)) : sql::Value(nullptr);
}

// Overwrites every listed column, NULLs included. Unlike reading, which skips absent columns, the
// statement names them all, so the table must have each one. ID is itself in the list, so the row
// is found by the separate key: with row.ID 7 and alteId 3, record 3 is renumbered to 7.
template <class Row>
void aktualisiere(sql::Connection& db, const char* table, std::span<const Spalte<Row>> spalten,
                  const Row& row, std::int64_t alteId) {
    std::string sqlText = std::string("update ") + table + " set ";
    sql::ParamList params;
    for (std::size_t i = 0; i < spalten.size(); ++i) {
        if (i) sqlText += ", ";
        sqlText += std::string(spalten[i].name) + "=:" + spalten[i].name;
        params.emplace_back(spalten[i].name, wert(row, spalten[i]));
    }
    sqlText += " where ID=:AlteID";
    // Named differently from :ID, which already carries the new key in the set list.
    params.emplace_back("AlteID", alteId);
    db.execute(sqlText, params);
}

// Only the columns that changed are named: a column left out costs no index entry and, when
// nothing changed, no page is written.
template <class Row>
bool aktualisiereGeaenderte(sql::Connection& db, const char* table,
                            std::span<const Spalte<Row>> spalten, const Row& alt, const Row& neu) {
    std::string sqlText;
    sql::ParamList params;
    for (const auto& s : spalten) {
        if (s.Gleich(alt, neu)) continue;
        // An empty params marks the first difference, which opens the statement; later ones add a
        // comma. If only FachKrz differs, the result is "update ABP_SchuelerFaecher set
        // FachKrz=:FachKrz where ID=:AlteID". The test must come before emplace_back, or the
        // opening would never be written.
        sqlText += params.empty() ? std::string("update ") + table + " set " : std::string(", ");
        sqlText += std::string(s.name) + "=:" + s.name;
        params.emplace_back(s.name, wert(neu, s));
    }
    if (params.empty()) return false;
    sqlText += " where ID=:AlteID";
    // The key comes from the old row, so a changed ID is written to the record that still has the
    // former one. A NULL ID is looked up as 0.
    params.emplace_back("AlteID", alt.ID.value_or(0));
    db.execute(sqlText, params);
    return true;
}

// Names every listed column and binds NULL for missing values, so a default declared in the table
// does not take effect. The row should have its ID before this call; NaechsteId supplies one.
template <class Row>
void fuegeEin(sql::Connection& db, const char* table, std::span<const Spalte<Row>> spalten,
              const Row& row) {
    std::string namen, platzhalter;
    sql::ParamList params;
    for (std::size_t i = 0; i < spalten.size(); ++i) {
        if (i) {
            namen += ", ";
            platzhalter += ", ";
        }
        namen += spalten[i].name;
        platzhalter += std::string(":") + spalten[i].name;
        params.emplace_back(spalten[i].name, wert(row, spalten[i]));
    }
    db.execute(
        std::string("insert into ") + table + " (" + namen + ") values (" + platzhalter + ")",
        params);
}

}  // namespace

std::string Getrimmt(const Text& value) {
    return value ? OhneRandzeichen(*value) : std::string();
}

// The separator stays even when a part is NULL: without a first name the text ends in ", ", and
// with neither name it is just ", ". AnzeigeText appends the class in the same way.
std::string SchuelerZeile::NameVorname() const {
    return Name.value_or("") + ", " + Vorname.value_or("");
}

std::string SchuelerZeile::GeschlechtText() const {
    // Comparing an empty optional with a number gives false, so NULL falls through to the empty
    // text like any unknown code.
    if (Geschlecht == 3) return "m";
    if (Geschlecht == 4) return "w";
    return {};
}

std::string SchuelerZeile::ZulassungText() const {
    // Case matters here: "j" gives the empty text, as NULL does.
    if (Zulassung == "J") return "zugelassen";
    if (Zulassung == "N") return "nicht zugelassen";
    return {};
}

std::string SchuelerZeile::AnzeigeText() const {
    return NameVorname() + ", " + Klasse.value_or("");
}

std::string SchuelerFachZeile::Kursartmuster(char leer) const {
    std::string muster;
    for (auto feld : KursartFelder) {
        const auto& k = this->*feld;
        // The emptiness test keeps a NUL character out of the pattern, so there are six characters
        // for six half-years. With leer '-', the cells "GK", NULL, "LK", "", NULL, NULL give
        // "G-L---". A cell holding only a blank contributes that blank, not leer.
        muster += (k && !k->empty()) ? (*k)[0] : leer;
    }
    return muster;
}

// Compares member pointers, not contents. Number columns have a null text pointer, so feld must
// point to a real member, or it would match one of them.
bool IstPlanSpalte(PlanTextFeld feld) {
    return std::any_of(std::begin(planSpalten), std::end(planSpalten),
                       [&](const Spalte<P>& s) { return s.text == feld; });
}

// The subject columns of a plan row under the names the rows give them.
const std::string FachspaltenText =
    "F.Bezeichnung as FachBez, F.StatistikKrz, F.Unterichtssprache as USprache, "
    "F.IstSprache as IstFS, F.Leitfach as LeitfachKrz, F.Leitfach2 as Leitfach2Krz, "
    "F.E1, F.E2, F.Q1, F.Q2, F.Q3, F.Q4, F.AlsNeueFSInSII, F.Abi_Moegl as AF14_Moegl, "
    "F.LK_Moegl as AF12_Moegl, F.E1_S_M, F.E2_S_M, F.NurMuendlich, F.E1_WStd, F.E2_WStd, "
    "F.Q_WStd";

std::vector<SchuelerFachZeile> LiesPlan(sql::Connection& db, std::int64_t schuelerId) {
    // Built once, on the first call. FachspaltenText expects the subject table under the alias F,
    // and its "as" names must agree with those in fachSpalten, otherwise the member silently stays
    // NULL.
    static const std::string sqlText =
        "select SF.*, " + FachspaltenText +
        " from ABP_SchuelerFaecher SF join ABP_Faecher F on F.ID = SF.Fach_ID "
        "where SF.Schueler_ID = :ID order by SF.Aufgabenfeld, SF.Sortierung";
    // The inner join drops plan rows whose Fach_ID has no subject; LiesAllePlaene does the same by
    // hand.
    std::vector<SchuelerFachZeile> rows;
    auto q = db.query(sqlText, {{"ID", schuelerId}});
    std::vector<Spaltenlage<P>> plan, fach;
    rows.reserve(64);
    while (q.next()) {
        // The layout is the same for the whole result, so it is worked out on the first record
        // only. The row type is written out in lageDer<P> because the compiler cannot deduce it
        // from an array passed as a span.
        if (rows.empty()) {
            plan = lageDer<P>(q, planSpalten);
            fach = lageDer<P>(q, fachSpalten);
        }
        SchuelerFachZeile row;
        lies(q, plan, row);
        lies(q, fach, row);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Shares Spalte::Gleich with SchreibeGeaenderteSpalten, so it returns true in exactly the cases
// where that function would write nothing.
bool GleicheGespeicherteSpalten(const SchuelerFachZeile& a, const SchuelerFachZeile& b) {
    return std::all_of(std::begin(planSpalten), std::end(planSpalten),
                       [&](const Spalte<P>& s) { return s.Gleich(a, b); });
}

std::vector<Schulfach> LiesSchulfaecher(sql::Connection& db) {
    std::vector<Schulfach> faecher;
    auto q = db.query("select F.ID, F.FachKrz, F.Sortierung, " + FachspaltenText +
                      " from ABP_Faecher F order by F.ID");
    std::vector<Spaltenlage<P>> fach;
    while (q.next()) {
        if (faecher.empty()) fach = lageDer<P>(q, fachSpalten);
        // Only the joined subject columns of Spalten are filled. Its own ID, FachKrz and
        // Sortierung stay NULL; the values of the subject are in the outer members of the same
        // names.
        Schulfach f{q.integer("ID"), q.text("FachKrz"), q.integer("Sortierung"), {}};
        lies(q, fach, f.Spalten);
        faecher.push_back(std::move(f));
    }
    return faecher;
}

std::map<std::int64_t, std::vector<SchuelerFachZeile>> LiesAllePlaene(
    sql::Connection& db, const std::vector<Schulfach>& faecher) {
    // Holds pointers into faecher, which is not changed while this function runs. Should an ID
    // occur twice, emplace keeps the first subject.
    std::map<std::int64_t, const SchuelerFachZeile*> fachspalten;
    for (const auto& f : faecher) {
        if (f.ID) fachspalten.emplace(*f.ID, &f.Spalten);
    }
    std::map<std::int64_t, std::vector<SchuelerFachZeile>> plaene;
    auto q = db.query(
        "select * from ABP_SchuelerFaecher order by Schueler_ID, Aufgabenfeld, Sortierung");
    std::vector<Spaltenlage<P>> plan;
    // A separate flag is needed because records may be skipped below, so an empty plaene does not
    // prove that this is the first record.
    bool erste = true;
    while (q.next()) {
        if (erste) plan = lageDer<P>(q, planSpalten);
        erste = false;
        SchuelerFachZeile row;
        lies(q, plan, row);
        const auto fach = row.Fach_ID ? fachspalten.find(*row.Fach_ID) : fachspalten.end();
        // A row without a subject is left out, matching the inner join of LiesPlan, and one
        // without a student has no plan to go to. A student with no remaining rows gets no entry
        // in the map, so callers have to expect a missing key.
        if (fach == fachspalten.end() || !row.Schueler_ID) continue;
        UebernimmFachspalten(row, *fach->second);
        plaene[*row.Schueler_ID].push_back(std::move(row));
    }
    return plaene;
}

void OrdnePlan(std::vector<SchuelerFachZeile>& plan) {
    std::stable_sort(plan.begin(), plan.end(), [](const auto& a, const auto& b) {
        // An empty optional sorts before any value, which puts NULL first: (NULL, 5), then (1, 2),
        // then (1, 3). The stable sort leaves ties as they were.
        return std::tie(a.Aufgabenfeld, a.Sortierung) < std::tie(b.Aufgabenfeld, b.Sortierung);
    });
}

void UebernimmFachspalten(SchuelerFachZeile& zeile, const SchuelerFachZeile& fach) {
    for (const auto& s : fachSpalten) s.Kopiere(zeile, fach);
}

// The phase only moves up, so the order of rows does not matter. With wb set, a row having only
// EF.2 gives "E2", a later one with a Q course gives "G", and another with only EF.2 leaves "G" in
// place. Without wb, the first of these already gives "G". Cells that are blank after trimming
// count as no course, and an empty plan yields "E1".
std::string PruefPhaseDesPlans(const std::vector<SchuelerFachZeile>& plan, bool wb) {
    std::string phase = "E1";
    for (const auto& row : plan) {
        const bool qPhase =
            !IstLeer(KursartIm(row, Halbjahr::Q11)) || !IstLeer(KursartIm(row, Halbjahr::Q12)) ||
            !IstLeer(KursartIm(row, Halbjahr::Q21)) || !IstLeer(KursartIm(row, Halbjahr::Q22));
        const bool ef2 = !IstLeer(KursartIm(row, Halbjahr::EF2));
        if (qPhase || (ef2 && !wb))
            phase = "G";
        else if (ef2 && phase != "G")
            phase = "E2";
    }
    return phase;
}

std::vector<SchuelerZeile> LiesSchueler(sql::Connection& db) {
    std::vector<SchuelerZeile> rows;
    auto q = db.query("select * from ABP_Schueler order by Name, Vorname");
    std::vector<Spaltenlage<S>> lage;
    while (q.next()) {
        if (rows.empty()) lage = lageDer<S>(q, schuelerSpalten);
        SchuelerZeile row;
        lies(q, lage, row);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<SchuelerZeile> LiesSchuelerZeile(sql::Connection& db, std::int64_t schuelerId) {
    auto q = db.query("select * from ABP_Schueler where ID = :ID", {{"ID", schuelerId}});
    if (!q.next()) return std::nullopt;
    SchuelerZeile row;
    lies(q, lageDer<S>(q, schuelerSpalten), row);
    return row;
}

SchuldatenZeile LiesSchuldaten(sql::Connection& db) {
    SchuldatenZeile row;
    auto q = db.query("select * from ABP_Schuldaten");
    // Takes only the first record, and without one every member stays NULL.
    if (q.next()) lies(q, lageDer<D>(q, schuldatenSpalten), row);
    return row;
}

bool IstSchuelerdatei(const SchuldatenZeile& schule) {
    // The prefix is case-sensitive, and a NULL school number counts as not a student file.
    return schule.Schulnr.value_or("").starts_with("WeVO");
}

std::int64_t NaechsteId(sql::Connection& db, const std::string& table) {
    const auto max = db.scalar("select Max(ID) as MaxID from " + table);
    // Max over an empty table is NULL, which is not an integer, so numbering starts at 1; a
    // largest ID of 41 gives 42. Nothing is reserved: two calls without an insert in between
    // return the same key, and deleting the highest row frees its number.
    const auto* n = std::get_if<std::int64_t>(&max);
    return n ? *n + 1 : 1;
}

// Only planSpalten is passed, so subject columns changed in the row in memory are not saved.
void SchreibePlanZeile(sql::Connection& db, const SchuelerFachZeile& row, std::int64_t alteId) {
    aktualisiere<P>(db, "ABP_SchuelerFaecher", planSpalten, row, alteId);
}

bool SchreibeGeaenderteSpalten(sql::Connection& db, const SchuelerFachZeile& alt,
                               const SchuelerFachZeile& neu) {
    return aktualisiereGeaenderte<P>(db, "ABP_SchuelerFaecher", planSpalten, alt, neu);
}

bool SchreibeGeaenderteSpalten(sql::Connection& db, const SchuelerZeile& alt,
                               const SchuelerZeile& neu) {
    return aktualisiereGeaenderte<S>(db, "ABP_Schueler", schuelerSpalten, alt, neu);
}

void FuegePlanZeileEin(sql::Connection& db, const SchuelerFachZeile& row) {
    fuegeEin<P>(db, "ABP_SchuelerFaecher", planSpalten, row);
}

void SchreibeSchuelerZeile(sql::Connection& db, const SchuelerZeile& row, std::int64_t alteId) {
    aktualisiere<S>(db, "ABP_Schueler", schuelerSpalten, row, alteId);
}

void FuegeSchuelerZeileEin(sql::Connection& db, const SchuelerZeile& row) {
    fuegeEin<S>(db, "ABP_Schueler", schuelerSpalten, row);
}

void LoeschePlanZeile(sql::Connection& db, std::int64_t id) {
    db.execute("delete from ABP_SchuelerFaecher where ID=:ID", {{"ID", id}});
}

bool HatSprachenfolge(sql::Connection& db, std::int64_t schuelerId) {
    const auto anzahl =
        db.scalar("select count(*) from ABP_SchuelerSprachenfolge where Schueler_ID=:ID",
                  {{"ID", schuelerId}});
    // count(*) returns one integer even when no row matches, so std::get finds the type it needs;
    // with any other type it would throw.
    return std::get<std::int64_t>(anzahl) > 0;
}

void UebernimmKurszahlen(SchuelerZeile& s, const Kurszahltexte& z) {
    // A count column takes a text that is a whole number as that number and keeps any other
    // text, which reads back as no number.
    const auto zahl = [](const std::string& text) { return sql::asInteger(sql::Value(text)); };
    // Both arrays follow the half-year order of z.kurse and z.stunden, the same as halbjahre in
    // SpeichereKurszahlen. Swapping entries in one place would make the row in memory disagree
    // with the stored one.
    constexpr Zahl S::*kurse[] = {&S::AnzK_E1, &S::AnzK_E2, &S::AnzK_Q1,
                                  &S::AnzK_Q2, &S::AnzK_Q3, &S::AnzK_Q4};
    constexpr Zahl S::*stunden[] = {&S::AnzS_E1, &S::AnzS_E2, &S::AnzS_Q1,
                                    &S::AnzS_Q2, &S::AnzS_Q3, &S::AnzS_Q4};
    for (std::size_t i = 0; i < z.kurse.size(); ++i) {
        s.*kurse[i] = zahl(z.kurse[i]);
        s.*stunden[i] = zahl(z.stunden[i]);
    }
    // The two sums and the phase are text members, so they are taken unconverted; an empty text
    // stays an empty text and does not become NULL.
    s.AnzK_Summe = z.anrechenbareKurse;
    s.AnzS_Summe = z.jahresstunden;
    s.PruefPhase = z.phasenCode;
}

void SpeichereKurszahlen(sql::Connection& db, std::int64_t schuelerId, const Kurszahltexte& z) {
    // Position i here belongs to z.kurse[i] and z.stunden[i].
    static constexpr std::array<const char*, 6> halbjahre = {"E1", "E2", "Q1", "Q2", "Q3", "Q4"};
    // Parameters refer to their names, so the names live until the statement has run.
    std::array<std::string, 12> namen;
    std::string befehl = "update ABP_Schueler set ";
    // A row that holds these values already is not written again (no page write).
    std::string unveraendert;
    sql::ParamList params;
    for (std::size_t i = 0; i < halbjahre.size(); ++i) {
        const std::string key = halbjahre[i];
        // Courses take the even slots and hours the odd ones: for Q1, i is 2, so namen[4] is "KQ1"
        // and namen[5] is "SQ1". The fixed array never moves its strings, which the parameters
        // depend on.
        namen[2 * i] = "K" + key;
        namen[2 * i + 1] = "S" + key;
        befehl +=
            "AnzK_" + key + "=:" + namen[2 * i] + ", AnzS_" + key + "=:" + namen[2 * i + 1] + ", ";
        // "is" treats NULL as an ordinary value. With "=", a NULL column could make the whole
        // condition NULL, and a row whose counts were never filled would not be updated.
        unveraendert += "AnzK_" + key + " is :" + namen[2 * i] + " and AnzS_" + key +
                        " is :" + namen[2 * i + 1] + " and ";
        params.emplace_back(namen[2 * i], z.kurse[i]);
        params.emplace_back(namen[2 * i + 1], z.stunden[i]);
    }
    // Each piece from the loop ends in a comma or an "and", so the sums and the phase must follow
    // to complete both lists. :KS, :SS and :P occur twice in the statement but are bound once, by
    // name. An unknown student ID matches no row and changes nothing.
    befehl += "AnzK_Summe=:KS, AnzS_Summe=:SS, PruefPhase=:P where ID=:ID and not (" +
              unveraendert + "AnzK_Summe is :KS and AnzS_Summe is :SS and PruefPhase is :P)";
    params.emplace_back("KS", z.anrechenbareKurse);
    params.emplace_back("SS", z.jahresstunden);
    params.emplace_back("P", z.phasenCode);
    params.emplace_back("ID", schuelerId);
    db.execute(befehl, params);
}

}  // namespace wevo
