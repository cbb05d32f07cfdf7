#pragma once
// Opening a document with the desktop's program for it. The window supplies the opener;
// XdgOpener hands the file to `xdg-open`.

#include <optional>
#include <string>

namespace wevo {

class ShellOpener {
  public:
    virtual ~ShellOpener() = default;
    // Asks the desktop to open the file; false when that could not even be started.
    virtual bool open(const std::string& path) = 0;
};

// Starts `xdg-open PATH` detached (no shell is involved, so the path is never interpreted).
class XdgOpener : public ShellOpener {
  public:
    bool open(const std::string& path) override;
};

// Opens an existing file with the opener. Returns the message for the user when the file does
// not exist ("Die Datei "…" wurde nicht gefunden"), nothing otherwise.
std::optional<std::string> OpenDocument(ShellOpener& opener, const std::string& path);

}  // namespace wevo
