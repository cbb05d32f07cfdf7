#include "planfile/Arbeitsdatenbank.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <utility>

#include "database/Befehl.h"
#include "jet/TextCodec.h"
#include "jet/ValueText.h"

namespace wevo {

namespace {

using jet::ColumnType;

// The SQLite type a Jet column keeps when no schema says otherwise.
std::string sqliteTypDer(const jet::Column& spalte) {
    switch (spalte.type) {
        case ColumnType::Text:
            return "VARCHAR(" + std::to_string(spalte.length / 2) + ")";
        case ColumnType::Memo:
            return "TEXT";
        case ColumnType::Byte:
            return "TINYINT";
        case ColumnType::Int:
            return "SMALLINT";
        case ColumnType::Long:
            return "INTEGER";
        case ColumnType::Float:
            return "REAL";
        case ColumnType::Double:
            return "DOUBLE";
        case ColumnType::Money:
        case ColumnType::Numeric:
            return "NUMERIC";
        case ColumnType::DateTime:
            return "DATETIME";
        case ColumnType::Boolean:
            return "BOOLEAN";
        case ColumnType::Binary:
        case ColumnType::Ole:
            return "BLOB";
        case ColumnType::Guid:
            return "TEXT";
    }
    return "BLOB";
}

using Spaltentyp = std::function<std::string(const jet::Table&, const jet::Column&)>;

void legeAn(Arbeitsdatenbank& db, const jet::Table& tabelle, const Spaltentyp& typ) {
    std::vector<Spaltenerklaerung> spalten;
    spalten.reserve(tabelle.columns.size());
    for (const auto& spalte : tabelle.columns)
        spalten.push_back({spalte.name, typ(tabelle, spalte)});
    LegeTabelleAn(db, tabelle.name, spalten);
}

// A column that holds the same value in every row of its table.
struct Festwert {
    std::size_t spalte;
    Tabellenwert wert;
};

// Rows as SQLite takes them in from a source: only the columns that hold a value in some row
// (the others stay NULL without SQLite asking for them), and of them only those whose value
// changes from row to row (one that holds the same in every row is given once). Texts and
// blobs are handed over where the source keeps them until its next row; the other kinds go
// through a text of the source's own.
class Jetzeilen : public Zeilenquelle {
  public:
    // The indexes of the table's columns the source fills, ascending.
    const std::vector<std::size_t>& Spalten() const { return spalten_; }
    // The columns given once for all rows, ascending.
    const std::vector<Festwert>& Feste() const { return feste_; }
    // False when the table has no row.
    bool HatZeilen() const { return hatZeilen_; }

    void column(int index, Spaltenwert& wert) override {
        const std::size_t spalte = spalten_[static_cast<std::size_t>(index)];
        if (const jet::Value* v = Wert(spalte)) setze(*v, spalte, wert);
    }

  protected:
    // `belegt` has a mark for each column that holds a value in some row, `feste` the columns
    // among them that hold the same in every row. The source fills at least one column: the
    // first of `feste` when they are all, the first column when the rows hold nothing but NULL,
    // so that the rows are still inserted.
    Jetzeilen(const std::vector<char>& belegt, std::vector<Festwert> feste, bool hatZeilen)
        : hatZeilen_(hatZeilen), feste_(std::move(feste)), texte_(belegt.size()) {
        auto fest = feste_.begin();
        for (std::size_t i = 0; i < belegt.size(); ++i) {
            if (fest != feste_.end() && fest->spalte == i) {
                ++fest;
            } else if (belegt[i]) {
                spalten_.push_back(i);
            }
        }
        if (spalten_.empty() && !feste_.empty()) {
            spalten_.push_back(feste_.front().spalte);
            feste_.erase(feste_.begin());
        }
        if (spalten_.empty() && !belegt.empty()) spalten_.push_back(0);
    }

    // The value of column `spalte` of the current row, kept until the next row; nullptr for
    // NULL.
    virtual const jet::Value* Wert(std::size_t spalte) = 0;

