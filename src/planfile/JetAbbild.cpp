#include "planfile/JetAbbild.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "database/Arbeitstabellen.h"
#include "jet/ValueText.h"
#include "planfile/Arbeitsdatenbank.h"

namespace wevo {

namespace {

using jet::ColumnType;

// The Jet column an SQLite column of the declared type `typ` becomes.
jet::Column SpalteAusTyp(const std::string& name, std::string typ) {
    typ = NameKlein(typ);
    jet::Column c;
    c.name = name;
    const auto klammer = typ.find('(');
    const std::string art = typ.substr(0, klammer);
    const auto breite = klammer == std::string::npos ? 0 : std::atoi(typ.c_str() + klammer + 1);
    if (art == "varchar" || art == "char" || art == "string") {
        c.type = ColumnType::Text;
        c.length = static_cast<std::uint16_t>(2 * std::clamp(breite > 0 ? breite : 255, 1, 255));
    } else if (art == "text" || art == "memo") {
        c.type = ColumnType::Memo;
    } else if (art == "tinyint") {
        c.type = ColumnType::Byte;
    } else if (art == "smallint") {
        c.type = ColumnType::Int;
    } else if (art.find("int") != std::string::npos) {
        c.type = ColumnType::Long;
    } else if (art == "real" || art == "float") {
        c.type = ColumnType::Float;
    } else if (art == "double") {
        c.type = ColumnType::Double;
    } else if (art == "numeric") {
        c.type = ColumnType::Numeric;
        c.precision = 28;
        c.scale = 10;
    } else if (art == "datetime" || art == "date") {
        c.type = ColumnType::DateTime;
    } else if (art == "boolean") {
        c.type = ColumnType::Boolean;
    } else {
        c.type = ColumnType::Ole;
    }
    return c;
}

jet::Column SpalteAusJson(const nlohmann::json& j) {
    jet::Column c;
    c.name = j.at("name");
    c.type = static_cast<ColumnType>(j.at("type").get<int>());
    c.number = j.at("number");
    c.length = j.at("length");
    c.flags = j.at("flags");
    c.precision = j.at("precision");
    c.scale = j.at("scale");
    c.sortOrder = j.at("sortOrder");
    // Recorded before the version was kept: the General order of Access 2000 to 2007.
    c.sortOrderVersion = j.value("sortOrderVersion", 0);
    return c;
}

jet::Index IndexAusJson(const nlohmann::json& j) {
    jet::Index i;
    i.name = j.at("name");
    for (const auto& k : j.at("columns")) i.columns.push_back({k.at("column"), k.at("ascending")});
    i.kind = static_cast<jet::IndexKind>(j.at("kind").get<int>());
    i.unique = j.at("unique");
    i.ignoreNulls = j.at("ignoreNulls");
    i.required = j.at("required");
    return i;
}

// The Jet definitions recorded when the working database was read, by
// lower-case table name.
struct Katalog {
    jet::Database datei;  // page 0 and the tables in catalogue order, without rows
    std::map<std::string, std::size_t> tabelle;
};

std::optional<Katalog> LiesKatalog(Arbeitsdatenbank& db) {
    const auto text = LiesJetKatalog(db);
    if (!text) return std::nullopt;
    const auto j = nlohmann::json::parse(*text);
    Katalog k;
    k.datei.format =
        j.at("format") == 2002 ? jet::FileFormat::Access2002 : jet::FileFormat::Access2000;
    k.datei.codePage = j.at("codePage");
    k.datei.sortOrder = j.at("sortOrder");
    k.datei.sortOrderVersion = j.value("sortOrderVersion", 0);
    k.datei.password = j.at("password");
    k.datei.created = j.at("created");
    for (const auto& t : j.at("tables")) {
        jet::Table tabelle;
        tabelle.name = t.at("name");
        for (const auto& c : t.at("columns")) tabelle.columns.push_back(SpalteAusJson(c));
        for (const auto& i : t.at("indexes")) tabelle.indexes.push_back(IndexAusJson(i));
        k.tabelle[NameKlein(tabelle.name)] = k.datei.tables.size();
        k.datei.tables.push_back(std::move(tabelle));
    }
    return k;
}

// A number as the shortest text that reads back as it.
std::string AlsText(const Tabellenwert& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) {
        char puffer[32];
        const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, *d);
        return fehler == std::errc() ? std::string(puffer, ende) : std::string();
    }
    return {};
}

std::optional<double> AlsZahl(const Tabellenwert& v) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    const auto text = AlsText(v);
    double d = 0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (fehler != std::errc() || ende != text.data() + text.size() || text.empty())
        return std::nullopt;
    return d;
}

jet::Value GanzzahlIn(const Tabellenwert& v, std::int64_t kleinste, std::int64_t groesste) {
    const auto n = GanzzahlAus(v);
    if (!n || *n < kleinste || *n > groesste) return {};
    return *n;
}

template <typename T>
jet::Value Oder(const std::optional<T>& wert) {
    if (!wert) return {};
    return *wert;
}

