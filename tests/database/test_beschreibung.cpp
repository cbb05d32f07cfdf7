/*
 * Checks how a JSON description becomes an SQLite planning database, and what happens when the
 * description or the target file is unsuitable. Each test takes the small description built by
 * Klein, in many cases changes one spot, hands it to the function under test and reads the result
 * back through SQL. Four entry points are covered: building a new database, filling an open
 * connection, writing a file, and reading the JSON text from disk. Expected IDs, row counts and
 * joined strings follow from Klein's values, so a change there shifts expectations in several
 * tests.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "database/Beschreibung.h"
#include "support/Files.h"

using nlohmann::json;
using namespace wevo;

namespace {

// Two subjects (one with a given ID), one student with a plan for one of them.
json Klein() {
    // The six words in "k" stand for the half-years E1, E2, Q1, Q2, Q3 and Q4 in that order.
    // Subject D has no ID, no Sortierung and no plan entry on purpose, because the tests use it to
    // look at defaults.
    return json::parse(R"({
      "school": {"Schulnr": "WeVO1", "PruefOrdnung": "APO-GOSt(B)10/G8"},
      "subjects": [
        {"FachKrz": "D", "Bezeichnung": "Deutsch", "StatistikKrz": "D", "Unterichtssprache": " "},
        {"ID": 7, "FachKrz": "E6", "Bezeichnung": "Englisch", "StatistikKrz": "E", "IstSprache": "J",
         "Sortierung": 5}
      ],
      "students": [
        {"ID": 1, "Name": "Muster", "Vorname": "Anna", "Geburtsdatum": "2008-05-17",
         "plan": {"E6": {"k": "S M LK LK LK LK", "abi": 1, "jg": "6", "folge": "1"}},
         "languages": [{"FachKrz": "E6", "Reihenfolge": "1", "JahrgangVon": 6}]}
      ]})");
}

// Gives "<null>" for any result that is not text, so a query for a bare integer column also ends
// up there. Queries that mix numbers and text therefore join them with ||, which yields text.
std::string Text(sql::Connection& db, const std::string& sql) {
    auto v = db.scalar(sql);
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "<null>";
}
// Gives -1 when the result is not an integer, a value no count(*) can produce, so a wrong type
// cannot pass as a row count.
std::int64_t Zahl(sql::Connection& db, const std::string& sql) {
    auto v = db.scalar(sql);
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : -1;
}

}  // namespace

TEST(Beschreibung, SmallDescriptionFillsEveryTableWithDefaultsAndCopiedPlanFields) {
    auto db = ErzeugeBeratungsdatenbank(Klein());
    EXPECT_EQ(Text(db, "select Version from ABP_Version"), "20190324");
    // In SQL a single null makes the whole || chain null, so this one comparison also proves that
    // none of the five columns is null. Only WeVO1 comes from the description.
    EXPECT_EQ(Text(db,
                   "select SchulformKrz || Beratungshalbjahr || Komprimieren || FS_NurMitSF "
                   "|| Schulnr from ABP_Schuldaten"),
              "GYEF.1NJWeVO1");
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_Schuldaten"), 1);
    // The inner query sorts first so that the joined text shows the order given by Sortierung as
    // well as the selection.
    EXPECT_EQ(Text(db,
                   "select group_concat(Kursart, ' ') from (select Kursart from ABP_Kursarten "
                   "where E1='J' order by Sortierung)"),
              "S M LK ZK V AT");

    // Subject without ID gets largest + 1; blank language of instruction becomes German.
    EXPECT_EQ(Zahl(db, "select ID from ABP_Faecher where FachKrz='D'"), 8);
    // Read in column order, the result is N, D, J, J, J, J, N, N. The blank " " given for
    // Unterichtssprache has turned into D.
    EXPECT_EQ(Text(db,
                   "select IstSprache || Unterichtssprache || E1 || Q4 || LK_Moegl || Abi_Moegl "
                   "|| AlsNeueFSInSII || NurMuendlich from ABP_Faecher where FachKrz='D'"),
              "NDJJJJNN");

    // The student gives no PruefOrdnung of its own; the value equals the one in the school block.
    EXPECT_EQ(Text(db, "select PruefOrdnung from ABP_Schueler"), "APO-GOSt(B)10/G8");
    // One student times two subjects makes two rows, although the plan names just E6.
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_SchuelerFaecher"), 2);
    // The plan row copies key and order of its subject and group and task field of its group.
    EXPECT_EQ(Text(db,
                   "select FachKrz || '|' || Sortierung || '|' || Fachgruppe || '|' || "
                   "Aufgabenfeld || '|' || Fach_ID || '|' || AbiturFach || '|' || FS_BeginnJg "
                   "|| Sprachenfolge from ABP_SchuelerFaecher where FachKrz='E6'"),
              "E6|5|FS|2|7|1|61");
    // From "S M LK LK LK LK" the first, second, third and sixth words are read back: S, M, LK, LK.
    EXPECT_EQ(Text(db,
                   "select Kursart_E1 || Kursart_E2 || Kursart_Q1 || Kursart_Q4 from "
                   "ABP_SchuelerFaecher where FachKrz='E6'"),
              "SMLKLK");
    // The row of a subject the plan leaves out is empty, with the marks of a new row.
    EXPECT_EQ(Zahl(db,
                   "select count(*) from ABP_SchuelerFaecher where FachKrz='D' and "
                   "coalesce(Kursart_E1, Kursart_E2, Kursart_Q1, Kursart_Q2, Kursart_Q3, "
                   "Kursart_Q4, AbiturFach, Aendern_E1, Aendern_E2) is null and "
                   "Konflikt_E1 || Konflikt_Q4 || Konflikt_AF = 'NNN' and "
                   "Aendern_Q1 || Aendern_Q2 || Aendern_Q3 || Aendern_Q4 = '2222'"),
              1);
    // The pieces are student 1, subject E6, Reihenfolge 1 and JahrgangVon 6. Schueler_ID comes
    // from the student the entry is nested in.
    EXPECT_EQ(Text(db,
                   "select Schueler_ID || FachKrz || Reihenfolge || JahrgangVon from "
                   "ABP_SchuelerSprachenfolge"),
              "1E616");
}

TEST(Beschreibung, IslamicReligionAndTheLanguagesBegunInEfAreAlwaysThere) {
    auto d = Klein();
    d["groups"] =
        json::parse(R"([{"Fach": "s0", "Bezeichnung": "Spanisch neu", "FachgruppeKrz": "FS",
                                   "Aufgabenfeld": 2}, {"Fach": "D", "FachgruppeKrz": "D"}])");
    auto db = ErzeugeBeratungsdatenbank(d);
    // Two given groups, one for IR and sixteen languages. The given "s0" takes the place of S0
    // despite its lower case, so S0 is not added a second time.
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_Fachgruppen"), 2 + 1 + 16);
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_Fachgruppen where upper(Fach)='S0'"), 1);
    EXPECT_EQ(Text(db,
                   "select Bezeichnung || FachgruppeKrz || Aufgabenfeld from ABP_Fachgruppen "
                   "where Fach='IR'"),
              "Islamische ReligionslehreRE6");
    EXPECT_EQ(Zahl(db,
                   "select count(*) from ABP_Fachgruppen where Fach in ('A0','Z0','C0','E0') and "
                   "FachgruppeKrz='FS' and Aufgabenfeld=2"),
              4);

    // Without groups the standard set stands in; IR stays single.
    auto ohne = ErzeugeBeratungsdatenbank(Klein());
    EXPECT_EQ(Zahl(ohne, "select count(*) from ABP_Fachgruppen where Fach='IR'"), 1);
    // The description has no groups here, so the D in this row can come only from the standard
    // set.
    EXPECT_EQ(Text(ohne, "select Fachgruppe from ABP_SchuelerFaecher where FachKrz='D'"), "D");
}

// The key is the smaller ID, its course kind, the larger ID, its course kind and then Typ with no
// separator before it. With E6 as 7 and D as 8, a rule D/LK, E6/M, "+" becomes 7-M-8-LK+: each
// kind moves along with its subject.
TEST(Beschreibung, RuleKeyStartsWithTheSmallerSubjectId) {
    struct Fall {
        const char* regel;
        const char* pk;
        // Kursart1, Kursart2 and Phase as stored, joined by "|". The two kinds keep the order of
        // the description even where the key swaps them.
        const char* kursartenUndPhase;
    };
    // The first case finds subject D through "d", so case does not matter. The third has no Phase:
    // it is stored as E1Q4, and the given kinds are dropped from both columns and key, leaving
    // 7--8--. In the fourth both IDs are 7, and the given order S, M stays.
    const Fall faelle[] = {
        {R"({"Fach1_Krz": "E6", "Fach2_Krz": "d", "Kursart1": "LK", "Kursart2": "M", "Phase": "Q1Q4",
             "Typ": "-"})",
         "7-LK-8-M-", "LK|M|Q1Q4"},
        {R"({"Fach1_Krz": "D", "Fach2_Krz": "E6", "Kursart1": "LK", "Kursart2": "M", "Phase": "Q1Q4",
             "Typ": "+"})",
         "7-M-8-LK+", "LK|M|Q1Q4"},
        {R"({"Fach1_Krz": "D", "Fach2_Krz": "E6", "Kursart1": "LK", "Kursart2": "M", "Typ": "-"})",
         "7--8--", "||E1Q4"},
        {R"({"Fach1_Krz": "E6", "Fach2_Krz": "E6", "Kursart1": "S", "Kursart2": "M", "Phase": "E1E2",
             "Typ": "-"})",
         "7-S-7-M-", "S|M|E1E2"},
    };
    for (const auto& f : faelle) {
        auto d = Klein();
        d["rules"] = json::array({json::parse(f.regel)});
        auto db = ErzeugeBeratungsdatenbank(d);
        SCOPED_TRACE(f.regel);
        EXPECT_EQ(Text(db, "select PK from ABP_NichtMoeglAbiFachKombi"), f.pk);
        EXPECT_EQ(Text(db,
                       "select coalesce(Kursart1, '') || '|' || coalesce(Kursart2, '') || '|' "
                       "|| Phase from ABP_NichtMoeglAbiFachKombi"),
                  f.kursartenUndPhase);
    }
}

TEST(Beschreibung, RefusesFaultsNamingTheirPlace) {
    struct Fall {
        const char* pointer;  // JSON pointer of the changed value
        const char* wert;     // new value, JSON
        const char* pfad;     // expected place of the fault
    };
    // Among these, "d" clashes with the existing "D" because keys are compared without regard to
    // case, and 2007-02-29 fails because 2007 is no leap year. A missing Name is reported at the
    // place where it should stand, students[1].Name.
    const Fall faelle[] = {
        {"/subject", "[]", "subject"},
        {"/school/Schulnummer", R"("1")", "school.Schulnummer"},
        {"/school/Schulnr", R"("1234567")", "school.Schulnr"},
        {"/subjects/0/IstSprache", "true", "subjects[0].IstSprache"},
        {"/subjects/0/Sortierung", R"("1")", "subjects[0].Sortierung"},
        {"/subjects/1/FachKrz", R"("d")", "subjects[1].FachKrz"},
        {"/subjects/1/Bezeichnung", "null", "subjects[1].Bezeichnung"},
        {"/students/0/plan/XY", R"("S S - - - -")", "students[0].plan.XY"},
        {"/students/0/plan/D", R"("S S - - -")", "students[0].plan.D"},
        {"/students/0/plan/E6/k", R"("S S S S S S S")", "students[0].plan.E6.k"},
        {"/students/0/plan/E6/k", R"("SSSSSS S S S S S")", "students[0].plan.E6.k"},
        {"/students/0/plan/E6/abi", "5", "students[0].plan.E6.abi"},
        {"/students/0/plan/E6/beginn", R"("6")", "students[0].plan.E6.beginn"},
        {"/students/0/Geburtsdatum", R"("2007-02-29")", "students[0].Geburtsdatum"},
        {"/students/0/Geschlecht", "70000", "students[0].Geschlecht"},
        {"/students/0/languages/0/Schueler_ID", "1", "students[0].languages[0].Schueler_ID"},
        {"/students/1", R"({"Vorname": "Ben"})", "students[1].Name"},
        {"/students/1", R"({"ID": 1, "Name": "B", "Vorname": "Ben"})", "students[1].ID"},
        {"/rules", R"([{"Fach1_Krz": "D", "Fach2_Krz": "KU", "Typ": "-"}])", "rules[0].Fach2_Krz"},
        {"/rules", R"([{"Fach1_Krz": "D", "Fach2_Krz": "E6", "Typ": "x"}])", "rules[0].Typ"},
        {"/rules", R"([{"Fach1_Krz": "D", "Fach2_Krz": "E6", "Typ": "-", "PK": "1"}])",
         "rules[0].PK"},
        // control characters would reach terminals and file names
        {"/students/0/Name", R"("Meier\u001b[2J")", "students[0].Name"},
        {"/students/0/Vorname", R"("An\nna")", "students[0].Vorname"},
        {"/students/0/Klasse", R"("EF\u0000a")", "students[0].Klasse"},
        {"/students/0/Kommentar", R"("Text\u0085mit C1")", "students[0].Kommentar"},
    };
    for (const auto& f : faelle) {
        auto d = Klein();
        // Writing through a JSON pointer creates what is not there yet: "/rules" adds a new member
        // and "/students/1" appends a second student. Each case starts from a fresh Klein, so it
        // holds a single change.
        d[json::json_pointer(f.pointer)] = json::parse(f.wert);
        SCOPED_TRACE(f.pointer);
        // Declared outside the try block so the connection can still be queried after the
        // exception.
        auto db = sql::Connection::inMemory();
        try {
            FuelleBeratungsdatei(db, d);
            ADD_FAILURE() << "accepted";
        } catch (const BeschreibungsFehler& e) {
            EXPECT_EQ(e.pfad(), f.pfad) << e.what();
            // rfind with start position 0 matches only at the beginning, so the message has to
            // open with the path and ": ".
            EXPECT_EQ(std::string(e.what()).rfind(std::string(f.pfad) + ": ", 0), 0u);
        }
        EXPECT_FALSE(db.tableExists("ABP_Faecher")) << "nothing stays behind";
    }
}

// Counterpart to the refused control characters above: Vorname may not hold \n, whereas Kommentar
// keeps \r, \n and \t unchanged, yet still refuses U+0085.
TEST(Beschreibung, AFreeTextMayHoldLineBreaksAndTabs) {
    auto d = Klein();
    d["students"][0]["Kommentar"] = "Zeile 1\r\nZeile 2\tEnde";
    auto db = sql::Connection::inMemory();
    FuelleBeratungsdatei(db, d);
    EXPECT_EQ(std::get<std::string>(db.scalar("select Kommentar from ABP_Schueler order by ID")),
              "Zeile 1\r\nZeile 2\tEnde");
}

TEST(Beschreibung, FileAppearsOnlyWhenCompleteAndReplacesOnlyWhenAsked) {
    namespace fs = std::filesystem;
    const test::TempDir ordner;
    const auto dir = ordner.path();
    const auto ziel = (dir / "EF.wvo").string();

    auto kaputt = Klein();
    // XY is not among the subjects, which makes this description invalid.
    kaputt["students"][0]["plan"]["XY"] = "S S S S S S";
    EXPECT_THROW(BaueBeratungsdatei(kaputt, ziel), BeschreibungsFehler);
    EXPECT_FALSE(fs::exists(ziel));
    EXPECT_FALSE(fs::exists(ziel + ".tmp"));

    BaueBeratungsdatei(Klein(), ziel);
    {
        sql::Connection db(ziel, sql::OpenMode::ReadOnly);
        EXPECT_EQ(Zahl(db, "select count(*) from ABP_SchuelerFaecher"), 2);
    }
    // personal data: a new planning file is its owner's only, whatever the umask allows
    EXPECT_EQ(fs::status(ziel).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    auto anders = Klein();
    anders["students"][0]["Name"] = "Neu";
    // This description is valid, so the refusal comes from the target that already exists; the
    // third argument is left out.
    EXPECT_THROW(BaueBeratungsdatei(anders, ziel), std::runtime_error);
    // Even with permission to replace, a faulty description must leave the old file as it was. The
    // query below still finds the first Name.
    EXPECT_THROW(BaueBeratungsdatei(kaputt, ziel, true), BeschreibungsFehler);
    {
        sql::Connection db(ziel, sql::OpenMode::ReadOnly);
        EXPECT_EQ(Text(db, "select Name from ABP_Schueler"), "Muster");
    }
    // The read-only connections above are closed by their blocks before the file is replaced here.
    BaueBeratungsdatei(anders, ziel, true);
    {
        sql::Connection db(ziel, sql::OpenMode::ReadOnly);
        EXPECT_EQ(Text(db, "select Name from ABP_Schueler"), "Neu");
    }
    EXPECT_FALSE(fs::exists(ziel + ".tmp"));
}

TEST(Beschreibung, DescriptionFileWithBrokenJsonOrAKeyTwiceIsRefused) {
    namespace fs = std::filesystem;
    const test::TempDir ordner;
    const auto datei = ordner.path() / "beschreibung.json";
    struct Fall {
        const char* text;
        const char* grund;  // empty: accepted
    };
    // A plain nlohmann parse accepts a repeated key and keeps one value, so the first case would
    // silently lose a plan entry. The last case repeats "Name" in two separate objects, which is
    // allowed because the check applies within one object.
    const Fall faelle[] = {
        {R"({"students": [{"plan": {"D": "S S S S S S", "D": "- - - - - -"}}]})",
         "the key \"D\" appears twice in one object"},
        {R"({"school": {"Schulnr": "WeVO1"},})", "not valid JSON"},
        {R"({"school": {"Schulnr": "WeVO1"}, "students": [{"Name": "A"}, {"Name": "B"}]})", ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        {
            // The inner block closes the stream, so the text is on disk before it is read. Opening
            // it again empties the file left by the previous case.
            std::ofstream aus(datei);
            aus << f.text;
        }
        if (*f.grund == '\0') {
            EXPECT_EQ(LiesBeschreibungsdatei(datei.string())["students"].size(), 2u);
            continue;
        }
        try {
            LiesBeschreibungsdatei(datei.string());
            ADD_FAILURE() << "accepted";
        } catch (const BeschreibungsFehler& e) {
            EXPECT_NE(std::string(e.what()).find(f.grund), std::string::npos) << e.what();
        }
    }
    // A file that does not exist is reported with the same exception type as bad content.
    fs::remove(datei);
    EXPECT_THROW(LiesBeschreibungsdatei(datei.string()), BeschreibungsFehler);
}