  private:
    void setze(const jet::Value& v, std::size_t spalte, Spaltenwert& wert) {
        std::visit(
            [&](const auto& w) {
                using T = std::decay_t<decltype(w)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                } else if constexpr (std::is_same_v<T, bool>) {
                    wert.integer(w ? 1 : 0);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    wert.integer(w);
                } else if constexpr (std::is_same_v<T, double>) {
                    wert.real(w);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    wert.text(w);
                } else if constexpr (std::is_same_v<T, jet::Bytes>) {
                    wert.blob(w);
                } else {
                    wert.text(alsText(w, spalte));
                }
            },
            v);
    }

    // The text of a Currency, Decimal, Date/Time or GUID value, kept until the next row.
    template <typename T>
    const std::string& alsText(const T& w, std::size_t spalte) {
        auto& text = texte_[spalte];
        if constexpr (std::is_same_v<T, jet::Money>) {
            text = jet::moneyText(w);
        } else if constexpr (std::is_same_v<T, jet::Decimal>) {
            text = jet::decimalText(w);
        } else if constexpr (std::is_same_v<T, jet::DateTime>) {
            text = jet::dateTimeText(w);
        } else {
            text = jet::guidText(w);
        }
        return text;
    }

    std::vector<std::size_t> spalten_;
    bool hatZeilen_;
    std::vector<Festwert> feste_;
    std::vector<std::string> texte_;
};

// The rows of a table held in memory.
class Tabellenzeilen : public Jetzeilen {
  public:
    explicit Tabellenzeilen(const jet::Table& tabelle)
        : Jetzeilen(Belegt(tabelle), {}, !tabelle.rows.empty()), tabelle_(tabelle) {}

    bool next() override { return ++naechste_ <= tabelle_.rows.size(); }

  private:
    static std::vector<char> Belegt(const jet::Table& tabelle) {
        std::vector<char> belegt(tabelle.columns.size());
        for (const auto& zeile : tabelle.rows) {
            for (std::size_t i = 0; i < zeile.size() && i < belegt.size(); ++i)
                if (!std::holds_alternative<std::monostate>(zeile[i])) belegt[i] = true;
        }
        return belegt;
    }

    const jet::Value* Wert(std::size_t spalte) override {
        const auto& zeile = tabelle_.rows[naechste_ - 1];
        return spalte < zeile.size() ? &zeile[spalte] : nullptr;
    }

    const jet::Table& tabelle_;
    std::size_t naechste_ = 0;
};

// The rows of a table decoded from the pages of its file one at a time.
class Dateizeilen : public Jetzeilen {
  public:
    Dateizeilen(const jet::DatabaseReader& datei, std::size_t tabelle)
        : Dateizeilen(datei, tabelle, Durchsicht(datei, tabelle)) {}

    bool next() override {
        if (!zeilen_.next()) return false;
        // room for the UTF-8 of every text the row holds, so that none moves while SQLite
        // takes the row's values
        const std::size_t platz = jet::utf8Bound(zeilen_.row().size());
        if (zeilentext_.size() < platz) zeilentext_.resize(platz);
        zeilentextBelegt_ = 0;
        return true;
    }

    // Texts, most of a planning file's values, go from the page into one text per column kept
    // from the row before, and whole numbers straight from the page, without a value between;
    // the other kinds go through their value.
    void column(int index, Spaltenwert& wert) override {
        const std::size_t spalte = Spalten()[static_cast<std::size_t>(index)];
        switch (art_[spalte]) {
            case Art::Text:
                if (std::span<const std::uint8_t> gespeichert;
                    zeilen_.row().storedText(spalte, gespeichert))
                    wert.text(ZeilentextAus(gespeichert));
                return;
            case Art::Memo:
                if (zeilen_.row().text(spalte, textpuffer_[spalte])) wert.text(textpuffer_[spalte]);
                return;
            case Art::Ganzzahl:
                if (std::int64_t zahl = 0; zeilen_.row().integer(spalte, zahl)) wert.integer(zahl);
                return;
            case Art::Wert:
                Jetzeilen::column(index, wert);
                return;
        }
    }

