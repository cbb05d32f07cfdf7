#pragma once
// The planning file as it travels between student and counselling teacher: either the plain
// database file, or the same file wrapped in a ZIP archive of the same name that holds the
// database as its one entry, under the ZIP format's traditional (PKWARE) password encryption.
// A wrapped file is unwrapped before every opening; it is wrapped before it is sent back.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace wevo {

// Default of the archive password setting; files made by the counselling teacher use it.
constexpr std::string_view StandardArchivKennwort = ArchivKennwort.Default;

// The largest database an archive may unpack to; anything bigger is refused unopened.
constexpr std::uint64_t GroessteEntpackteDatei = std::uint64_t{256} << 20;

enum class EntpackStatus {
    NichtGepackt,      // the file is no ZIP archive: the plain form, opened as it is
    Entpackt,          // the file now holds the database the archive carried
    NichtLesbar,       // the file cannot be read
    Beschaedigt,       // starts like a ZIP archive but is damaged or truncated
    FalschesKennwort,  // the archive cannot be decrypted with the archive password
    FalscheAnzahl,     // the archive holds no entry or more than one
    OrdnerImNamen,     // the entry's name carries a folder, drive or parent reference
    ZuGross,           // the entry unpacks to more than the allowed size
    KeineDatenbank,    // the entry is no database file
    NichtSchreibbar,   // the unpacked file cannot be written beside the archive
    FremdesVerfahren,  // packed or encrypted by a method this program cannot undo
};

// What EntpackeFallsGepackt did. Unless the status is NichtGepackt or Entpackt the file is
// unchanged and `meldung` says in German why, ready to stand as the cause in the opening's
// error message.
struct EntpackErgebnis {
    EntpackStatus status;
    std::string meldung;

    // True when the file may be opened as a database: it was plain or is now unwrapped.
    bool oeffenbar() const {
        return status == EntpackStatus::NichtGepackt || status == EntpackStatus::Entpackt;
    }
};

// Turns a wrapped planning file into its plain form in place. Only an archive with exactly one
// entry under a bare file name, unpacking to at most `hoechstGroesse` bytes of a Jet 4 or SQLite
// database, replaces the file, by a new file written beside it and renamed over it. Anything else
// leaves the file as it is. `kennwort` is the archive password setting (UTF-8).
EntpackErgebnis EntpackeFallsGepackt(const std::string& pfad, std::string_view kennwort,
                                     std::uint64_t hoechstGroesse = GroessteEntpackteDatei);

// A planning file that could not be wrapped; the file is unchanged.
class PackFehler : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Wraps a plain planning file in place for sending: a ZIP archive of the same name holding the
// file under `eintrag`, by default its bare name, encrypted with `kennwort` (the archive password
// setting, UTF-8). A working copy that goes over a planning file names that file's bare name,
// since a program that unwraps and then deletes the archive would otherwise lose the plan. The
// archive is written beside the file and renamed over it. Throws PackFehler.
void PackeFuerVersand(const std::string& pfad, std::string_view kennwort,
                      const std::string& eintrag = {});

}  // namespace wevo
