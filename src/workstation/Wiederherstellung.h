#pragma once
// The window's working database is the journal of the clicks: every click is committed there,
// and the planning file is written from it after a pause, at closing and at sending. Beside it
// lies a note naming the planning file it belongs to, the file's state when the session last
// wrote it and the working database's state then. A session killed before it wrote its last
// clicks leaves both in the private folder; the next opening of that planning file finds them
// and offers the state the journal holds.

#include <cstdint>
#include <optional>
#include <string>

namespace wevo {

struct Journalnotiz {
    std::string planungsdatei;  // the planning file, as an absolute path
    std::string dateistand;     // of the planning file when the session last wrote or opened it
    std::string gespeichert;    // of the working database then (ArbeitsstandVon)
};

// The note beside a working database; none when it is missing or unreadable.
std::optional<Journalnotiz> LiesJournalnotiz(const std::string& arbeitsdatenbank);
// Writes the note beside the working database, replacing the old one as a whole.
void SchreibeJournalnotiz(const std::string& arbeitsdatenbank, const Journalnotiz& notiz);

// The state of a working database: its file and SQLite's change counter in the header, which
// every transaction that changes the database counts up (a file time may stay the same for a
// few milliseconds).
std::string ArbeitsstandVon(const std::string& arbeitsdatenbank);

// The journal a killed session left for a planning file, with changes the file never got.
struct Wiederherstellung {
    std::string arbeitsdatenbank;
    Journalnotiz notiz;
    std::int64_t letzteAenderung = 0;  // seconds since 1970, of the journal's last commit
};

// The newest journal a killed session left for `planungsdatei` with changes that never reached
// it. Journals of that file without such changes, and journals of killed sessions without a
// note, are removed on the way.
std::optional<Wiederherstellung> FindeWiederherstellung(const std::string& planungsdatei);
// Removes a journal the student did not take back.
void VerwirfWiederherstellung(const Wiederherstellung& w);
// The question the student is asked before the journal's state is taken back.
std::string WiederherstellungsFrage(const Wiederherstellung& w);

}  // namespace wevo