  private:
    // How a column's values are handed over.
    enum class Art : char { Text, Memo, Ganzzahl, Wert };

    static Art ArtDer(jet::ColumnType typ) {
        switch (typ) {
            case jet::ColumnType::Text:
                return Art::Text;
            case jet::ColumnType::Memo:
                return Art::Memo;
            case jet::ColumnType::Byte:
            case jet::ColumnType::Int:
            case jet::ColumnType::Long:
            case jet::ColumnType::Boolean:
                return Art::Ganzzahl;
            default:
                return Art::Wert;
        }
    }

    // Which columns may hold a value in some row, which of them hold the same in every row,
    // and whether there is a row: one pass over the rows' null masks, or-ed together, and over
    // the values of the columns that have not changed yet, until every column has shown a value
    // and every one a second. A column is taken as filled as soon as a row marks it, even where
    // that row has no entry for it; it then goes in as NULL, as SQLite would leave it.
    struct Befund {
        std::vector<char> belegt;
        std::vector<Festwert> feste;
        bool hatZeilen = false;
    };

    static Befund Durchsicht(const jet::DatabaseReader& datei, std::size_t tabelle) {
        const auto& spalten = datei.layout().tables[tabelle].columns;
        Befund befund{std::vector<char>(spalten.size()), {}, false};
        std::vector<std::uint8_t> gesehen;   // the null masks of the rows so far, or-ed
        std::vector<Gleichbleibend> gleich;  // the columns unchanged so far
        std::size_t offen = spalten.size();
        auto zeilen = datei.rows(tabelle);
        while (zeilen.next()) {
            const bool erste = !befund.hatZeilen;
            befund.hatZeilen = true;
            if (erste) {
                gleich = Gleichbleibende(zeilen.row(), spalten);
            } else {
                BehalteGleichgebliebene(zeilen.row(), gleich);
            }
            if (OderMaske(zeilen.row().presenceMask(), gesehen) || erste)
                offen = MarkiereBelegte(spalten, gesehen, befund.belegt);
            if (offen == 0 && gleich.empty()) break;
        }
        for (const auto& g : gleich) befund.feste.push_back(g.AlsFestwert());
        return befund;
    }

    // A Text or whole-number column with the value it held in every row so far, as stored
    // (texts in the file's bytes, which stay while the rows are read).
    struct Gleichbleibend {
        std::size_t spalte;
        Art art;
        std::span<const std::uint8_t> text;
        std::int64_t zahl = 0;

        // The same column's value in `zeile`; none when it is NULL or of another kind.
        static std::optional<Gleichbleibend> In(const jet::RowView& zeile, std::size_t spalte,
                                                Art art) {
            Gleichbleibend g{spalte, art, {}, 0};
            if (art == Art::Text && zeile.storedText(spalte, g.text)) return g;
            if (art == Art::Ganzzahl && zeile.integer(spalte, g.zahl)) return g;
            return std::nullopt;
        }
        bool GleichIn(const jet::RowView& zeile) const {
            const auto dort = In(zeile, spalte, art);
            return dort && dort->zahl == zahl &&
                   std::equal(text.begin(), text.end(), dort->text.begin(), dort->text.end());
        }
        Festwert AlsFestwert() const {
            if (art == Art::Ganzzahl) return {spalte, zahl};
            std::string utf8;
            jet::appendStoredText(text, utf8);
            return {spalte, std::move(utf8)};
        }
    };

    // The columns of the first row that hold a Text or whole-number value.
    static std::vector<Gleichbleibend> Gleichbleibende(const jet::RowView& zeile,
                                                       const std::vector<jet::Column>& spalten) {
        std::vector<Gleichbleibend> gleich;
        for (std::size_t i = 0; i < spalten.size(); ++i)
            if (auto g = Gleichbleibend::In(zeile, i, ArtDer(spalten[i].type)))
                gleich.push_back(*g);
        return gleich;
    }

