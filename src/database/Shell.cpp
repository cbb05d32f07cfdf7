#include "database/Shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace wevo {

bool XdgOpener::open(const std::string& path) {
    // Two forks: the grandchild runs xdg-open and is adopted by init, so no zombie is left
    // behind and the window does not wait for the document's program.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::string> OpenDocument(ShellOpener& opener, const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(path), ec)) {
        return "Die Datei \"" + path + "\" wurde nicht gefunden";
    }
    opener.open(path);
    return std::nullopt;
}

}  // namespace wevo
