/*
 * Builds a planning database from a JSON description. The file is parsed with a check for repeated
 * keys, then Aufbau writes the rows table by table, testing each value against the column types
 * that the freshly created schema declares. Groups and subjects are remembered while they are
 * written, because rules and plan rows are derived from them. The first error raises
 * BeschreibungsFehler with the JSON path of the faulty entry, and the surrounding transaction then
 * leaves nothing behind. BaueBeratungsdatei builds under a temporary name and renames the result
 * at the end.
 */
#include "database/Beschreibung.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "database/Schema.h"
#include "regulations/Vokabular.h"
#include "util/AnsiText.h"
#include "util/TextAndNumbers.h"

namespace wevo {

// The base class is initialised first, so both texts are still intact when the message is put
// together; the moves come afterwards. An error about the description as a whole has an empty
// path, and its message is the reason alone.
BeschreibungsFehler::BeschreibungsFehler(std::string pfad, std::string grund)
    : std::runtime_error(pfad.empty() ? grund : pfad + ": " + grund),
      pfad_(std::move(pfad)),
      grund_(std::move(grund)) {}

namespace {

using nlohmann::json;
using Zeile = std::map<std::string, sql::Value>;

// The order is that of the six fields in a half-year pattern, and each key is also the suffix of
// plan columns such as "Kursart_E1". Changing the order would shift patterns into the wrong
// columns.
constexpr std::array<std::string_view, 6> kHalbjahrKeys = {"E1", "E2", "Q1", "Q2", "Q3", "Q4"};

// ------------------------------------------------------------------------- JSON paths

std::string Feld(const std::string& basis, std::string_view key) {
    // Paths grow from the outside in: "students[0]" and "plan" give "students[0].plan", while a
    // key at the top level stands without a leading dot.
    return basis.empty() ? std::string(key) : basis + "." + std::string(key);
}
std::string Element(const std::string& basis, std::size_t index) {
    return basis + "[" + std::to_string(index) + "]";
}

// Number of characters of a UTF-8 text (continuation bytes do not count).
std::size_t Zeichenzahl(std::string_view s) {
    // A continuation byte has the form 10xxxxxx, so masking with 0xC0 leaves 0x80. "für" is four
    // bytes long, but one of them is a continuation byte, which makes three characters.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// ------------------------------------------------------------------------- dates

bool Ziffern(std::string_view s, std::size_t von, std::size_t anzahl, int& wert) {
    // The length is tested before any character is read. Callers ask for at most four digits, so
    // the sum stays far inside an int. On failure `wert` may hold a partial number and must not be
    // used.
    if (von + anzahl > s.size()) return false;
    wert = 0;
    for (std::size_t i = von; i < von + anzahl; ++i) {
        // isdigit is undefined for negative values, which a plain char above 127 can be; hence the
        // cast.
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        wert = wert * 10 + (s[i] - '0');
    }
    return true;
}

// "YYYY-MM-DD", optionally followed by " HH:MM:SS" (or "T" in place of the blank).
bool IstIsoDatum(std::string_view s) {
    int j = 0, m = 0, t = 0;
    // With just these two lengths let through, the fixed positions read below lie inside the text.
    if (!(s.size() == 10 || s.size() == 19)) return false;
    if (!Ziffern(s, 0, 4, j) || s[4] != '-' || !Ziffern(s, 5, 2, m) || s[7] != '-' ||
        !Ziffern(s, 8, 2, t))
        return false;
    using namespace std::chrono;
    // The calendar check refuses days that do not exist: "2023-02-29" has the right form but is no
    // date, "2024-02-29" is one.
    if (!year_month_day{year{j}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(t)}}
             .ok())
        return false;
    if (s.size() == 10) return true;
    int h = 0, min = 0, sek = 0;
    return (s[10] == ' ' || s[10] == 'T') && Ziffern(s, 11, 2, h) && s[13] == ':' &&
           Ziffern(s, 14, 2, min) && s[16] == ':' && Ziffern(s, 17, 2, sek) && h < 24 && min < 60 &&
           sek < 60;
}

// ------------------------------------------------------------------------- tables

struct Spalte {
    enum class Art { Text, Ganzzahl, Datum };
    std::string name;
    Art art = Art::Text;
    // Counted in characters, not in bytes.
    std::size_t breite = 0;  // 0: no limit (Memo)
    // The limits are set and tested for whole-number columns; other kinds leave them at 0.
    std::int64_t kleinste = 0, groesste = 0;
    bool pflicht = false;
};

// Turns a declared type into the rule a value is tested against. "varchar(20)" becomes a text of
// at most 20 characters, "smallint" a whole number from -32768 to 32767. A type that matches no
// branch and has no parenthesis is taken as a text without limit.
Spalte SpalteAusTyp(std::string name, std::string typ, bool pflicht) {
    Spalte s{std::move(name), Spalte::Art::Text, 0, 0, 0, pflicht};
    typ = LowerCaseAscii(typ);
    if (typ == "integer" || typ == "smallint") {
        s.art = Spalte::Art::Ganzzahl;
        const bool kurz = typ == "smallint";
        s.kleinste = kurz ? std::numeric_limits<std::int16_t>::min()
                          : std::numeric_limits<std::int32_t>::min();
        s.groesste = kurz ? std::numeric_limits<std::int16_t>::max()
                          : std::numeric_limits<std::int32_t>::max();
    } else if (typ == "datetime") {
        s.art = Spalte::Art::Datum;
    } else if (auto klammer = typ.find('('); klammer != std::string::npos) {
        // stoul stops at the first character that is no digit, so "20)" gives 20.
        s.breite = std::stoul(typ.substr(klammer + 1));
    }
    return s;
}

// One table of the planning database with its columns as the schema declares them.
class Tabelle {
  public:
    // Reads the columns once, so the table must exist by now. For a missing table the list would
    // stay empty and each key of a description would be refused as unknown.
    Tabelle(sql::Connection& db, std::string name) : name_(std::move(name)) {
        auto q = db.query("select name, type, \"notnull\" as pflicht from pragma_table_info(:T)",
                          {{"T", name_}});
        while (q.next())
            spalten_.push_back(
                SpalteAusTyp(q.textOr("name"), q.textOr("type"), q.integerOr("pflicht", 0) != 0));
    }