    // Drops from `gleich` the columns whose value in `zeile` is another.
    static void BehalteGleichgebliebene(const jet::RowView& zeile,
                                        std::vector<Gleichbleibend>& gleich) {
        std::erase_if(gleich, [&](const Gleichbleibend& g) { return !g.GleichIn(zeile); });
    }

    // Ors `maske` into `gesehen`; true when it sets a bit that was not set.
    static bool OderMaske(std::span<const std::uint8_t> maske, std::vector<std::uint8_t>& gesehen) {
        if (gesehen.size() < maske.size()) gesehen.resize(maske.size());
        bool neu = false;
        for (std::size_t i = 0; i < maske.size(); ++i) {
            neu = neu || (maske[i] & ~gesehen[i]) != 0;
            gesehen[i] |= maske[i];
        }
        return neu;
    }

    // Marks the columns `gesehen` shows filled (Yes/No columns are never NULL); the number of
    // columns still unmarked.
    static std::size_t MarkiereBelegte(const std::vector<jet::Column>& spalten,
                                       const std::vector<std::uint8_t>& gesehen,
                                       std::vector<char>& belegt) {
        std::size_t offen = 0;
        for (std::size_t i = 0; i < spalten.size(); ++i) {
            const std::size_t n = spalten[i].number;
            belegt[i] = belegt[i] || spalten[i].type == jet::ColumnType::Boolean ||
                        (n / 8 < gesehen.size() && (gesehen[n / 8] >> (n % 8) & 1) != 0);
            if (!belegt[i]) ++offen;
        }
        return offen;
    }

    Dateizeilen(const jet::DatabaseReader& datei, std::size_t tabelle, const Befund& befund)
        : Jetzeilen(befund.belegt, befund.feste, befund.hatZeilen),
          zeilen_(datei.rows(tabelle)),
          werte_(befund.belegt.size()),
          textpuffer_(befund.belegt.size()) {
        for (const auto& c : datei.layout().tables[tabelle].columns) art_.push_back(ArtDer(c.type));
    }

    // The stored text of a column of the current row as UTF-8, written behind the texts of the
    // row's other columns.
    std::string_view ZeilentextAus(std::span<const std::uint8_t> gespeichert) {
        char* ziel = zeilentext_.data() + zeilentextBelegt_;
        const std::size_t laenge = jet::writeStoredText(gespeichert, ziel);
        zeilentextBelegt_ += laenge;
        return {ziel, laenge};
    }

    const jet::Value* Wert(std::size_t spalte) override {
        zeilen_.row().value(spalte, werte_[spalte]);
        return &werte_[spalte];
    }

