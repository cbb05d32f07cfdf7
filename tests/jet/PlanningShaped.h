/*
 * Builds a Database in memory from fixed formulas, without randomness, so the same number of
 * students gives the same content on every run. Two small helpers fill in columns and indexes, and
 * one function assembles four tables with them. The rows vary by the remainders of running
 * numbers, which spreads nulls, short and long texts, repeated keys and fractions evenly over the
 * data. The plan rows refer to students and subjects by the IDs given out in the same loops.
 */
#pragma once
// A database shaped like a planning file, for the writer's tests and benchmark: students with
// LONG primary keys, subjects with a unique text index, plan rows (about 30 per student), a
// settings table keyed by text; TEXT, MEMO, DATETIME, DOUBLE, BOOLEAN, BYTE and INT columns.

#include <string>

#include "jet/Database.h"

namespace wevo::jet::testing {

// `flags` 0: a new column, as in a file that was never Jet (the writer chooses its flags).
inline Column planningColumn(const char* name, ColumnType type, std::uint16_t length,
                             std::uint16_t flags = 0) {
    Column c;
    c.name = name;
    c.type = type;
    // In bytes, also for Text: 20 leaves room for ten characters. Memo columns pass 0.
    c.length = length;
    c.flags = flags;
    return c;
}

inline Index planningIndex(const char* name, std::vector<IndexColumn> columns, IndexKind kind,
                           bool unique) {
    Index i;
    i.name = name;
    i.columns = std::move(columns);
    i.kind = kind;
    i.unique = unique;
    // Only a primary key is marked as required; a unique index of the Normal kind is not.
    i.required = kind == IndexKind::Primary;
    return i;
}

// Gives `students` rows in Schueler and 30 times as many in Belegung. With 0 both stay empty,
// while the subjects and settings are still filled.
inline Database planningShapedDatabase(int students) {
    static const char* const kSubjects[] = {"Deutsch",
                                            "Englisch",
                                            "Französisch",
                                            "Latein",
                                            "Spanisch",
                                            "Kunst",
                                            "Musik",
                                            "Darstellendes Spiel",
                                            "Geschichte",
                                            "Erdkunde",
                                            "Politik-Wirtschaft",
                                            "Religion",
                                            "Werte und Normen",
                                            "Philosophie",
                                            "Mathematik",
                                            "Physik",
                                            "Chemie",
                                            "Biologie",
                                            "Informatik",
                                            "Sport",
                                            "Seminarfach",
                                            "Wirtschaft",
                                            "Psychologie",
                                            "Pädagogik",
                                            "Astronomie",
                                            "Italienisch",
                                            "Russisch",
                                            "Griechisch",
                                            "Niederländisch",
                                            "Chinesisch"};
    // Must equal the number of names above, as the loops below index kSubjects up to it.
    constexpr int kSubjectCount = 30;
    Database db;
    // Dates are day counts whose fraction is the time of day, so .5 means noon.
    db.created = 46000.5;

    Table subjects;
    subjects.name = "Fach";
    subjects.columns = {planningColumn("ID", ColumnType::Long, 4, 0x06),
                        planningColumn("Kuerzel", ColumnType::Text, 20),
                        planningColumn("Bezeichnung", ColumnType::Text, 100),
                        planningColumn("Wochenstunden", ColumnType::Double, 8),
                        planningColumn("Pflicht", ColumnType::Boolean, 1)};
    subjects.indexes = {planningIndex("PrimaryKey", {{"ID"}}, IndexKind::Primary, true),
                        planningIndex("Kuerzel", {{"Kuerzel"}}, IndexKind::Normal, true)};
    for (int s = 0; s < kSubjectCount; ++s) {
        const std::string name = kSubjects[s];
        // The running number keeps the short form unique, as its index demands, even if two names
        // began alike. substr counts bytes, and an umlaut takes two in UTF-8: "Pädagogik" gives
        // "Pä23", cut just behind the umlaut. A new name must not have a multi-byte letter across
        // the third byte.
        subjects.rows.push_back({std::int64_t{s + 1}, name.substr(0, 3) + std::to_string(s), name,
                                 2.0 + s % 4, s % 3 == 0});
    }

    Table pupils;
    pupils.name = "Schueler";
    pupils.columns = {planningColumn("ID", ColumnType::Long, 4, 0x06),
                      planningColumn("Name", ColumnType::Text, 100),
                      planningColumn("Vorname", ColumnType::Text, 100),
                      planningColumn("Geburtsdatum", ColumnType::DateTime, 8),
                      planningColumn("Bemerkung", ColumnType::Memo, 0),
                      planningColumn("Jahrgang", ColumnType::Int, 2)};
    // The second index spans two columns: the surname repeats after every ten students, so the
    // first name decides the order among equals.
    pupils.indexes = {planningIndex("PrimaryKey", {{"ID"}}, IndexKind::Primary, true),
                      planningIndex("Name", {{"Name"}, {"Vorname"}}, IndexKind::Normal, false)};

    Table plan;
    plan.name = "Belegung";
    plan.columns = {planningColumn("ID", ColumnType::Long, 4, 0x06),
                    planningColumn("SchuelerID", ColumnType::Long, 4),
                    planningColumn("FachID", ColumnType::Long, 4),
                    planningColumn("Halbjahre", ColumnType::Byte, 1),
                    planningColumn("Kursart", ColumnType::Text, 10),
                    planningColumn("Punkte", ColumnType::Double, 8),
                    planningColumn("Geaendert", ColumnType::DateTime, 8)};
    // The index on SchuelerID is not unique, since each student brings 30 rows with the same key.
    plan.indexes = {planningIndex("PrimaryKey", {{"ID"}}, IndexKind::Primary, true),
                    planningIndex("SchuelerID", {{"SchuelerID"}}, IndexKind::Normal, false)};

    static const char* const kNames[] = {"Müller", "Schmidt", "Özdemir", "Weiß",   "Lange",
                                         "Becker", "Groß",    "Kühn",    "Ahrens", "Zander"};
    // Runs on across all students so that the primary key stays unique: the first student has the
    // IDs 1 to 30, the second starts at 31.
    std::int64_t planId = 1;
    for (int p = 0; p < students; ++p) {
        // Stays null for two of every four students. Of the others, one gets a short remark and
        // one a long text whose length differs by student, 1202 characters for p = 2, so the Memo
        // column sees all three cases.
        Value remark;
        if (p % 4 == 1) remark = std::string("Wechsel aus Klasse 10b; Ausgleich für Latein.");
        if (p % 4 == 2) remark = std::string(1200 + p, 'n');
        // IDs start at 1 while p starts at 0; the plan rows below use the same p + 1. The birth
        // dates step by 3.25 days and so carry a time of day, and Jahrgang runs from 11 to 13.
        pupils.rows.push_back({std::int64_t{p + 1}, std::string(kNames[p % 10]),
                               "Vorname " + std::to_string(p), DateTime{38000.0 + p * 3.25}, remark,
                               std::int64_t{11 + p % 3}});
        for (int s = 0; s < kSubjectCount; ++s) {
            // The remainder by 64 keeps Halbjahre between 0 and 63, well within a BYTE. Punkte is
            // null for every seventh subject, beginning with the first, and otherwise lies between
            // 0.5 and 15.5: p = 1 and s = 1 give 8 % 16 + 0.5 = 8.5. Geaendert starts at six in
            // the morning and moves on by 1/96 of a day, a quarter of an hour, for each step of p
            // + s.
            plan.rows.push_back({planId++, std::int64_t{p + 1}, std::int64_t{s + 1},
                                 std::int64_t{(p + s) % 64},
                                 std::string(s % 5 == 0   ? "eA"
                                             : s % 5 == 1 ? "gA"
                                                          : "GK"),
                                 s % 7 == 0 ? Value{} : Value{(p * 7 + s) % 16 + 0.5},
                                 DateTime{46000.25 + (p + s) / 96.0}});
        }
    }

    Table settings;
    settings.name = "Einstellungen";
    settings.columns = {planningColumn("Schluessel", ColumnType::Text, 100),
                        planningColumn("Wert", ColumnType::Memo, 0)};
    // The only primary key here on a text column, so index entries for text are covered as well as
    // those for numbers.
    settings.indexes = {planningIndex("PrimaryKey", {{"Schluessel"}}, IndexKind::Primary, true)};
    // "Leer" holds an empty string and "Ohne" a null, two values a writer has to keep apart. The
    // dash in the school's name is a character outside Latin-1.
    settings.rows = {{std::string("Version"), std::string("2024.1")},
                     {std::string("Schule"), std::string("Gymnasium am Wall – Oberstufe")},
                     {std::string("Leer"), std::string()},
                     {std::string("Ohne"), Value{}}};

    // This order is the order of the tables in the Database, which comparisons by position rely
    // on.
    db.tables = {subjects, pupils, plan, settings};
    return db;
}

}  // namespace wevo::jet::testing
