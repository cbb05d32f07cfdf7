#pragma once
// Sending the planning file back to the counselling teacher: the file is wrapped and handed to
// the user's mail program as a prepared message, through xdg-email, which the student sends.

#include <optional>
#include <string>
#include <string_view>

#include "planfile/Archiv.h"

namespace wevo {

// The command that opens a prepared message in the user's mail program.
inline constexpr std::string_view StandardMailprogramm = "xdg-email";

struct MailNachricht {
    std::string Betreff;
    std::string Text;
    std::string Anhang;  // path of the attached file
    std::string EmpfaengerAdresse;
    // xdg-email knows neither display names nor a sender: the names are kept for the record.
    std::string EmpfaengerName;
    std::optional<std::string> AbsenderAdresse;
    std::string AbsenderName;
};

struct MailErgebnis {
    // No mail program could be started: nothing was handed over.
    bool KeinMailprogramm = false;
    // The error text of a failed hand-over; empty when the message was handed over (or when
    // no mail program could be started).
    std::string Fehlertext;
};

// Whether the text can be a mail address: one "@" between a local part and a domain with a dot
// inside, no blank, control character, quote, angle bracket, comma or semicolon anywhere (what
// would break the prepared message or the mail program's command line).
bool IstMailadresse(std::string_view adresse);

// The error text for an exit status of xdg-email (0 = handed over: empty). Status 3, no mail
// program found, gives an empty text as well; the caller tells it apart.
std::string MailFehlertext(int status);

// Opens the prepared message in the user's mail program: runs `programm` (found on PATH) with
// --utf8 --subject … --body … --attach … and the address as separate arguments, never through
// a shell, and waits for it to end.
MailErgebnis SendeMail(const MailNachricht& nachricht,
                       std::string_view programm = StandardMailprogramm);

// ------------------------------------------------------------ the send button of the window

inline constexpr std::string_view BeschriftungSenden = "An Beratungslehrer senden und beenden";
inline constexpr std::string_view BeschriftungBeenden = "Beenden";
inline constexpr std::string_view TextAnbeiMeineFaecherbelegung = "Anbei meine Fächerbelegung";
inline constexpr std::string_view TextFehlerBeimVersand = "Fehler beim E-Mail-Versand: ";

// The caption of the send button and whether "Datei komprimieren" is shown: a file without a
// teacher address is not sent back, the button only ends the program.
struct SendeKnopf {
    std::string Beschriftung;
    bool KomprimierenSichtbar = false;
};
SendeKnopf SendeKnopfFuer(std::string_view lehrerEMail);

// "Fächerbelegung von Vorname Name, Klasse".
std::string MailBetreff(std::string_view vorname, std::string_view name, std::string_view klasse);

struct Versandauftrag {
    std::string Datei;  // the planning file; its database is closed
    std::string Vorname, Name, Klasse;
    std::string LehrerEMail, LehrerName;  // from the school row
    bool Komprimieren = true;             // "Datei komprimieren"
    std::string Mailtext{TextAnbeiMeineFaecherbelegung};
    std::string ArchivKennwort{StandardArchivKennwort};
    std::string Mailprogramm{StandardMailprogramm};
};

// What the window shows before it ends: at most one of the two is set.
struct Versandergebnis {
    std::string Fehlermeldung;  // an error box: "Fehler beim E-Mail-Versand: …"
    std::string Hinweis;        // an information box: where the file lies, for sending it by hand
};

// What the send button does once the window has closed the database: without a teacher address
// nothing (the program ends); otherwise the file is wrapped when asked and handed to the mail
// program. A file that cannot be wrapped is not sent and stays as it was.
Versandergebnis SendeAnBeratungslehrer(const Versandauftrag& auftrag);

}  // namespace wevo