    jet::RowCursor zeilen_;
    std::vector<jet::Value> werte_;        // the current row's values, as far as SQLite took them
    std::vector<std::string> textpuffer_;  // the same of the Memo columns
    std::vector<char> zeilentext_;         // the current row's texts of Text columns, in UTF-8
    std::size_t zeilentextBelegt_ = 0;     // how much of zeilentext_ they take
    std::vector<Art> art_;                 // by column
};

void fuelle(Arbeitsdatenbank& db, const jet::Table& tabelle, Jetzeilen& zeilen) {
    if (!zeilen.HatZeilen()) return;
    std::vector<std::string> spalten;
    for (const std::size_t i : zeilen.Spalten()) spalten.push_back(tabelle.columns[i].name);
    std::vector<FesteSpalte> feste;
    for (const auto& f : zeilen.Feste()) feste.push_back({tabelle.columns[f.spalte].name, f.wert});
    FuelleTabelle(db, tabelle.name, spalten, zeilen, feste);
}

// The record of the Jet definitions is JSON, written here straight into one text: it is made at
// every opening of a Jet file, and a tree of JSON objects for each of its columns costs more than
// the rows of a small table.
class Katalogtext {
  public:
    Katalogtext& feld(std::string_view name) {
        trenner();
        zitiert(name);
        out_ += ':';
        erstes_ = true;
        return *this;
    }
    Katalogtext& text(std::string_view wert) {
        trenner();
        zitiert(wert);
        return *this;
    }
    Katalogtext& zahl(std::int64_t wert) {
        trenner();
        out_ += std::to_string(wert);
        return *this;
    }
    // The shortest text that reads back as the same number; one that is none is null, as JSON
    // has no word for it.
    Katalogtext& zahl(double wert) {
        trenner();
        char puffer[32];
        const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
        if (!std::isfinite(wert) || fehler != std::errc()) {
            out_ += "null";
            return *this;
        }
        const std::string_view geschrieben(puffer, static_cast<std::size_t>(ende - puffer));
        out_ += geschrieben;
        if (geschrieben.find_first_of(".e") == std::string_view::npos) out_ += ".0";
        return *this;
    }
    Katalogtext& wahr(bool wert) {
        trenner();
        out_ += wert ? "true" : "false";
        return *this;
    }
    Katalogtext& auf(char klammer) {
        trenner();
        out_ += klammer;
        erstes_ = true;
        return *this;
    }
    Katalogtext& zu(char klammer) {
        out_ += klammer;
        erstes_ = false;
        return *this;
    }
    std::string ergebnis() && { return std::move(out_); }

