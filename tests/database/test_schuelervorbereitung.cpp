// Preparing a student (missing plan rows, regulation, language sequence) and the
// classification rules of plan rows.

#include "PlanFixture.h"

using namespace wevo;
using namespace wevo::testing;

namespace {

// The fixture does not open the student by itself. Each test calls oeffne() when its data is
// ready, so that changes to the database made before it take part in the preparation.
class SchuelerVorbereiten : public PlanFixture {};

TEST_F(SchuelerVorbereiten, GivesEverySubjectAPlanRowOnce) {
    oeffne();
    const auto plan = LiesPlan(db, 1);
    ASSERT_EQ(plan.size(), Standardfaecher().size());
    for (const auto& r : plan) {
        SCOPED_TRACE(*r.FachKrz);
        // German and mathematics are the two subjects that start with a course type, "S" in the
        // first of the six half-years. The other subjects start empty.
        const bool deutschOderMathe = r.StatistikKrz == "D" || r.StatistikKrz == "M";
        // Two forms of the same six values: the first separates them with five commas and leaves
        // empty ones out, the second gives each exactly one character, with a blank for an empty
        // one.
        EXPECT_EQ(Kursartenmuster(r), deutschOderMathe ? "S,,,,," : ",,,,,");
        EXPECT_EQ(r.Kursartmuster(), deutschOderMathe ? "S     " : "      ");
        EXPECT_EQ(r.Konflikt_Q4, "N");
        EXPECT_EQ(r.Konflikt_AF, "N");
        EXPECT_EQ(r.Aendern_Q1, "2");
        EXPECT_FALSE(r.Aendern_E1);
    }
    const auto bi = gespeichert("BI");
    EXPECT_EQ(bi.Fachgruppe, "NW");
    EXPECT_EQ(bi.Aufgabenfeld, 5);
    EXPECT_EQ(bi.Sortierung, 70);
    const auto inf = gespeichert("IF");  // no subject-group row
    EXPECT_FALSE(inf.Fachgruppe);
    EXPECT_FALSE(inf.Sortierung);

    // All rows exist already, so a second run adds none. Student 0 has nothing to complete and
    // also gives 0.
    EXPECT_EQ(modul.FehlendeFaecherErgaenzen(1), 0);
    EXPECT_EQ(modul.FehlendeFaecherErgaenzen(0), 0);
    // The two calls must leave the loaded list alone too: no row doubled and the position still on
    // the first one.
    EXPECT_EQ(modul.Planzeilen.Zeilen.size(), plan.size());
    EXPECT_EQ(modul.Planzeilen.Position, 0);
}

TEST_F(SchuelerVorbereiten, RestoresTheGroupOfIslamicReligionForTheRowItAdds) {
    fach({16, "IR", "IR", nullptr, 6});
    // The subject exists but its group row does not. oeffne() has to restore the group before it
    // adds the plan row, because that row takes over RE and 6 from it.
    db.execute("delete from ABP_Fachgruppen where Fach='IR'");
    oeffne();
    auto q = db.query(
        "select Bezeichnung, FachgruppeKrz, Aufgabenfeld from ABP_Fachgruppen "
        "where Fach='IR'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("Bezeichnung"), "Islamische Religionslehre");
    EXPECT_EQ(q.text("FachgruppeKrz"), "RE");
    EXPECT_EQ(q.integer("Aufgabenfeld"), 6);
    // Exactly one group row may exist afterwards, so the repair must not insert it twice.
    EXPECT_FALSE(q.next());
    const auto ir = gespeichert("IR");
    EXPECT_EQ(ir.Fachgruppe, "RE");
    EXPECT_EQ(ir.Aufgabenfeld, 6);
    EXPECT_EQ(ir.Sortierung, 160);
}

TEST_F(SchuelerVorbereiten, CarriesTheLanguageSequenceIntoThePlan) {
    oeffne();
    const auto e = gespeichert("E");
    EXPECT_EQ(e.FS_BeginnJg, "5");
    EXPECT_EQ(e.Sprachenfolge, "1");
    // The sequence is moved, not copied: once the plan rows carry it, the table is empty. The
    // explicit int64_t picks the integer type that the count has in sql::Value.
    EXPECT_EQ(db.scalar("select count(*) from ABP_SchuelerSprachenfolge"),
              sql::Value(std::int64_t(0)));
}

TEST_F(SchuelerVorbereiten, ASubjectRowThatCannotBeSavedIsLeftOut) {
    // The trigger makes the insert of the one subject KU fail inside SQLite. The error must not
    // end the preparation: the other subjects still get their rows, so the plan is just one row
    // short.
    db.execute(
        "create trigger kein_kunst before insert on ABP_SchuelerFaecher when NEW.FachKrz='KU' "
        "begin select raise(abort, 'nein'); end");
    oeffne();
    EXPECT_EQ(LiesPlan(db, 1).size(), Standardfaecher().size() - 1);
}

struct PoFall {
    const char* schulform;
    const char* schuelerPO;
    const char* erwartet;
};

void PrintTo(const PoFall& f, std::ostream* os) {
    *os << (*f.schulform ? f.schulform : "ohne Schulform") << " " << f.schuelerPO;
}

class Pruefordnung : public PlanFixture, public ::testing::WithParamInterface<PoFall> {};

TEST_P(Pruefordnung, IsMadeValidForTheSchoolForm) {
    const auto& f = GetParam();
    // 'SCHULE' is no real regulation. When it turns up at the student, it can only have been taken
    // over from the school's row.
    db.execute("update ABP_Schuldaten set SchulformKrz=:S, PruefOrdnung='SCHULE'",
               {{"S", f.schulform}});
    db.execute("update ABP_Schueler set PruefOrdnung=:P", {{"P", f.schuelerPO}});
    oeffne();
    EXPECT_EQ(db.scalar("select PruefOrdnung from ABP_Schueler where ID=1"),
              sql::Value(f.erwartet));
    // The stored value and the student record already loaded in modul must agree, so writing to
    // the table alone is not enough.
    EXPECT_EQ(modul.Schueler().PruefOrdnung, f.erwartet);
}

// The same regulation can be valid for one school form and not for another: "APO-GOSt(C)10" is
// kept for GE but replaced for GY, and "APO-GOSt(C)10/G9" the other way round. Without a school
// form the G8 regulation is kept and the WBK one replaced. For WB even "irgendwas" stays.
INSTANTIATE_TEST_SUITE_P(Schulformen, Pruefordnung,
                         ::testing::Values(PoFall{"GY", "APO-GOSt(C)10/G9", "APO-GOSt(C)10/G9"},
                                           PoFall{"GY", "APO-GOSt(C)10", "SCHULE"},
                                           PoFall{"", "APO-GOSt(B)10/G8", "APO-GOSt(B)10/G8"},
                                           PoFall{"", "APO-WBK10-KL", "SCHULE"},
                                           PoFall{"GE", "APO-GOSt(C)10", "APO-GOSt(C)10"},
                                           PoFall{"GE", "APO-GOSt(C)10/G9", "SCHULE"},
                                           PoFall{"WB", "irgendwas", "irgendwas"}));

// The school number decides. "WeVO1" is a student file with mode 1, while "WeVO" and "WeVOx" are
// student files with mode 0. A missing or empty permission means all six half-years, "123456". For
// the ordinary number "123456" the stored permission "3456" is ignored and the result stays empty.
TEST_F(SchuelerVorbereiten, FileSettingsComeFromTheSchoolRowOfAStudentFile) {
    const struct {
        const char* schulnr;
        const char* erlaubt;
        bool schuelerdatei;
        int modus;
        const char* aenderungen;
    } faelle[] = {{"WeVO1", "3456", true, 1, "3456"},
                  {"WeVO", nullptr, true, 0, "123456"},
                  {"WeVOx", "", true, 0, "123456"},
                  {"123456", "3456", false, 0, ""}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.schulnr);
        db.execute("update ABP_Schuldaten set Schulnr=:N, AenderungenErlauben=:A",
                   {{"N", f.schulnr}, {"A", f.erlaubt ? Text(f.erlaubt) : Text()}});
        // A new module for each case, so that no setting read for the previous case can be left
        // over.
        PlanModul frisch(db, {sprachen, kombi, profil, zellen});
        EXPECT_EQ(frisch.LiesDateiEinstellungen(), f.schuelerdatei);
        EXPECT_EQ(frisch.Sprachfolgemodus, f.modus);
        EXPECT_EQ(frisch.AenderungenErlaubt, f.aenderungen);
    }
}

TEST_F(SchuelerVorbereiten, AdultSchoolRecordsFirstYearLanguagesAsOne) {
    oeffne();
    // The start year is stored as "10" first, to show that setting the school form WB rewrites an
    // existing plan row to "1".
    spalte("F0", "FS_BeginnJg", "10");
    EXPECT_TRUE(modul.IstSpaetbeginnJahrgang("10"));
    // Year "1" counts as a late start only after the switch to WB, which adds "1" and "2" to the
    // list.
    EXPECT_FALSE(modul.IstSpaetbeginnJahrgang("1"));
    modul.SchulformJahrgaengeSetzen("WB");
    const auto f0 = gespeichert("F0");
    EXPECT_EQ(f0.FS_BeginnJg, "1");
    EXPECT_EQ(modul.SpaetbeginnJahrgaenge, (std::vector<std::string>{"1", "2", "10", "11"}));
    // the "ab Jg." column shows and offers it as "EF"
    EXPECT_EQ(modul.BeginnJahrgangText(f0), "EF");
    EXPECT_EQ(modul.BeginnJahrgangAuswahl.back().Krz, "1");
    // Switching back must replace the lists, not extend them: "1" and "2" disappear, and the last
    // choice is "10" again.
    modul.SchulformJahrgaengeSetzen("GY");
    EXPECT_EQ(modul.SpaetbeginnJahrgaenge, (std::vector<std::string>{"10", "11"}));
    EXPECT_EQ(modul.BeginnJahrgangAuswahl.back().Krz, "10");
    EXPECT_TRUE(modul.IstSekIJahrgang("9"));
    EXPECT_FALSE(modul.IstSekIJahrgang("10"));
}

// Runs without oeffne(), so the lookup tables have to be filled before a student is opened.
TEST_F(SchuelerVorbereiten, LookupTables) {
    ASSERT_EQ(modul.SprachenfolgeAuswahl.size(), 7u);
    EXPECT_EQ(modul.SprachenfolgeAuswahl.front().Krz, "-");
    EXPECT_EQ(modul.SprachenfolgeAuswahl.front().Klartext, "kein Eintrag");
    EXPECT_EQ(modul.SprachenfolgeAuswahl[5].Klartext, "Sprachprüfung");
    SchuelerFachZeile r;
    // Only "10" is translated, to "EF". A year of the lower grades is shown as it is, while "11"
    // and NULL give an empty text.
    const std::pair<Text, const char*> jahrgaenge[] = {
        {"10", "EF"}, {"6", "6"}, {"11", ""}, {{}, ""}};
    for (auto [jg, text] : jahrgaenge) {
        r.FS_BeginnJg = jg;
        EXPECT_EQ(modul.BeginnJahrgangText(r), text);
    }
}

// ------------------------------------------------------------------- classification rules

struct SprachFall {
    // One plan row described by its language columns, with the three answers expected for it. An
    // empty folge is turned into NULL by the test, just as a nullptr for beginn is.
    const char* name;
    const char* schulform;
    const char* istFS;
    const char* sk;
    const char* beginn;  // nullptr = NULL
    const char* folge;
    const char* neueFS;
    const char* fachgruppe;
    bool spaet, bekannt, erstesAbifach;
};

void PrintTo(const SprachFall& f, std::ostream* os) {
    *os << f.name;
}

class Klassifikation : public PlanFixture, public ::testing::WithParamInterface<SprachFall> {};

TEST_P(Klassifikation, OfAPlanRow) {
    const auto& f = GetParam();
    db.execute("update ABP_Schuldaten set SchulformKrz=:S", {{"S", f.schulform}});
    // The module keeps the school's row in memory, so it has to be read again after the update.
    // The lists of years are then set for the same school form, since the rules below depend on
    // both.
    modul.OeffneSchuldaten();
    modul.SchulformJahrgaengeSetzen(f.schulform);
    // The row is never stored: the three rules work on the values passed to them and on the
    // settings of the module.
    SchuelerFachZeile r;
    r.IstFS = f.istFS;
    r.StatistikKrz = f.sk;
    r.FS_BeginnJg = f.beginn ? Text(f.beginn) : Text();
    r.Sprachenfolge = *f.folge ? Text(f.folge) : Text();
    r.AlsNeueFSInSII = JaNein::AusText(f.neueFS);
    r.Fachgruppe = f.fachgruppe;
    EXPECT_EQ(modul.IstSpaetbeginnendeSprache(r), f.spaet);
    EXPECT_EQ(modul.HatBekanntenSprachbeginn(r), f.bekannt);
    EXPECT_EQ(modul.KannErstesAbiturfachSein(r), f.erstesAbifach);
}

// The start of a language comes from FS_BeginnJg or else from the digit in the key: "F6" started
// in year 6, "S0" is new in EF. With neither, "S" counts as late with an unknown start, unless
// AlsNeueFSInSII is J, which makes it known. At WB the digit does not help, as "F5" shows; there
// only the language with sequence "1" is not late. No late language can be the first Abitur
// subject.
INSTANTIATE_TEST_SUITE_P(
    Regeln, Klassifikation,
    ::testing::Values(
        SprachFall{"KeineSprache", "GY", "N", "BI", nullptr, "", "N", "NW", false, true, true},
        SprachFall{"KeineSpracheKunst", "GY", "N", "KU", nullptr, "", "N", "MS", false, true,
                   false},
        SprachFall{"Deutsch", "GY", "N", "D", nullptr, "", "N", "D", false, true, true},
        SprachFall{"SekIBeginn", "GY", "J", "E", "5", "1", "N", "FS", false, true, true},
        SprachFall{"BeginnImSchluessel", "GY", "J", "F6", nullptr, "", "N", "FS", false, true,
                   true},
        SprachFall{"BeginnInEF", "GY", "J", "S", "10", "", "N", "FS", true, true, false},
        SprachFall{"NeuInEF_Schluessel", "GY", "J", "S0", nullptr, "", "N", "FS", true, true,
                   false},
        SprachFall{"OhneBekanntenBeginn", "GY", "J", "S", nullptr, "", "N", "FS", true, false,
                   false},
        SprachFall{"NeueSpracheErlaubt", "GY", "J", "S", nullptr, "", "J", "FS", true, true, false},
        SprachFall{"WB_ErsteFremdsprache", "WB", "J", "E", nullptr, "1", "N", "FS", false, true,
                   true},
        SprachFall{"WB_ZweiteFremdsprache", "WB", "J", "F", "2", "2", "N", "FS", true, true, false},
        SprachFall{"WB_OhneFolge", "WB", "J", "F5", nullptr, "", "N", "FS", true, false, false}),
    [](const auto& fall) { return std::string(fall.param.name); });

// The first character decides, so "Nx" reads like "N" and gives 0. NULL, blanks and "J" all give
// 2, and only "1" gives 1.
TEST(Aenderungsstatus, ReadsTheChangeColumn) {
    const std::pair<Text, int> faelle[] = {{{}, 2},   {"  ", 2}, {"N", 0}, {"0", 0},
                                           {"Nx", 0}, {"1", 1},  {"2", 2}, {"J", 2}};
    for (const auto& [text, status] : faelle)
        EXPECT_EQ(PlanModul::Aenderungsstatus(text), status) << text.value_or("NULL");
}

// The key depends on both values: "APO-GOSt(C)10" is "G9" for GE but "?" for GY. A question mark
// stands for a regulation that does not fit the school form, whereas BK gives an empty text.
TEST_F(SchuelerVorbereiten, RegulationShortKeyDependsOnTheSchoolForm) {
    const struct {
        const char* schulform;
        const char* po;
        const char* kurz;
    } faelle[] = {{"GY", "APO-GOSt(B)10/G8", "G8"}, {"GY", "APO-GOSt(C)10/G9", "G9"},
                  {"GY", "APO-GOSt(C)10", "?"},     {"GE", "APO-GOSt(C)10", "G9"},
                  {"GE", "APO-GOSt(C)10/G9", "?"},  {"WB", "APO-WBK10-KL", "KL"},
                  {"WB", "APO-WBK10-AG", "AG"},     {"WB", "APO-GOSt(B)10/G8", "?"},
                  {"BK", "APO-GOSt(B)10/G8", ""}};
    for (const auto& f : faelle) {
        db.execute("update ABP_Schuldaten set SchulformKrz=:S", {{"S", f.schulform}});
        // Needed after each update, because PruefOrdnungKurzform takes the school form from the
        // loaded row and would otherwise judge by the previous case.
        modul.OeffneSchuldaten();
        EXPECT_EQ(modul.PruefOrdnungKurzform(f.po), f.kurz) << f.schulform << " " << f.po;
    }
}

TEST(IstReligion, KnowsTheSixReligions) {
    for (const char* sk : {"ER", "KR", "HR", "IR", "AR", "YR"})
        EXPECT_TRUE(PlanModul::IstReligion(sk));
    // "RE" is the key of the subject group, not of a religion, and "kr" shows that case matters.
    for (const char* sk : {"RE", "PL", "kr", ""}) EXPECT_FALSE(PlanModul::IstReligion(sk));
}

}  // namespace
