#pragma once
// A working copy of a planning file for a batch run over many students. Without writing back it
// is thrown away, so the file stays as it was; written back, it replaces the file as a whole by
// rename, so a failure half way leaves the old file. A file that another program replaced or
// changed in the meantime is not overwritten: the copy is kept beside it, with a message.

#include <string>
#include <string_view>

#include "sql/Connection.h"

namespace wevo {

class Arbeitskopie {
  public:
    // Copies the file beside itself (zurueckschreiben) or into the temporary folder.
    Arbeitskopie(const std::string& datei, bool zurueckschreiben);
    ~Arbeitskopie();
    Arbeitskopie(const Arbeitskopie&) = delete;
    Arbeitskopie& operator=(const Arbeitskopie&) = delete;

    const std::string& pfad() const { return pfad_; }

    // The copy replaces the file only as a whole, so its single steps need not reach the disk
    // one by one, and the working indexes let each student's rows be found without a scan.
    static void Beschleunige(sql::Connection& db);
    // Takes the indexes away again, so the file keeps exactly the schema it had.
    static void EntferneIndex(sql::Connection& db);
    // Brings the closed copy to the disk and renames it over the file (a file deleted meanwhile
    // comes back). When the file was replaced or changed since it was copied, the copy goes
    // to a free name beside it instead and DateiAbgelehnt names that place.
    void Uebernehmen();

  private:
    void raeumeAuf();
    std::string original_;
    std::string pfad_;
    std::string stand_;  // device, inode, size and time of change of the file when copied
};

// A free name beside the file for a plan that must not go over it: "plan (gerettet).wvo",
// numbered when that exists too.
std::string FreierNameDaneben(const std::string& datei);

}  // namespace wevo