  private:
    // A comma before every member of an object or array but its first.
    void trenner() {
        if (!erstes_) out_ += ',';
        erstes_ = false;
    }
    void zitiert(std::string_view wert) {
        static constexpr char ziffern[] = "0123456789abcdef";
        out_ += '"';
        for (const char c : wert) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (u < 0x20) {
                out_ += "\\u00";
                out_ += ziffern[u >> 4];
                out_ += ziffern[u & 0xF];
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }

    std::string out_;
    bool erstes_ = true;
};

void schreibeSpalte(Katalogtext& k, const jet::Column& c) {
    k.auf('{');
    k.feld("name").text(c.name);
    k.feld("type").zahl(std::int64_t{static_cast<int>(c.type)});
    k.feld("number").zahl(std::int64_t{c.number});
    k.feld("length").zahl(std::int64_t{c.length});
    k.feld("flags").zahl(std::int64_t{c.flags});
    k.feld("precision").zahl(std::int64_t{c.precision});
    k.feld("scale").zahl(std::int64_t{c.scale});
    k.feld("sortOrder").zahl(std::int64_t{c.sortOrder});
    k.feld("sortOrderVersion").zahl(std::int64_t{c.sortOrderVersion});
    k.zu('}');
}

void schreibeIndex(Katalogtext& k, const jet::Index& i) {
    k.auf('{');
    k.feld("name").text(i.name);
    k.feld("columns").auf('[');
    for (const auto& s : i.columns) {
        k.auf('{');
        k.feld("column").text(s.column);
        k.feld("ascending").wahr(s.ascending);
        k.zu('}');
    }
    k.zu(']');
    k.feld("kind").zahl(std::int64_t{static_cast<int>(i.kind)});
    k.feld("unique").wahr(i.unique);
    k.feld("ignoreNulls").wahr(i.ignoreNulls);
    k.feld("required").wahr(i.required);
    k.zu('}');
}

// What writing the file back needs of it: everything but the rows.
std::string katalog(const jet::Database& quelle) {
    Katalogtext k;
    k.auf('{');
    k.feld("format").zahl(std::int64_t{quelle.format == jet::FileFormat::Access2002 ? 2002 : 2000});
    k.feld("codePage").zahl(std::int64_t{quelle.codePage});
    k.feld("sortOrder").zahl(std::int64_t{quelle.sortOrder});
    k.feld("sortOrderVersion").zahl(std::int64_t{quelle.sortOrderVersion});
    k.feld("password").text(quelle.password);
    k.feld("created").zahl(quelle.created);
    k.feld("tables").auf('[');
    for (const auto& t : quelle.tables) {
        k.auf('{');
        k.feld("name").text(t.name);
        k.feld("columns").auf('[');
        for (const auto& c : t.columns) schreibeSpalte(k, c);
        k.zu(']');
        k.feld("indexes").auf('[');
        for (const auto& i : t.indexes) schreibeIndex(k, i);
        k.zu(']');
        k.zu('}');
    }
    k.zu(']');
    k.zu('}');
    return std::move(k).ergebnis();
}

// Fills the table `tabelle` of the file into the working database.
using Fuellen = std::function<void(Arbeitsdatenbank&, std::size_t tabelle)>;

// Whether a table of the file goes into the working database at all.
using Anlegen = std::function<bool(const jet::Table&)>;

bool alle(const jet::Table&) {
    return true;
}

void schreibe(const jet::Database& quelle, Arbeitsdatenbank& ziel, const Spaltentyp& typ,
              bool mitKatalog, const Fuellen& fuellen, const Anlegen& anlegen = alle) {
    EinBefehl befehl(ziel);
    for (std::size_t t = 0; t < quelle.tables.size(); ++t) {
        if (!anlegen(quelle.tables[t])) continue;
        legeAn(ziel, quelle.tables[t], typ);
        fuellen(ziel, t);
    }
    if (mitKatalog) SpeichereJetKatalog(ziel, katalog(quelle));
    befehl.Abschliessen();
}

Fuellen ausDemSpeicher(const jet::Database& quelle) {
    return [&](Arbeitsdatenbank& db, std::size_t t) {
        Tabellenzeilen zeilen(quelle.tables[t]);
        fuelle(db, quelle.tables[t], zeilen);
    };
}

Fuellen ausDerDatei(const jet::DatabaseReader& quelle) {
    return [&](Arbeitsdatenbank& db, std::size_t t) {
        Dateizeilen zeilen(quelle, t);
        fuelle(db, quelle.layout().tables[t], zeilen);
    };
}

// The working database's type of a column: the planning schema's, else that of its Jet type.
std::string arbeitstyp(const jet::Table& t, const jet::Column& c) {
    auto typ = SchemaTypDer(t.name, c.name);
    return typ ? std::move(*typ) : sqliteTypDer(c);
}

}  // namespace

void BaueArbeitsdatenbank(const jet::Database& quelle, Arbeitsdatenbank& ziel) {
    const Neuaufbau aufbau(ziel);
    schreibe(quelle, ziel, arbeitstyp, true, ausDemSpeicher(quelle));
}

void BaueArbeitsdatenbank(const jet::DatabaseReader& quelle, Arbeitsdatenbank& ziel) {
    const Neuaufbau aufbau(ziel);
    schreibe(quelle.layout(), ziel, arbeitstyp, true, ausDerDatei(quelle));
}

void BaueAuszug(const jet::DatabaseReader& quelle, Arbeitsdatenbank& ziel, const Auszug& auszug) {
    const auto genannt = [](std::span<const std::string_view> namen, const jet::Table& tabelle) {
        return std::any_of(namen.begin(), namen.end(), [&](std::string_view name) {
            return NameKlein(name) == NameKlein(tabelle.name);
        });
    };
    const auto zeilen = ausDerDatei(quelle);
    const Neuaufbau aufbau(ziel);
    schreibe(
        quelle.layout(), ziel, arbeitstyp, false,
        [&](Arbeitsdatenbank& db, std::size_t t) {
            if (genannt(auszug.mitZeilen, quelle.layout().tables[t])) zeilen(db, t);
        },
        [&](const jet::Table& tabelle) { return genannt(auszug.tabellen, tabelle); });
}

void SchreibeTabellen(const jet::Database& quelle, Arbeitsdatenbank& ziel) {
    schreibe(
        quelle, ziel, [](const jet::Table&, const jet::Column& c) { return sqliteTypDer(c); },
        false, ausDemSpeicher(quelle));
}

std::string NameKlein(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace wevo