// A value of the working database as its Jet column holds it.
jet::Value JetWert(const Tabellenwert& v, const jet::Column& c) {
    if (c.type == ColumnType::Boolean) return GanzzahlAus(v).value_or(0) != 0;
    if (std::holds_alternative<std::nullptr_t>(v)) return {};
    switch (c.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            return AlsText(v);
        case ColumnType::Byte:
            return GanzzahlIn(v, 0, 255);
        case ColumnType::Int:
            return GanzzahlIn(v, std::numeric_limits<std::int16_t>::min(),
                              std::numeric_limits<std::int16_t>::max());
        case ColumnType::Long:
            return GanzzahlIn(v, std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max());
        case ColumnType::Float:
        case ColumnType::Double:
            return Oder(AlsZahl(v));
        case ColumnType::Money:
            return Oder(jet::parseMoney(AlsText(v)));
        case ColumnType::Numeric: {
            const auto d = jet::parseDecimal(AlsText(v));
            return d ? Oder(jet::withScale(*d, c.scale)) : jet::Value{};
        }
        case ColumnType::DateTime:
            return Oder(jet::parseDateTime(AlsText(v)));
        case ColumnType::Guid:
            return Oder(jet::parseGuid(AlsText(v)));
        case ColumnType::Binary:
        case ColumnType::Ole:
        case ColumnType::Boolean: {
            const auto bytes = AlsText(v);
            return jet::Bytes(bytes.begin(), bytes.end());
        }
    }
    return {};
}

// The columns of the table as the file gets them: the recorded Jet column where
// there is one, a text column at least as wide as the working database declares
// it.
std::vector<jet::Column> Spalten(Arbeitsdatenbank& db, const std::string& tabelle,
                                 const jet::Table* bisher) {
    std::vector<jet::Column> spalten;
    for (const auto& [name, typ] : SpaltenDer(db, tabelle)) {
        auto neu = SpalteAusTyp(name, typ);
        const jet::Column* alt = nullptr;
        if (bisher) {
            for (const auto& c : bisher->columns)
                if (NameKlein(c.name) == NameKlein(name)) alt = &c;
        }
        if (alt) {
            auto c = *alt;
            if (c.type == ColumnType::Text && neu.type == ColumnType::Text)
                c.length = std::max(c.length, neu.length);
            spalten.push_back(c);
        } else {
            spalten.push_back(neu);
        }
        spalten.back().number = static_cast<std::uint16_t>(spalten.size() - 1);
    }
    return spalten;
}

bool HatSpalte(const std::vector<jet::Column>& spalten, const std::string& name) {
    return std::any_of(spalten.begin(), spalten.end(),
                       [&](const jet::Column& c) { return NameKlein(c.name) == NameKlein(name); });
}

std::vector<jet::Index> Indizes(const std::vector<jet::Column>& spalten, const jet::Table* bisher) {
    std::vector<jet::Index> indizes;
    if (!bisher) {
        if (HatSpalte(spalten, "ID"))
            indizes.push_back({"PrimaryKey", {{"ID", true}}, jet::IndexKind::Primary, true});
        return indizes;
    }
    for (const auto& i : bisher->indexes) {
        if (std::all_of(i.columns.begin(), i.columns.end(),
                        [&](const jet::IndexColumn& k) { return HatSpalte(spalten, k.column); }))
            indizes.push_back(i);
    }
    return indizes;
}

jet::Table Tabelle(Arbeitsdatenbank& db, const std::string& name, const jet::Table* bisher) {
    jet::Table t;
    t.name = bisher ? bisher->name : name;
    t.columns = Spalten(db, name, bisher);
    t.indexes = Indizes(t.columns, bisher);
    JedeZeileDer(db, name, [&](std::span<const Tabellenwert> werte) {
        std::vector<jet::Value> zeile;
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            zeile.push_back(JetWert(werte[i], t.columns[i]));
        t.rows.push_back(std::move(zeile));
    });
    return t;
}

}  // namespace

namespace {

// Now as a Jet date: days since 1899-12-30, the Unix epoch being day 25569.
double JetzigerZeitpunkt() {
    const auto sekunden =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return 25569.0 + sekunden / 86400.0;
}

}  // namespace

jet::Database JetAusArbeitsdatenbank(Arbeitsdatenbank& db, std::string_view datenbankKennwort) {
    const auto katalog = LiesKatalog(db);
    auto namen = ArbeitstabellenDer(db);
    // The tables of the file first, in its catalogue order, then those added
    // since.
    std::stable_sort(namen.begin(), namen.end(), [&](const auto& a, const auto& b) {
        const auto platz = [&](const std::string& n) {
            if (!katalog) return std::numeric_limits<std::size_t>::max();
            const auto it = katalog->tabelle.find(NameKlein(n));
            return it == katalog->tabelle.end() ? std::numeric_limits<std::size_t>::max()
                                                : it->second;
        };
        return platz(a) < platz(b);
    });
    jet::Database jet;
    if (katalog) {
        jet.format = katalog->datei.format;
        jet.codePage = katalog->datei.codePage;
        jet.sortOrder = katalog->datei.sortOrder;
        jet.sortOrderVersion = katalog->datei.sortOrderVersion;
        jet.created = katalog->datei.created;
    } else {
        jet.created = JetzigerZeitpunkt();
    }
    jet.password = std::string(datenbankKennwort);
    for (const auto& name : namen) {
        const jet::Table* bisher = nullptr;
        if (katalog) {
            const auto it = katalog->tabelle.find(NameKlein(name));
            if (it != katalog->tabelle.end()) bisher = &katalog->datei.tables[it->second];
        }
        jet.tables.push_back(Tabelle(db, name, bisher));
    }
    return jet;
}

}  // namespace wevo
