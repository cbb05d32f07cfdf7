#pragma once
// The data of the choice form ("Wahlbogen"): the school lines, and for each student his record,
// the subject rows of his plan, the hints of his last check and the number of its errors, with
// the texts the form calculates from them. Read from the open planning database and handed to
// printing as a value; the form shows what the last check run stored and runs no check itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sql/Connection.h"

namespace wevo {

struct WahlbogenFach {
    std::string Bezeichnung;
    std::string FS_BeginnJgText;  // the start year of a language; "EF" for years 10 and 11
    std::string Sprachenfolge;
    std::array<std::string, 6> Kursart;  // EF.1 … Q2.2
    std::string AbiturFach;
};

struct WahlbogenSchueler {
    std::int64_t ID = 0;
    std::string PruefOrdnung, PruefPhase, Name, Vorname, Klasse, Kommentar, Beratungslehrer;
    std::optional<std::int64_t> Geschlecht;
    std::string DatumBeratung;  // "dd.mm.yyyy"
    std::string Zeitstempel;    // "dd.mm.yy hh:mm:ss"
    std::array<std::string, 6> AnzK, AnzS;
    std::string AnzK_Summe, AnzS_Summe;
    std::vector<WahlbogenFach> Faecher;
    std::vector<std::string> Hinweise;  // the texts of the check's "I" messages, in order
    std::int64_t Fehleranzahl = 0;      // messages of every other group

    // "Sonstige Hinweise zur Einführungsphase" / "… zur Gesamtlaufbahn" / "Sonstige Hinweise".
    std::string Infotext() const;
    // "Es liegen noch Belegungsfehler vor!" while errors remain, else empty.
    std::string BelegFehlerMsg() const;
    // "Unterschrift des Schülers" for a male student, else "Unterschrift der Schülerin".
    std::string UnterschriftSchueler() const;
};

struct WahlbogenSchule {
    std::string Bezeichnung1, Bezeichnung2, Bezeichnung3, SchulformKrz, BeratungsText,
        Beratungshalbjahr;

    // The declaration above the subjects: the school's counselling text (or the standard one)
    // with every "??" replaced by the half-year.
    std::string Beratungstext() const;
    // "Wahlbogen für das Halbjahr … von".
    std::string Titel() const;
    // A guardian signs too, except at a Weiterbildungskolleg.
    bool MitErziehungsberechtigtem() const;
};

struct Wahlbogen {
    WahlbogenSchule Schule;
    std::vector<WahlbogenSchueler> Schueler;  // by class, surname, first name
};

inline constexpr const char* TextStandardBeratungstext =
    "Hiermit wähle ich verbindlich für das Schulhalbjahr ?? die folgenden Fächer:";

// "10" and "11" become "EF", any other start year stays.
std::string FS_BeginnJgText(const std::string& fsBeginnJg);
// A stored date or time ("yyyy-mm-dd[ hh:mm[:ss]]") as "dd.mm.yyyy" / "dd.mm.yy hh:mm:ss";
// empty stays empty, anything else is shown as stored.
std::string AlsDatum(const std::string& gespeichert);
std::string AlsZeitstempel(const std::string& gespeichert);

// The form of the given students (unknown IDs are left out). Without `alleFaecher` only
// subjects with a course type in at least one half-year are listed.
Wahlbogen LiesWahlbogen(sql::Connection& db, const std::vector<std::int64_t>& schuelerIds,
                        bool alleFaecher);

}  // namespace wevo