    // The comparison minds upper and lower case, so a description must spell a column as the
    // schema does. The pointer stays valid because the list is filled in the constructor alone.
    const Spalte* spalte(std::string_view name) const {
        auto it = std::find_if(spalten_.begin(), spalten_.end(),
                               [&](const Spalte& s) { return s.name == name; });
        return it == spalten_.end() ? nullptr : &*it;
    }

    // Column names come from the schema itself; every value travels as a parameter.
    void einfuegen(sql::Connection& db, const Zeile& zeile) const {
        // The statement names just the columns present in the row; the others get the default of
        // the schema. A row with "Bezeichnung" and "Fach" becomes "(Bezeichnung, Fach) values
        // (:Bezeichnung, :Fach)", in the sorted order of the map.
        std::string namen, platzhalter;
        sql::ParamList werte;
        for (const auto& [spalte, wert] : zeile) {
            namen += (namen.empty() ? "" : ", ") + spalte;
            platzhalter += (platzhalter.empty() ? ":" : ", :") + spalte;
            werte.emplace_back(spalte, wert);
        }
        db.execute("insert into " + name_ + " (" + namen + ") values (" + platzhalter + ")", werte);
    }

  private:
    std::string name_;
    std::vector<Spalte> spalten_;
};

// ------------------------------------------------------------------------- values

std::string TextErwartet(const Spalte& s) {
    return s.breite ? "expected a text of at most " + std::to_string(s.breite) + " characters"
                    : "expected a text";
}

sql::Value Text(const json& v, std::size_t breite, const std::string& pfad) {
    // A width of 0 stands for a memo here. Type, length and control characters are tested in this
    // order, and the first failure is the one reported.
    if (!v.is_string())
        throw BeschreibungsFehler(pfad, TextErwartet(Spalte{"", Spalte::Art::Text, breite}));
    const auto& s = v.get_ref<const std::string&>();
    if (breite && Zeichenzahl(s) > breite)
        throw BeschreibungsFehler(pfad, "longer than " + std::to_string(breite) + " characters");
    // A name or key with a control character would reach terminals and file names; only a
    // free text (a memo) may hold line breaks and tabs.
    std::string geprueft = s;
    // Line breaks and tabs are removed from a copy that serves the test alone; the stored text
    // keeps them.
    if (!breite)
        std::erase_if(geprueft, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
    const bool steuerzeichen = HasControlCharacter(geprueft);
    // The text is escaped in the message, since the raw character would otherwise reach the
    // terminal through the error itself.
    if (steuerzeichen)
        throw BeschreibungsFehler(pfad, "holds a control character: " + EscapedForTerminal(s));
    return s;
}

// Converts one JSON value into what its column stores. Null is settled first, because it is
// allowed for each kind of column unless the schema says "not null". Numbers and dates are checked
// here, texts are handed to Text with the width of the column.
sql::Value Wert(const json& v, const Spalte& s, const std::string& pfad) {
    if (v.is_null()) {
        if (s.pflicht) throw BeschreibungsFehler(pfad, "must not be null");
        return nullptr;
    }
    switch (s.art) {
        case Spalte::Art::Ganzzahl: {
            // The unsigned value has to be compared before it is read as signed:
            // 18446744073709551615 would turn into -1 as a signed number and slip through the
            // range test below.
            const bool zuGross = v.is_number_unsigned() &&
                                 v.get<std::uint64_t>() > static_cast<std::uint64_t>(s.groesste);
            // A number written with a decimal point, such as 5.0, is a floating-point value to the
            // JSON library and is refused too.
            if (!v.is_number_integer()) throw BeschreibungsFehler(pfad, "expected a whole number");
            if (zuGross || v.get<std::int64_t>() < s.kleinste || v.get<std::int64_t>() > s.groesste)
                throw BeschreibungsFehler(pfad, "number out of range");
            return v.get<std::int64_t>();
        }
        case Spalte::Art::Datum:
            if (!v.is_string() || !IstIsoDatum(v.get_ref<const std::string&>()))
                throw BeschreibungsFehler(pfad, "expected a date as \"YYYY-MM-DD\"");
            return v.get<std::string>();
        case Spalte::Art::Text:
            break;
    }
    return Text(v, s.breite, pfad);
}

// Missing, NULL and non-text values all give nullopt, so callers that must tell them apart need
// PruefePflichtspalten first.
std::optional<std::string> AlsText(const Zeile& z, const std::string& spalte) {
    auto it = z.find(spalte);
    if (it == z.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
    return std::get<std::string>(it->second);
}

// Counterpart of AlsText for whole numbers; VergibIDs relies on nullopt to recognise a row that
// still needs an ID.
std::optional<std::int64_t> AlsZahl(const Zeile& z, const std::string& spalte) {
    auto it = z.find(spalte);
    if (it == z.end() || !std::holds_alternative<std::int64_t>(it->second)) return std::nullopt;
    return std::get<std::int64_t>(it->second);
}

// An entry that is already there wins, even when it is NULL: a description that says null keeps
// the column empty instead of getting the default.
void Vorgabe(Zeile& z, std::string_view spalte, sql::Value wert) {
    z.try_emplace(std::string(spalte), std::move(wert));
}

// Returns its argument so that the test can stand directly inside a loop header or an initialiser.
const json& Objekt(const json& v, const std::string& pfad) {
    if (!v.is_object()) throw BeschreibungsFehler(pfad, "expected an object");
    return v;
}

const json& Liste(const json& v, const std::string& pfad) {
    if (!v.is_array()) throw BeschreibungsFehler(pfad, "expected a list");
    return v;
}

bool Enthaelt(std::initializer_list<std::string_view> liste, std::string_view s) {
    return std::find(liste.begin(), liste.end(), s) != liste.end();
}

// The columns of one row as the description gives them. `eigene` are keys of the description
// format that are no columns; `berechnet` are columns the builder fills itself.
Zeile LiesZeile(const json& obj, const std::string& pfad, const Tabelle& t,
                std::initializer_list<std::string_view> eigene = {},
                std::initializer_list<std::string_view> berechnet = {}) {
    Zeile z;
    for (const auto& [key, wert] : Objekt(obj, pfad).items()) {
        // These keys are skipped without a test of their value; the caller reads them itself.
        if (Enthaelt(eigene, key)) continue;
        // This has to come before the column lookup: the names are real columns, so the lookup
        // would accept a value that the builder then overwrites.
        if (Enthaelt(berechnet, key))
            throw BeschreibungsFehler(Feld(pfad, key), "filled in by the builder; leave it out");
        const Spalte* s = t.spalte(key);
        // Refusing unknown keys turns a misspelt column name into an error instead of a value that
        // is silently lost.
        if (!s) throw BeschreibungsFehler(Feld(pfad, key), "unknown key");
        z[key] = Wert(wert, *s, Feld(pfad, key));
    }
    return z;
}

// Missing and NULL are treated alike; an empty text passes. Callers rely on this test when they
// dereference the result of AlsText without looking.
void PruefePflichtspalten(const Zeile& z, const std::string& pfad,
                          std::initializer_list<std::string_view> spalten) {
    for (auto name : spalten) {
        auto it = z.find(std::string(name));
        if (it == z.end() || std::holds_alternative<std::nullptr_t>(it->second))
            throw BeschreibungsFehler(Feld(pfad, name), "required");
    }
}

// Rows without an ID get the next free key (largest ID + 1), in the order of the list.
void VergibIDs(std::vector<Zeile>& zeilen, const std::string& pfad) {
    // The given IDs are collected from the whole list before any is assigned, because a later row
    // may claim a number that an earlier one would otherwise receive. Rows with the IDs none, 7,
    // none end up as 8, 7, 9; a list without any ID starts at 1.
    std::set<std::int64_t> vergeben;
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        if (auto id = AlsZahl(zeilen[i], "ID"); id && !vergeben.insert(*id).second)
            throw BeschreibungsFehler(Feld(Element(pfad, i), "ID"), "another row has this ID");
    }
    std::int64_t groesste = vergeben.empty() ? 0 : *vergeben.rbegin();
    for (auto& z : zeilen) {
        if (!AlsZahl(z, "ID")) z["ID"] = ++groesste;
    }
}

// ------------------------------------------------------------------------- fixed rows

struct Gruppenzeile {
    const char* fach;
    const char* bezeichnung;
    const char* gruppe;
    int aufgabenfeld;
    // Without a value the column Sortierung is stored as NULL.
    std::optional<int> sortierung;
};

// Subject groups of a school that describes none. Aufgabenfeld orders the plan: languages and
// arts, social sciences, mathematics and sciences, religion, sport, deepening and project courses.
constexpr Gruppenzeile kGruppenAllgemein[] = {
    {"D", "Deutsch", "D", 1, 10},
    {"E", "Englisch", "FS", 2, 20},
    {"F", "Französisch", "FS", 2, 21},
    {"L", "Latein", "FS", 2, 22},
    {"S", "Spanisch", "FS", 2, 23},
    {"I", "Italienisch", "FS", 2, 24},
    {"N", "Niederländisch", "FS", 2, 25},
    {"R", "Russisch", "FS", 2, 26},
    {"G", "Griechisch", "FS", 2, 27},
    {"T", "Türkisch", "FS", 2, 28},
    {"KU", "Kunst", "MS", 3, 60},
    {"MU", "Musik", "MS", 3, 61},
    {"LI", "Literatur", "ME", 3, 62},
    {"IV", "Instrumentalpraktischer Grundkurs", "ME", 3, 63},
    {"IN", "Instrumentalpraktischer Grundkurs (Ensemble)", "ME", 3, 64},
    {"VO", "Vokalpraktischer Grundkurs", "ME", 3, 65},
    {"M", "Mathematik", "M", 5, 80},
    {"BI", "Biologie", "NW", 5, 81},
    {"PH", "Physik", "NW", 5, 82},
    {"CH", "Chemie", "NW", 5, 83},
    {"IF", "Informatik", "WN", 5, 84},
    {"TC", "Technik", "WN", 5, 85},
    {"KR", "Katholische Religionslehre", "RE", 6, 90},
    {"ER", "Evangelische Religionslehre", "RE", 6, 91},
    {"HR", "Jüdische Religionslehre", "RE", 6, 92},
    {"AR", "Alevitische Religionslehre", "RE", 6, 93},
    {"YR", "Syrisch-orthodoxe Religionslehre", "RE", 6, 94},
    {"RE", "Religionslehre", "RE", 6, 95},
    {"IR", "Islamische Religionslehre", "RE", 6, 96},
    {"SP", "Sport", "SP", 7, 100},
    {"VX", "Vertiefungsfach", "VX", 8, 110},
    {"PX", "Projektkurs", "PX", 8, 111},
};
// Social sciences for each school form other than "WB", including an empty one. The list is
// appended to the general groups, so its keys must not occur there.
constexpr Gruppenzeile kGruppenGesellschaftGymnasial[] = {
    {"GE", "Geschichte", "GW", 4, 70},  {"SW", "Sozialwissenschaften", "GW", 4, 71},
    {"EK", "Erdkunde", "GW", 4, 72},    {"PA", "Pädagogik", "GW", 4, 73},
    {"RK", "Rechtskunde", "GW", 4, 74}, {"PS", "Psychologie", "GW", 4, 75},
    {"PL", "Philosophie", "GW", 4, 76},
};
// The counterpart for the school form "WB". Shared keys differ in their group and sorting: "PA"
// belongs to "GS" with 74 here, but to "GW" with 73 in the list above.
constexpr Gruppenzeile kGruppenGesellschaftWeiterbildung[] = {
    {"GW", "Geschichte/Sozialwissenschaften", "GW", 4, 70},
    {"SL", "Sozialwissenschaften/Politik", "GS", 4, 71},
    {"VW", "Volkswirtschaftslehre", "GS", 4, 72},
    {"PS", "Psychologie", "GS", 4, 73},
    {"PA", "Pädagogik", "GS", 4, 74},
    {"EK", "Erdkunde", "GS", 4, 75},
    {"RK", "Rechtskunde", "GS", 4, 76},
    {"PL", "Philosophie", "GW", 4, 77},
};

// Rows every planning database holds: Islamic religion and the languages begun in the EF.
constexpr Gruppenzeile kGruppeIslamischeReligion = {"IR", "Islamische Religionslehre", "RE", 6,
                                                    std::nullopt};
// These rows are added one by one where the key is missing, also to groups that a description
// lists itself.
constexpr Gruppenzeile kGruppenNeueSprachen[] = {
    {"A0", "Arabisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"Z0", "Neugriechisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"U0", "Rumänisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"T0", "Türkisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"S0", "Spanisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"R0", "Russisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"P0", "Polnisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"O0", "Portugiesisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"N0", "Niederländisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"L0", "Lateinisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"F0", "Französisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"K0", "Japanisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"I0", "Italienisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"H0", "Hebräisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"G0", "Griechisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"E0", "Englisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
    {"C0", "Chinesisch, Beginn in der Einführungsphase", "FS", 2, std::nullopt},
};

// Gives a built-in group the same shape as a row read from JSON, so that both go through merke and
// einfuegen alike.
Zeile AlsZeile(const Gruppenzeile& g) {
    Zeile z{{"Fach", g.fach},
            {"Bezeichnung", g.bezeichnung},
            {"FachgruppeKrz", g.gruppe},
            {"Aufgabenfeld", g.aufgabenfeld},
            {"Sortierung", nullptr}};
    if (g.sortierung) z["Sortierung"] = *g.sortierung;
    return z;
}

struct Kursartzeile {
    const char* kursart;
    const char* klartext;
};
// Used when the description has no "courseTypes". The position decides the sorting, from 1 for "S"
// to 6 for "AT".
constexpr Kursartzeile kKursarten[] = {
    {"S", "schriftlich"}, {"M", "mündlich"},        {"LK", "Leistungskurs"},
    {"ZK", "Zusatzkurs"}, {"V", "Vertiefungskurs"}, {"AT", "Attest"},
};

// ------------------------------------------------------------------------- the builder

struct Fach {
    std::int64_t id;
    std::string krz;
    // Links a subject to its group: planZeile looks this key up among the groups, not the
    // subject's own key.
    std::string statistikKrz;
    sql::Value sortierung;
};

// The two values of a group that planZeile copies into the plan rows of its subjects.
struct Gruppe {
    sql::Value fachgruppe;
    sql::Value aufgabenfeld;
};

// Course types, points or change marks of the six half-years: "S S LK LK LK LK", "-" = none.
std::array<sql::Value, 6> LiesHalbjahrMuster(const json& v, std::size_t breite,
                                             const std::string& pfad) {
    if (!v.is_string())
        throw BeschreibungsFehler(pfad, "expected six fields EF.1 … Q2.2 separated by blanks");
    // Runs of blanks count as one separator, so a gap cannot stand for an empty field and "-" has
    // to hold the place.
    std::istringstream felder(v.get<std::string>());
    std::vector<std::string> teile;
    for (std::string teil; felder >> teil;) teile.push_back(teil);
    if (teile.size() != kHalbjahrKeys.size())
        throw BeschreibungsFehler(pfad,
                                  "expected six fields EF.1 … Q2.2 separated by blanks, "
                                  "\"-\" for none; found " +
                                      std::to_string(teile.size()));
    // In "S S - - - -" the first two entries become texts, while the loop skips the other four and
    // leaves them as the array was created.
    std::array<sql::Value, 6> werte;
    for (std::size_t i = 0; i < teile.size(); ++i) {
        if (teile[i] == "-") continue;
        if (Zeichenzahl(teile[i]) > breite)
            throw BeschreibungsFehler(pfad, "field " + std::to_string(i + 1) + " \"" + teile[i] +
                                                "\" is longer than " + std::to_string(breite) +
                                                " characters");
        werte[i] = teile[i];
    }
    return werte;
}

// Writes the described content in one pass. The database must already hold the schema, because the
// Tabelle members read their columns during construction. Connection and description are held by
// reference and have to outlive the object. The remembered groups, the subject list and the
// running plan row ID carry results from one step to the next, so an object is meant for a single
// call of schreibe.
class Aufbau {
  public:
    Aufbau(sql::Connection& db, const json& beschreibung)
        : db_(db),
          schuldaten_(db, "ABP_Schuldaten"),
          fachgruppen_(db, "ABP_Fachgruppen"),
          faecher_(db, "ABP_Faecher"),
          kursarten_(db, "ABP_Kursarten"),
          kombi_(db, "ABP_NichtMoeglAbiFachKombi"),
          schueler_(db, "ABP_Schueler"),
          plan_(db, "ABP_SchuelerFaecher"),
          sprachen_(db, "ABP_SchuelerSprachenfolge"),
          lehrer_(db, "ABP_Lehrer"),
          b_(Objekt(beschreibung, "")) {
        // Sections are looked up by name later, and a missing one is allowed. Without this test a
        // misspelt "subject" would therefore just yield a database without subjects.
        for (const auto& [key, wert] : b_.items()) {
            if (!Enthaelt({"description", "school", "groups", "subjects", "courseTypes", "rules",
                           "students", "teachers"},
                          key))
                throw BeschreibungsFehler(key, "unknown key");
            if (key == "description" && !wert.is_string())
                throw BeschreibungsFehler(key, "expected a text");
        }
    }

    // The order matters. The school row supplies the school form for the default groups and the
    // examination regulation for the students. Groups and subjects must be known before the
    // students, whose plan rows copy values from both, and subjects before the rules, which need
    // their IDs.
    void schreibe() {
        const Zeile schule = schreibeSchule();
        schreibeGruppen(AlsText(schule, "SchulformKrz").value_or(""));
        schreibeFaecher();
        schreibeKursarten();
        schreibeRegeln();
        schreibeSchueler(schule);
        schreibeLehrer();
    }

  private:
    // Null when the description lacks the section; each writer decides for itself whether that
    // means defaults or no rows.
    const json* teil(const char* key) const {
        auto it = b_.find(key);
        return it == b_.end() ? nullptr : &*it;
    }

    // A row is written even without a "school" section and then consists of the defaults. The
    // completed row is returned, so later steps see the defaults as well.
    Zeile schreibeSchule() {
        Zeile z = teil("school") ? LiesZeile(*teil("school"), "school", schuldaten_) : Zeile{};
        Vorgabe(z, "SchulformKrz", "GY");
        Vorgabe(z, "Beratungshalbjahr", "EF.1");
        Vorgabe(z, "Komprimieren", "N");
        Vorgabe(z, "FS_NurMitSF", "J");
        Vorgabe(z, "AutoPruefModus", "J");
        schuldaten_.einfuegen(db_, z);
        return z;
    }

    // Described groups replace the built-in general and social science lists altogether. The rows
    // for Islamic religion and the newly begun languages are then added if missing. Rows are
    // collected first and inserted last, in the order described groups, religion, languages.
    void schreibeGruppen(const std::string& schulform) {
        std::vector<Zeile> zeilen;
        if (const json* gruppen = teil("groups")) {
            for (std::size_t i = 0; i < Liste(*gruppen, "groups").size(); ++i) {
                const auto pfad = Element("groups", i);
                zeilen.push_back(LiesZeile((*gruppen)[i], pfad, fachgruppen_));
                PruefePflichtspalten(zeilen.back(), pfad, {"Fach"});
                // The test has to precede merke, which would overwrite the earlier group of the
                // same key in the map.
                if (gruppen_.count(*AlsText(zeilen.back(), "Fach")))
                    throw BeschreibungsFehler(Feld(pfad, "Fach"), "another group has this key");
                merke(zeilen.back());
            }
        } else {
            for (const auto& g : kGruppenAllgemein) zeilen.push_back(AlsZeile(g));
            if (schulform == "WB") {
                for (const auto& g : kGruppenGesellschaftWeiterbildung)
                    zeilen.push_back(AlsZeile(g));
            } else {
                for (const auto& g : kGruppenGesellschaftGymnasial) zeilen.push_back(AlsZeile(g));
            }
            for (const auto& z : zeilen) merke(z);
        }
        if (!gruppen_.count(kGruppeIslamischeReligion.fach)) {
            zeilen.push_back(AlsZeile(kGruppeIslamischeReligion));
            merke(zeilen.back());
        }
        for (const auto& g : kGruppenNeueSprachen) {
            // Case is ignored here: a described group "s0" keeps the built-in row "S0" from being
            // added.
            if (!gruppenKlein_.count(LowerCaseAscii(g.fach))) {
                zeilen.push_back(AlsZeile(g));
                merke(zeilen.back());
            }
        }
        for (const auto& z : zeilen) fachgruppen_.einfuegen(db_, z);
    }

    // Records a group twice: with its values under the exact key for the plan rows, and as a
    // lower-case key for the test of the languages. A column that the row lacks is remembered as
    // NULL.
    void merke(const Zeile& gruppe) {
        const auto fach = AlsText(gruppe, "Fach").value_or("");
        const auto wert = [&](const char* spalte) {
            auto it = gruppe.find(spalte);
            return it == gruppe.end() ? sql::Value(nullptr) : it->second;
        };
        gruppen_[fach] = Gruppe{wert("FachgruppeKrz"), wert("Aufgabenfeld")};
        gruppenKlein_.insert(LowerCaseAscii(fach));
    }

    void schreibeFaecher() {
        const json* liste = teil("subjects");
        // Without subjects the list stays empty, so students get no plan rows and any rule fails
        // for want of its subjects.
        if (!liste) return;
        std::vector<Zeile> zeilen;
        std::map<std::string, std::size_t> schluessel;  // key in lower case → index
        for (std::size_t i = 0; i < Liste(*liste, "subjects").size(); ++i) {
            const auto pfad = Element("subjects", i);
            Zeile z = LiesZeile((*liste)[i], pfad, faecher_);
            PruefePflichtspalten(z, pfad, {"FachKrz", "Bezeichnung", "StatistikKrz"});
            const auto krz = *AlsText(z, "FachKrz");
            // Keys that differ only in case count as equal, because rules find their subjects
            // without regard to case and could not tell "d" from "D".
            if (!schluessel.emplace(LowerCaseAscii(krz), i).second)
                throw BeschreibungsFehler(Feld(pfad, "FachKrz"),
                                          "another subject has the key \"" + krz + "\"");
            VorgabenFach(z, i);
            zeilen.push_back(std::move(z));
        }
        // Must wait until the whole list is read, since it needs to know each ID given. The insert
        // loop follows because later steps work with the final IDs.
        VergibIDs(zeilen, "subjects");
        for (const auto& z : zeilen) {
            faecher_.einfuegen(db_, z);
            faecherListe_.push_back(Fach{*AlsZahl(z, "ID"), *AlsText(z, "FachKrz"),
                                         *AlsText(z, "StatistikKrz"), z.at("Sortierung")});
        }
    }

    // Completes a subject row; whatever the description sets is kept, apart from a blank teaching
    // language. The defaults allow the subject in all six half-years, in the Abitur and as an
    // advanced course.
    static void VorgabenFach(Zeile& z, std::size_t index) {
        // Unlike the defaults below, this one also replaces NULL and a text that is empty after
        // trimming.
        if (auto sprache = AlsText(z, "Unterichtssprache");
            !sprache || OhneRandzeichen(*sprache).empty())
            z["Unterichtssprache"] = "D";
        Vorgabe(z, "IstSprache", "N");
        Vorgabe(z, "AlsNeueFSInSII", "N");
        for (auto hj : kHalbjahrKeys) Vorgabe(z, hj, "J");
        Vorgabe(z, "Abi_Moegl", "J");
        Vorgabe(z, "LK_Moegl", "J");
        Vorgabe(z, "NurMuendlich", "N");
        // Steps of ten follow the list: the first subject gets 10, the second 20.
        Vorgabe(z, "Sortierung", static_cast<std::int64_t>((index + 1) * 10));
    }

    // Plans look up the exact key, rules ignore case. The result points into faecherListe_, so it
    // must not be kept while subjects are still being added.
    const Fach* fachMitKrz(std::string_view krz, bool ohneGrossKlein) const {
        auto it = std::find_if(faecherListe_.begin(), faecherListe_.end(), [&](const Fach& f) {
            return ohneGrossKlein ? LowerCaseAscii(f.krz) == LowerCaseAscii(krz) : f.krz == krz;
        });
        return it == faecherListe_.end() ? nullptr : &*it;
    }

    void schreibeKursarten() {
        // A list in the description replaces the built-in course types entirely; an empty list
        // therefore leaves the table empty.
        if (const json* liste = teil("courseTypes")) {
            for (std::size_t i = 0; i < Liste(*liste, "courseTypes").size(); ++i) {
                const auto pfad = Element("courseTypes", i);
                Zeile z = LiesZeile((*liste)[i], pfad, kursarten_);
                PruefePflichtspalten(z, pfad, {"Kursart"});
                Vorgabe(z, "E1", "J");
                Vorgabe(z, "Sortierung", static_cast<std::int64_t>(i + 1));
                kursarten_.einfuegen(db_, z);
            }
            return;
        }
        std::int64_t sortierung = 0;
        for (const auto& k : kKursarten)
            kursarten_.einfuegen(db_, {{"Kursart", k.kursart},
                                       {"Klartext", k.klartext},
                                       {"E1", "J"},
                                       {"Sortierung", ++sortierung}});
    }

    // A rule names its subjects by key (ignoring case); ids and the rule key follow from them.
    void schreibeRegeln() {
        const json* liste = teil("rules");
        if (!liste) return;
        for (std::size_t i = 0; i < Liste(*liste, "rules").size(); ++i) {
            const auto pfad = Element("rules", i);
            Zeile z = LiesZeile((*liste)[i], pfad, kombi_, {}, {"Fach1_ID", "Fach2_ID", "PK"});
            PruefePflichtspalten(z, pfad, {"Fach1_Krz", "Fach2_Krz", "Typ"});
            const auto typ = *AlsText(z, "Typ");
            if (typ != "-" && typ != "+")
                throw BeschreibungsFehler(Feld(pfad, "Typ"), "expected \"-\" or \"+\"");
            const Fach& f1 = regelFach(z, "Fach1_Krz", pfad);
            const Fach& f2 = regelFach(z, "Fach2_Krz", pfad);
            Vorgabe(z, "Phase", "E1Q4");
            // A rule for the phase "E1Q4" is stored without course types: any given ones are
            // dropped here, before they could enter the key. This also applies when the phase was
            // left out and comes from the default above.
            if (AlsText(z, "Phase") == "E1Q4") {
                z["Kursart1"] = nullptr;
                z["Kursart2"] = nullptr;
            }
            z["Fach1_ID"] = f1.id;
            z["Fach2_ID"] = f2.id;
            const auto k1 = AlsText(z, "Kursart1").value_or("");
            const auto k2 = AlsText(z, "Kursart2").value_or("");
            // The smaller ID goes first in the key, so a pair has one key whichever way round it
            // is written. Subject 12 with "LK" against subject 5 without a course type, type "-",
            // gives "5--12-LK-". The columns of the row keep the order of the description.
            const bool ersteZuerst = f1.id <= f2.id;
            z["PK"] = ersteZuerst ? RegelSchluessel(f1.id, k1, f2.id, k2, typ)
                                  : RegelSchluessel(f2.id, k2, f1.id, k1, typ);
            kombi_.einfuegen(db_, z);
        }
    }

    // Dereferences the key without a test, so PruefePflichtspalten must have run on the row
    // before.
    const Fach& regelFach(const Zeile& z, const char* spalte, const std::string& pfad) const {
        const Fach* f = fachMitKrz(*AlsText(z, spalte), true);
        if (!f) throw BeschreibungsFehler(Feld(pfad, spalte), "no subject with this key");
        return *f;
    }

    static std::string RegelSchluessel(std::int64_t id1, const std::string& k1, std::int64_t id2,
                                       const std::string& k2, const std::string& typ) {
        return std::to_string(id1) + "-" + k1 + "-" + std::to_string(id2) + "-" + k2 + typ;
    }

    // Works in two rounds: the first reads and completes the student rows, the second inserts them
    // with their plans and languages. In between VergibIDs settles the IDs, which the dependent
    // rows refer to. Both rounds use the same index, so the row list must keep the order of the
    // JSON list.
    void schreibeSchueler(const Zeile& schule) {
        const json* liste = teil("students");
        if (!liste) return;
        std::vector<Zeile> zeilen;
        for (std::size_t i = 0; i < Liste(*liste, "students").size(); ++i) {
            const auto pfad = Element("students", i);
            Zeile z = LiesZeile((*liste)[i], pfad, schueler_, {"plan", "languages"});
            PruefePflichtspalten(z, pfad, {"Name", "Vorname"});
            // A student without a regulation of his own takes over that of the school; if the
            // school has none either, the column is NULL.
            Vorgabe(z, "PruefOrdnung",
                    schule.count("PruefOrdnung") ? schule.at("PruefOrdnung") : sql::Value(nullptr));
            for (auto flag :
                 {"SPP", "Latein", "Sportattest", "Einsprachler_S1", "FS2_SekI_manuell"})
                Vorgabe(z, flag, "N");
            Vorgabe(z, "BLL_Art", "K");
            Vorgabe(z, "Zulassung", "?");
            zeilen.push_back(std::move(z));
        }
        VergibIDs(zeilen, "students");
        for (std::size_t i = 0; i < zeilen.size(); ++i) {
            const auto pfad = Element("students", i);
            const auto id = *AlsZahl(zeilen[i], "ID");
            schueler_.einfuegen(db_, zeilen[i]);
            const auto& eintrag = (*liste)[i];
            // A missing plan is treated as an empty one, because the student needs a row for each
            // subject all the same. The presence test comes first, as reading a missing key of a
            // constant JSON object is not defined.
            schreibePlan(id, eintrag.contains("plan") ? eintrag["plan"] : json::object(),
                         Feld(pfad, "plan"));
            if (eintrag.contains("languages"))
                schreibeSprachenfolge(id, eintrag["languages"], Feld(pfad, "languages"));
        }
    }

    // One plan row per subject of the school; the description gives the taken ones.
    void schreibePlan(std::int64_t schuelerId, const json& plan, const std::string& pfad) {
        // The loop below walks the subjects of the school and would silently pass over an entry
        // that matches none; unknown keys are therefore refused up front. The key must match in
        // case, just as the find below does.
        for (const auto& eintrag : Objekt(plan, pfad).items()) {
            if (!fachMitKrz(eintrag.key(), false))
                throw BeschreibungsFehler(Feld(pfad, eintrag.key()), "no subject with this key");
        }
        for (const auto& fach : faecherListe_) {
            // A subject the plan does not mention gets a row with the default values.
            auto it = plan.find(fach.krz);
            plan_.einfuegen(db_, planZeile(schuelerId, fach, it == plan.end() ? nullptr : &*it,
                                           Feld(pfad, fach.krz)));
        }
    }

    Zeile planZeile(std::int64_t schuelerId, const Fach& fach, const json* eintrag,
                    const std::string& pfad) {
        // The ID runs on across students: with three subjects, the second student's rows get 4 to
        // 6.
        Zeile z{{"ID", ++letztePlanId_}, {"Schueler_ID", schuelerId},     {"Fach_ID", fach.id},
                {"FachKrz", fach.krz},   {"Sortierung", fach.sortierung}, {"Konflikt_AF", "N"}};
        // A subject whose statistics key belongs to no group is no error; both group columns then
        // become NULL.
        auto gruppe = gruppen_.find(fach.statistikKrz);
        z["Fachgruppe"] = gruppe == gruppen_.end() ? nullptr : gruppe->second.fachgruppe;
        z["Aufgabenfeld"] = gruppe == gruppen_.end() ? nullptr : gruppe->second.aufgabenfeld;
        for (std::size_t i = 0; i < kHalbjahrKeys.size(); ++i) {
            const std::string hj(kHalbjahrKeys[i]);
            z["Konflikt_" + hj] = "N";
            // The index counts from E1, so the two half-years of the introductory phase stay NULL
            // and Q1 to Q4 get the mark "2".
            z["Aendern_" + hj] = i >= 2 ? sql::Value("2") : sql::Value(nullptr);
        }
        // Read last, so that an entry can replace the defaults set above.
        if (eintrag) LiesPlanEintrag(*eintrag, pfad, z);
        return z;
    }

    void LiesPlanEintrag(const json& eintrag, const std::string& pfad, Zeile& z) const {
        // The short form: a plain string means the same as an object with the single key "k".
        if (eintrag.is_string()) {
            SetzeHalbjahre(z, "Kursart_", LiesHalbjahrMuster(eintrag, 5, pfad));
            return;
        }
        // Each key is optional, and one left out keeps the value planZeile has set. The keys are
        // those of the description format, not column names, so their widths (5, 2 and 1
        // characters for the patterns) are given here and not taken from the schema.
        for (const auto& [key, wert] : Objekt(eintrag, pfad).items()) {
            const auto feld = Feld(pfad, key);
            if (key == "k") {
                SetzeHalbjahre(z, "Kursart_", LiesHalbjahrMuster(wert, 5, feld));
            } else if (key == "punkte") {
                SetzeHalbjahre(z, "Punkte_", LiesHalbjahrMuster(wert, 2, feld));
            } else if (key == "aendern") {
                // A pattern sets all six half-years, so "-" also clears the default mark of Q1 to
                // Q4.
                SetzeHalbjahre(z, "Aendern_", LiesHalbjahrMuster(wert, 1, feld));
            } else if (key == "abi") {
                z["AbiturFach"] = AbiturFach(wert, feld);
            } else if (key == "jg") {
                z["FS_BeginnJg"] = wert.is_null() ? sql::Value(nullptr) : Text(wert, 2, feld);
            } else if (key == "folge") {
                z["Sprachenfolge"] = wert.is_null() ? sql::Value(nullptr) : Text(wert, 1, feld);
            } else {
                throw BeschreibungsFehler(feld, "unknown key");
            }
        }
    }

    static sql::Value AbiturFach(const json& wert, const std::string& pfad) {
        if (wert.is_null()) return nullptr;
        // The type is tested first, as reading a text as a number would throw an error without a
        // path. Unsigned values too large for a signed number turn negative and fail the test for
        // less than 0.
        if (!wert.is_number_integer() || wert.get<std::int64_t>() < 0 ||
            wert.get<std::int64_t>() > 4)
            throw BeschreibungsFehler(pfad, "expected an Abitur subject number 1 to 4 (or 0)");
        return wert.get<std::int64_t>();
    }

    static void SetzeHalbjahre(Zeile& z, const std::string& praefix,
                               const std::array<sql::Value, 6>& werte) {
        // The column name is prefix plus half-year key: "Punkte_" and index 2 give "Punkte_Q1".
        for (std::size_t i = 0; i < werte.size(); ++i)
            z[praefix + std::string(kHalbjahrKeys[i])] = werte[i];
    }

    void schreibeSprachenfolge(std::int64_t schuelerId, const json& liste,
                               const std::string& pfad) {
        // The entries are written in list order. The student's ID may not be given in them; it is
        // filled in from the student they stand under.
        for (std::size_t i = 0; i < Liste(liste, pfad).size(); ++i) {
            Zeile z = LiesZeile(liste[i], Element(pfad, i), sprachen_, {}, {"Schueler_ID"});
            z["Schueler_ID"] = schuelerId;
            sprachen_.einfuegen(db_, z);
        }
    }

    // Teachers get no defaults besides those of the schema, and no other step uses their rows.
    void schreibeLehrer() {
        const json* liste = teil("teachers");
        if (!liste) return;
        for (std::size_t i = 0; i < Liste(*liste, "teachers").size(); ++i) {
            const auto pfad = Element("teachers", i);
            Zeile z = LiesZeile((*liste)[i], pfad, lehrer_);
            PruefePflichtspalten(z, pfad, {"Name"});
            lehrer_.einfuegen(db_, z);
        }
    }

    sql::Connection& db_;
    Tabelle schuldaten_, fachgruppen_, faecher_, kursarten_, kombi_, schueler_, plan_, sprachen_,
        lehrer_;
    const json& b_;
    // Keyed by the exact spelling of the group.
    std::map<std::string, Gruppe> gruppen_;
    std::set<std::string> gruppenKlein_;
    std::vector<Fach> faecherListe_;
    // ID of the last plan row written; it is counted up before use, so the first row gets 1.
    std::int64_t letztePlanId_ = 0;
};

}  // namespace

// Reads and parses the file, with no check yet of what the description says. Errors carry an empty
// path, as they concern the file as a whole.
nlohmann::json LiesBeschreibungsdatei(const std::string& pfad) {
    std::ifstream ein(pfad);
    if (!ein) throw BeschreibungsFehler("", "cannot be read");
    // nlohmann keeps the last of two equal keys silently; a plan naming a subject twice would
    // lose one entry, so equal keys in one object are refused.
    std::vector<std::set<std::string>> offeneObjekte;
    std::optional<std::string> doppelt;
    const json::parser_callback_t pruefeSchluessel = [&](int, json::parse_event_t ereignis,
                                                         json& wert) {
        // The stack holds one set of keys per object still open, so equal keys collide only within
        // the same object: {"a":1,"b":{"a":2}} is accepted, {"a":1,"a":2} is not.
        if (ereignis == json::parse_event_t::object_start) offeneObjekte.emplace_back();
        if (ereignis == json::parse_event_t::object_end) offeneObjekte.pop_back();
        // Just the first repeated key is noted, and parsing goes on. The error is raised after the
        // parse, so a syntax error in the same file is reported in its place.
        if (ereignis == json::parse_event_t::key && !doppelt &&
            !offeneObjekte.back().insert(wert.get<std::string>()).second)
            doppelt = wert.get<std::string>();
        // Returning false would drop the element from the result.
        return true;
    };
    try {
        auto beschreibung = json::parse(ein, pruefeSchluessel);
        if (doppelt)
            throw BeschreibungsFehler("",
                                      "the key \"" + *doppelt + "\" appears twice in one object");
        return beschreibung;
    } catch (const json::exception& e) {
        // a syntax error, or a number too large for any column (out_of_range)
        throw BeschreibungsFehler("", std::string("not valid JSON (") + e.what() + ")");
    }
}

// Schema and content share one transaction: if the description proves faulty halfway, the
// exception passes the commit by and neither tables nor rows remain. The schema has to come first,
// because Aufbau reads the columns from it as soon as it is constructed.
void FuelleBeratungsdatei(sql::Connection& db, const nlohmann::json& beschreibung) {
    sql::Transaction tx(db);
    ErzeugeSchema(db);
    Aufbau(db, beschreibung).schreibe();
    tx.commit();
}

// The connection is closed on return, so a caller can move the finished file right away.
void SchreibeBeratungsdatenbank(const std::string& pfad, const nlohmann::json& beschreibung) {
    sql::Connection db(pfad, sql::OpenMode::Create);
    FuelleBeratungsdatei(db, beschreibung);
}

sql::Connection ErzeugeBeratungsdatenbank(const nlohmann::json& beschreibung) {
    auto db = sql::Connection::inMemory();
    FuelleBeratungsdatei(db, beschreibung);
    return db;
}

// Builds the file beside its target and moves it there once complete, so a failed build leaves an
// existing target as it was. On any error the temporary file is removed and the original exception
// passed on.
void BaueBeratungsdatei(const nlohmann::json& beschreibung, const std::string& zielPfad,
                        bool ersetzen) {
    namespace fs = std::filesystem;
    // Asked twice: before the build to spare useless work, and again just before the rename,
    // because the file may have appeared in the meantime and the rename would replace it.
    const auto pruefeZiel = [&] {
        if (!ersetzen && fs::exists(zielPfad))
            throw std::runtime_error(zielPfad + ": the file exists already and is not replaced");
    };
    pruefeZiel();
    // Lying in the same directory, the temporary file can be renamed instead of copied.
    const std::string tmp = zielPfad + ".tmp";
    std::error_code ignoriert;
    // A leftover from an interrupted run would otherwise be opened as the new database. A missing
    // file is no error here.
    fs::remove(tmp, ignoriert);
    try {
        SchreibeBeratungsdatenbank(tmp, beschreibung);
        // a planning file holds personal data: a new one is for its owner's eyes only
        fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        pruefeZiel();
        // The rights are already set at this point, so the file appears under its final name with
        // them in place.
        fs::rename(tmp, zielPfad);
    } catch (...) {
        // The variant with an error code does not throw, so a failed removal cannot take the place
        // of the exception being passed on.
        fs::remove(tmp, ignoriert);
        throw;
    }
}

}  // namespace wevo
