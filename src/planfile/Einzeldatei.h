#pragma once
// Turning a collective planning file, which the counselling teacher made for a whole year
// group, into the one student's own file: every other student, the teacher rows, saved plan
// copies, points and the mail account go; the file is compacted and named after the student.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/Datenbankdatei.h"
#include "database/Komprimierung.h"
#include "jet/Writer.h"

namespace wevo {

// The reduction could not be done; the collective file is unchanged. what() is for the user.
class EinzeldateiFehler : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct EinzeldateiAuftrag {
    std::int64_t SchuelerID = 0;
    // The collective file itself, when the connection is open on a working database read from
    // it (a Jet file); empty: the file open on the connection.
    std::string Sammeldatei;
    // Give the file the student's name (true) or keep the collective file's name.
    bool Umbenennen = true;
    // The language-sequence mode the student file carries: 0 free, 1 locked, 2 decided later.
    int Sprachfolgemodus = 0;
    // The counselling teacher's address to put into the file; none keeps the stored one.
    std::optional<std::string> LehrerEMail;
    // The first half-year (1 = EF.1 … 6 = Q2.2) the student may change.
    int ErstesAenderbaresHalbjahr = 1;
};

// "123456" for 1, "23456" for 2, … "6" for 6.
std::string AenderbareHalbjahre(int erstesHalbjahr);

// The longest file name (in bytes) the file systems of Linux hold.
inline constexpr std::size_t kLaengsterDateiname = 255;

// The student file's name: surname, first name, class and counselling half-year joined by "_",
// every character a file name may not hold, every control character and every character the
// Western Windows code page lacks replaced by "_", cut on a character boundary so that with
// ".wvo" it fits the file system's limit.
std::string Einzeldateiname(const std::string& name, const std::string& vorname,
                            const std::string& klasse, const std::string& beratungshalbjahr);

// Writes the student file of the order to the new path `ziel`: a database built from the
// schema and the student's own rows of the database open on `offen` (the other students' rows
// never enter it), reduced, compacted, in the format of the collective file (Jet 4 when it was
// read from one) and with the collective file's permissions. Nothing is synced. Any failure
// removes what was written at `ziel`: EinzeldateiFehler.
void SchreibeEinzeldatei(Arbeitsdatenbank& offen, const EinzeldateiAuftrag& auftrag,
                         const std::string& ziel, const Verdichter& verdichter = VerdichteOhneSync);

// The path the renamed student file of the order gets: the collective file's folder and the
// name of Einzeldateiname.
std::string PfadDerEinzeldatei(Arbeitsdatenbank& offen, const EinzeldateiAuftrag& auftrag);

// What every student file of one collective file shares, built once: the schema, the school's
// offer and rules and the school row with the marks of the order, no student, no teacher, no
// saved plan copies. Each student file is a copy of it filled with that student's rows only,
// so a whole year group costs what its students hold. The template's file goes with the object.
class Einzeldateivorlage {
  public:
    // Builds the template at `pfad` (a new path) from the database open on `offen`, for the
    // order's marks (its student does not matter); compacted with `verdichter` when given.
    // Throws EinzeldateiFehler, then nothing is at `pfad`.
    Einzeldateivorlage(Arbeitsdatenbank& offen, EinzeldateiAuftrag auftrag, std::string pfad,
                       const Verdichter* verdichter = nullptr);
    ~Einzeldateivorlage();
    Einzeldateivorlage(const Einzeldateivorlage&) = delete;
    Einzeldateivorlage& operator=(const Einzeldateivorlage&) = delete;

    // Writes the file of one student to the new path `ziel`, as SchreibeEinzeldatei does;
    // compacted only with `verdichter` (a copy of a compacted template gains no free pages).
    void Schreibe(std::int64_t schuelerId, const std::string& ziel,
                  const Verdichter* verdichter = nullptr,
                  jet::Durability dauer = jet::Durability::Synced) const;

  private:
    Arbeitsdatenbank& offen_;
    EinzeldateiAuftrag auftrag_;
    std::string pfad_;
    std::vector<std::string> schuelertabellen_;
};

// Reduces the planning file open on `offen` to the student of the order and returns the path
// of the student file. The reduction runs on a copy beside the file ("Temp" + ID + ".wev"),
// in one transaction, is compacted and then renamed to the new path (the collective file is
// removed) or, without renaming, over the collective file. Any failure removes the copy and
// leaves the collective file as it was: EinzeldateiFehler. A file that already bears the new
// name is not overwritten. The connection `offen` stays open and unchanged; the caller opens
// the returned path next.
std::string ErzeugeEinzeldatei(Arbeitsdatenbank& offen, const EinzeldateiAuftrag& auftrag,
                               const Verdichter& verdichter = VerdichteOhneSync);

}  // namespace wevo
