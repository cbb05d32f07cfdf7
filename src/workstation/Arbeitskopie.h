#pragma once
// A working copy of a planning file for a batch run over many students, in the user's private
// folder. Without writing back it is thrown away, so the file stays as it was; written back, it
// replaces the file as a whole (copied beside it, synced and renamed), so a failure half way
// leaves the old file. A run that writes back holds the file's lock from the copying to the end,
// so no second writer works on the file meanwhile. A file that another program replaced or
// changed in the meantime is not overwritten: the copy is kept beside it, with a message.

#include <memory>
#include <string>
#include <string_view>

#include "util/WriterLock.h"

namespace wevo {

class Arbeitskopie {
  public:
    // Copies the file into the private folder; one to be written back takes the file's lock
    // first (DateiAbgelehnt naming who holds it when another process does).
    Arbeitskopie(const std::string& datei, bool zurueckschreiben);
    ~Arbeitskopie();
    Arbeitskopie(const Arbeitskopie&) = delete;
    Arbeitskopie& operator=(const Arbeitskopie&) = delete;

    const std::string& pfad() const { return pfad_; }

    // Copies the closed copy beside the file, brings it to the disk and renames it over the file
    // (a file deleted meanwhile comes back), keeping the file's permissions. When the file was
    // replaced or changed since it was copied, the copy goes to a free name beside it instead and
    // DateiAbgelehnt names that place.
    void Uebernehmen();

  private:
    std::unique_ptr<WriterLock> sperre_;
    std::string original_;
    std::string pfad_;
    std::string stand_;  // device, inode, size and time of change of the file when copied
};

// Which file the path names, and its state: another file renamed into its place, or the same
// file written meanwhile, gives another text; a missing file an empty one.
std::string DateistandVon(const std::string& datei);

// A free name beside the file for a plan that must not go over it: "plan (gerettet).wvo",
// numbered when that exists too.
std::string FreierNameDaneben(const std::string& datei);

}  // namespace wevo
