/*
 * Hands a planning file to the user's mail program as a prepared message and turns the outcome
 * into a text for the window. SendeAnBeratungslehrer drives it: it wraps the file if asked, fills
 * the message and calls SendeMail, which runs the program through FuehreAus and waits. The exit
 * status then becomes either "no mail program", which leads to a hint for sending by hand, or an
 * error text, empty on success.
 */
#include "planfile/Versand.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <vector>

extern char** environ;

namespace wevo {

namespace {

// Exit status of xdg-email.
enum XdgStatus {
    XdgErfolg = 0,
    XdgSyntax = 1,
    XdgDateiFehlt = 2,
    XdgKeinProgramm = 3,
    XdgFehlgeschlagen = 4,
    XdgKeinLeserecht = 5
};

// Runs the program with these arguments and waits for it: its exit status, or none when it
// could not be started; a program ended by a signal counts as failed.
std::optional<int> FuehreAus(const std::vector<std::string>& argumente) {
    // The pointers borrow the strings of `argumente`, which must stay unchanged until the spawn;
    // the closing null pointer marks the end of the list.
    std::vector<char*> argv;
    for (const auto& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Reports failure through its return value, not through errno.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return std::nullopt;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while the child still runs, so EINTR waits again;
        // `status` is read only after a successful wait.
        if (errno != EINTR) return XdgFehlgeschlagen;
    }
    if (!WIFEXITED(status)) return XdgFehlgeschlagen;
    return WEXITSTATUS(status);
}

// The recipient as a mailto address of its own, every character but letters, digits, "@" and
// "-._~" percent-encoded: an address from the planning file can add nothing to the message.
std::string MailtoAdresse(const std::string& adresse) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "mailto:";
    // Unsigned, because std::isalnum and the index into `hex` need non-negative values, and UTF-8
    // bytes above 0x7F would be negative in a signed char.
    for (const unsigned char c : adresse) {
        if (std::isalnum(c) ||
            std::string_view("@-._~").find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then low: "+" is 0x2B, giving 2 and 11, so "%2B".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string HinweisDateiSelbstSenden(const Versandauftrag& a) {
    const std::string empfaenger =
        a.LehrerName.empty() ? a.LehrerEMail : a.LehrerName + " <" + a.LehrerEMail + ">";
    return "Es konnte kein E-Mail-Programm gestartet werden. Bitte senden Sie die Datei \"" +
           std::filesystem::absolute(a.Datei).string() + "\" selbst an " + empfaenger + ".";
}

}  // namespace

bool IstMailadresse(std::string_view adresse) {
    const auto at = adresse.find('@');
    if (at == 0 || at == std::string_view::npos || adresse.find('@', at + 1) != adresse.npos)
        return false;
    const auto domain = adresse.substr(at + 1);
    const auto punkt = domain.find('.');
    // An empty domain has no dot and returns here before back(), which needs at least one
    // character.
    if (punkt == 0 || punkt == domain.npos || domain.back() == '.') return false;
    for (const char c : adresse) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F || std::string_view("\"<>(),;:[]\\").find(c) != adresse.npos)
            return false;
    }
    return true;
}

std::string MailFehlertext(int status) {
    switch (status) {
        case XdgErfolg:
        case XdgKeinProgramm:
            return {};
        case XdgDateiFehlt:
            return "The specified attachment was not found!";
        case XdgKeinLeserecht:
            return "The specified attachment could not be open!";
        case XdgFehlgeschlagen:
            return "One or more unspecified errors occurred!";
        // Takes in XdgSyntax and every status without a name above.
        default:
            return "Sonstiger Fehler";
    }
}

MailErgebnis SendeMail(const MailNachricht& n, std::string_view programm) {
    const auto status =
        FuehreAus({std::string(programm), "--utf8", "--subject", n.Betreff, "--body", n.Text,
                   "--attach", n.Anhang, MailtoAdresse(n.EmpfaengerAdresse)});
    // Both cases must be told apart here, since MailFehlertext gives status 3 the same empty text
    // as success.
    if (!status || *status == XdgKeinProgramm) return {true, {}};
    return {false, MailFehlertext(*status)};
}

SendeKnopf SendeKnopfFuer(std::string_view lehrerEMail) {
    if (lehrerEMail.empty()) return {std::string(BeschriftungBeenden), false};
    return {std::string(BeschriftungSenden), true};
}

std::string MailBetreff(std::string_view vorname, std::string_view name, std::string_view klasse) {
    return "Fächerbelegung von " + std::string(vorname) + " " + std::string(name) + ", " +
           std::string(klasse);
}

Versandergebnis SendeAnBeratungslehrer(const Versandauftrag& a) {
    if (a.LehrerEMail.empty()) return {};
    if (a.Komprimieren) {
        try {
            // Must come before the hand-over, because the message attaches the file under this
            // same path.
            PackeFuerVersand(a.Datei, a.ArchivKennwort);
        } catch (const PackFehler& e) {
            return {std::string(TextFehlerBeimVersand) + e.what(), {}};
        }
    }
    MailNachricht n;
    n.Betreff = MailBetreff(a.Vorname, a.Name, a.Klasse);
    n.Text = a.Mailtext;
    n.Anhang = a.Datei;
    n.EmpfaengerAdresse = a.LehrerEMail;
    n.EmpfaengerName = a.LehrerName;
    const auto ergebnis = SendeMail(n, a.Mailprogramm);
    // Asked before the error text, which is empty in this case too and would pass for success.
    if (ergebnis.KeinMailprogramm) return {{}, HinweisDateiSelbstSenden(a)};
    if (!ergebnis.Fehlertext.empty()) {
        return {std::string(TextFehlerBeimVersand) + ergebnis.Fehlertext, {}};
    }
    return {};
}

}  // namespace wevo
