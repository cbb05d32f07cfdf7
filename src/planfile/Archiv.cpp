#include "planfile/Archiv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "planfile/Dateiart.h"
#include "util/AnsiText.h"
#include "util/FileRoutines.h"

namespace wevo {

namespace {

struct ArchivFreigeben {
    void operator()(zip_t* archiv) const { zip_discard(archiv); }
};
using Archiv = std::unique_ptr<zip_t, ArchivFreigeben>;

struct EintragSchliessen {
    void operator()(zip_file_t* eintrag) const { zip_fclose(eintrag); }
};
using Eintrag = std::unique_ptr<zip_file_t, EintragSchliessen>;

std::string Systemfehler() {
    return FileSystemCause(errno);
}

EntpackErgebnis Abgelehnt(EntpackStatus status, std::string meldung) {
    return {status, std::move(meldung)};
}

EntpackErgebnis NichtLesbar() {
    return Abgelehnt(EntpackStatus::NichtLesbar, "Die Datei kann nicht gelesen werden.");
}

EntpackErgebnis Beschaedigt() {
    return Abgelehnt(EntpackStatus::Beschaedigt,
                     "Das ZIP-Archiv ist beschädigt oder unvollständig.");
}

EntpackErgebnis FalschesKennwort() {
    return Abgelehnt(EntpackStatus::FalschesKennwort,
                     "Das ZIP-Archiv lässt sich mit dem eingestellten Kennwort nicht entpacken.");
}

EntpackErgebnis NichtSchreibbar(const std::string& grund) {
    return Abgelehnt(
        EntpackStatus::NichtSchreibbar,
        "Die entpackte Datei kann nicht neben dem ZIP-Archiv angelegt werden: " + grund);
}

std::string Groesse(std::uint64_t bytes) {
    constexpr std::uint64_t kMB = std::uint64_t{1} << 20;
    return bytes % kMB == 0 ? std::to_string(bytes / kMB) + " MB"
                            : std::to_string(bytes) + " Bytes";
}

EntpackErgebnis ZuGross(std::uint64_t hoechstGroesse) {
    return Abgelehnt(EntpackStatus::ZuGross,
                     "Der Inhalt des ZIP-Archivs ist größer als " + Groesse(hoechstGroesse) + ".");
}

enum class Dateianfang { ZipArchiv, Anderes, NichtLesbar };

Dateianfang LiesDateianfang(const std::string& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) return Dateianfang::NichtLesbar;
    std::array<char, DateiartKopfGroesse> anfang{};
    datei.read(anfang.data(), anfang.size());
    if (datei.bad()) return Dateianfang::NichtLesbar;
    const std::string_view gelesen(anfang.data(), static_cast<std::size_t>(datei.gcount()));
    return DateiartDesAnfangs(gelesen) == Dateiart::Zip ? Dateianfang::ZipArchiv
                                                        : Dateianfang::Anderes;
}

// Only a planning file may come out of an archive: a Jet 4 or SQLite database.
std::optional<EntpackErgebnis> PruefeInhalt(std::string_view kopf) {
    const auto art = DateiartDesAnfangs(kopf);
    if (art == Dateiart::Jet4 || art == Dateiart::Sqlite) return std::nullopt;
    const auto ablehnung = AblehnungDerArt(art, "Der Inhalt des ZIP-Archivs");
    return Abgelehnt(
        EntpackStatus::KeineDatenbank,
        ablehnung.empty() ? "Der Inhalt des ZIP-Archivs ist keine Beratungsdatei." : ablehnung);
}

// The entry must land exactly where the archive is: no folder, drive or parent reference.
bool IstBlosserDateiname(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos;
}

// True for a control character at `i`: C0, DEL, or C1 (U+0080 to U+009F, "\xC2\x80" to
// "\xC2\x9F"); its length in bytes goes to `laenge`.
bool IstSteuerzeichen(std::string_view text, std::size_t i, std::size_t& laenge) {
    const auto c = static_cast<unsigned char>(text[i]);
    laenge = 1;
    if (c < 0x20 || c == 0x7F) return true;
    if (c != 0xC2 || i + 1 >= text.size()) return false;
    const auto folge = static_cast<unsigned char>(text[i + 1]);
    laenge = folge >= 0x80 && folge <= 0x9F ? 2 : 1;
    return laenge == 2;
}

// The entry's name as a message may show it: control characters, which could steer the terminal
// the message is printed on, become "?", and a long name is cut at a character boundary.
std::string AnzeigbarerName(std::string_view name) {
    constexpr std::size_t kHoechstens = 80;
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (out.size() >= kHoechstens && (c & 0xC0) != 0x80) return out + "…";
        std::size_t laenge = 1;
        if (IstSteuerzeichen(name, i, laenge)) {
            out += '?';
        } else {
            out += name[i];
        }
        i += laenge;
    }
    return out;
}

bool IstAes(std::uint16_t verschluesselung) {
    return verschluesselung == ZIP_EM_AES_128 || verschluesselung == ZIP_EM_AES_192 ||
           verschluesselung == ZIP_EM_AES_256;
}

// The name of a packing method as a user may know it from his ZIP program.
std::string Packverfahren(std::int32_t verfahren) {
    switch (verfahren) {
        case ZIP_CM_DEFLATE64:
            return "Deflate64";
        case ZIP_CM_LZMA:
            return "LZMA";
        case ZIP_CM_LZMA2:
            return "LZMA2";
        case ZIP_CM_XZ:
            return "XZ";
        case ZIP_CM_BZIP2:
            return "BZIP2";
        case ZIP_CM_PPMD:
            return "PPMd";
        case ZIP_CM_IMPLODE:
        case ZIP_CM_PKWARE_IMPLODE:
            return "Implode";
        default:
            return "dem Verfahren Nummer " + std::to_string(verfahren);
    }
}

std::string Verschluesselungsverfahren(std::uint16_t verfahren) {
    if (IstAes(verfahren)) return "AES";
    // the ids PKWARE's strong encryption gives its ciphers (DES 0x6601 … RC4 0x6801)
    constexpr std::uint16_t kStrongVon = 0x6601, kStrongBis = 0x6801;
    if (verfahren >= kStrongVon && verfahren <= kStrongBis) return "der PKWARE-Strong-Encryption";
    return "einem unbekannten Verfahren";
}

// An entry packed or encrypted by a method this program cannot undo, named as what it is: a
// teacher who repacked the file with another ZIP program learns what to change.
std::optional<EntpackErgebnis> PruefeVerfahren(const zip_stat_t& info, bool verschluesselt) {
    const auto erklaerung =
        " Beratungsdateien werden mit Deflate gepackt und mit dem "
        "herkömmlichen ZIP-Kennwort (ZipCrypto) verschlüsselt.";
    if (verschluesselt && !zip_encryption_method_supported(info.encryption_method, 0)) {
        return Abgelehnt(EntpackStatus::FremdesVerfahren,
                         "Das ZIP-Archiv ist mit " +
                             Verschluesselungsverfahren(info.encryption_method) +
                             " verschlüsselt, das WeVO nicht entschlüsseln kann." + erklaerung);
    }
    if ((info.valid & ZIP_STAT_COMP_METHOD) &&
        !zip_compression_method_supported(info.comp_method, 0)) {
        return Abgelehnt(EntpackStatus::FremdesVerfahren,
                         "Der Inhalt des ZIP-Archivs ist mit " + Packverfahren(info.comp_method) +
                             " gepackt, das WeVO nicht entpacken kann." + erklaerung);
    }
    return std::nullopt;
}

// A reading error of the entry. The traditional encryption checks a password against one byte
// only, so a wrong password can also surface later as corrupt data or a wrong checksum.
EntpackErgebnis Lesefehler(int zipFehler, bool verschluesselt, std::uint16_t verschluesselung) {
    const bool entschluesseltFalsch =
        zipFehler == ZIP_ER_CRC || zipFehler == ZIP_ER_ZLIB || zipFehler == ZIP_ER_COMPRESSED_DATA;
    const bool kennwortFalsch = zipFehler == ZIP_ER_WRONGPASSWD || zipFehler == ZIP_ER_NOPASSWD ||
                                (verschluesselt && entschluesseltFalsch);
    if (kennwortFalsch && IstAes(verschluesselung)) {
        return Abgelehnt(EntpackStatus::FalschesKennwort,
                         "Das ZIP-Archiv ist mit AES verschlüsselt und lässt sich mit dem "
                         "eingestellten Kennwort nicht entpacken.");
    }
    return kennwortFalsch ? FalschesKennwort() : Beschaedigt();
}

// A new file beside a target, with a unique name; removed again unless it replaces the target.
class DateiDaneben {
  public:
    explicit DateiDaneben(const std::string& ziel) : pfad_(ziel + "~XXXXXX") {
        fd_ = ::mkstemp(pfad_.data());
        if (fd_ < 0) pfad_.clear();
    }
    DateiDaneben(const DateiDaneben&) = delete;
    DateiDaneben& operator=(const DateiDaneben&) = delete;
    ~DateiDaneben() {
        schliesse();
        if (!pfad_.empty()) ::unlink(pfad_.c_str());
    }

    bool angelegt() const { return !pfad_.empty(); }
    const std::string& pfad() const { return pfad_; }

    bool schreibe(const char* daten, std::size_t laenge) {
        while (laenge > 0) {
            const auto geschrieben = ::write(fd_, daten, laenge);
            if (geschrieben < 0 && errno == EINTR) continue;
            if (geschrieben <= 0) return false;
            daten += geschrieben;
            laenge -= static_cast<std::size_t>(geschrieben);
        }
        return true;
    }

    void schliesse() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Brings the content to the disk, gives it the target's permissions and renames it over
    // the target. Either the old or the new file is there afterwards, never neither.
    bool ersetze(const std::string& ziel, mode_t rechte) {
        schliesse();
        const int fd = ::open(pfad_.c_str(), O_RDONLY);
        if (fd < 0) return false;
        const bool gesichert = ::fsync(fd) == 0 && ::fchmod(fd, rechte) == 0;
        ::close(fd);
        if (!gesichert || ::rename(pfad_.c_str(), ziel.c_str()) != 0) return false;
        pfad_.clear();
        return true;
    }

  private:
    std::string pfad_;
    int fd_ = -1;
};

// Copies the one entry into the new file, within the size limit; an error result when the
// entry cannot be read completely or is no database.
std::optional<EntpackErgebnis> KopiereEintrag(zip_t* archiv, const zip_stat_t& info,
                                              const std::string& kennwort,
                                              std::uint64_t hoechstGroesse, DateiDaneben& ziel) {
    const bool verschluesselt =
        (info.valid & ZIP_STAT_ENCRYPTION_METHOD) && info.encryption_method != ZIP_EM_NONE;
    // A method libzip cannot undo is refused before the entry is opened: libzip's failed
    // opening of such an entry leaks memory.
    if (auto fremd = PruefeVerfahren(info, verschluesselt)) return *fremd;
    const auto verfahren = verschluesselt ? info.encryption_method : ZIP_EM_NONE;
    Eintrag eintrag(zip_fopen_index_encrypted(archiv, 0, 0, kennwort.c_str()));
    if (!eintrag)
        return Lesefehler(zip_error_code_zip(zip_get_error(archiv)), verschluesselt, verfahren);

    const bool groesseBekannt = info.valid & ZIP_STAT_SIZE;
    std::string kopf;
    std::uint64_t gesamt = 0;
    std::array<char, 64 * 1024> puffer;
    for (;;) {
        const auto gelesen = zip_fread(eintrag.get(), puffer.data(), puffer.size());
        if (gelesen < 0) {
            return Lesefehler(zip_error_code_zip(zip_file_get_error(eintrag.get())), verschluesselt,
                              verfahren);
        }
        if (gelesen == 0) break;
        const auto anzahl = static_cast<std::size_t>(gelesen);
        gesamt += anzahl;
        if (gesamt > hoechstGroesse) return ZuGross(hoechstGroesse);
        // More than the archive declares: damaged, or made to fill the disk up to the limit.
        if (groesseBekannt && gesamt > info.size) return Beschaedigt();
        if (kopf.size() < DateiartKopfGroesse) {
            kopf.append(puffer.data(), std::min(anzahl, DateiartKopfGroesse - kopf.size()));
        }
        if (!ziel.schreibe(puffer.data(), anzahl)) return NichtSchreibbar(Systemfehler());
    }
    if (groesseBekannt && gesamt != info.size) return Beschaedigt();
    return PruefeInhalt(kopf);
}

EntpackErgebnis PruefeUndEntpacke(zip_t* archiv, const std::string& pfad, std::string_view kennwort,
                                  std::uint64_t hoechstGroesse) {
    const auto eintraege = zip_get_num_entries(archiv, 0);
    if (eintraege != 1) {
        return Abgelehnt(EntpackStatus::FalscheAnzahl,
                         "Das ZIP-Archiv enthält " + std::to_string(eintraege) +
                             " Einträge statt genau einer Beratungsdatei.");
    }
    zip_stat_t info;
    if (zip_stat_index(archiv, 0, 0, &info) != 0 || !(info.valid & ZIP_STAT_NAME)) {
        return Beschaedigt();
    }
    if (!IstBlosserDateiname(info.name)) {
        return Abgelehnt(EntpackStatus::OrdnerImNamen, "Der Eintrag \"" +
                                                           AnzeigbarerName(info.name) +
                                                           "\" des ZIP-Archivs ist kein bloßer "
                                                           "Dateiname.");
    }
    if ((info.valid & ZIP_STAT_SIZE) && info.size > hoechstGroesse) return ZuGross(hoechstGroesse);

    struct stat bisher;
    if (::stat(pfad.c_str(), &bisher) != 0) return NichtLesbar();
    DateiDaneben neu(pfad);
    if (!neu.angelegt()) return NichtSchreibbar(Systemfehler());
    if (auto fehler = KopiereEintrag(archiv, info, ToWindows1252(kennwort), hoechstGroesse, neu)) {
        return *fehler;
    }
    if (!neu.ersetze(pfad, bisher.st_mode & 07777)) return NichtSchreibbar(Systemfehler());
    return {EntpackStatus::Entpackt, {}};
}

// libzip's text is English; a failure of the file system underneath is named in German.
std::string ZipMeldung(zip_t* archiv) {
    zip_error_t* fehler = zip_get_error(archiv);
    if (zip_error_system_type(fehler) == ZIP_ET_SYS && zip_error_code_system(fehler) != 0)
        return FileSystemCause(zip_error_code_system(fehler));
    return zip_error_strerror(fehler);
}

// Writes the archive with the one encrypted entry to `archivPfad` (an existing, empty file).
void SchreibeArchiv(const std::string& archivPfad, const std::string& pfad,
                    const std::string& eintrag, const std::string& kennwort) {
    int fehler = 0;
    Archiv archiv(zip_open(archivPfad.c_str(), ZIP_TRUNCATE, &fehler));
    if (!archiv) {
        zip_error_t zipFehler;
        zip_error_init_with_code(&zipFehler, fehler);
        std::string meldung = zip_error_strerror(&zipFehler);
        zip_error_fini(&zipFehler);
        throw PackFehler("Das ZIP-Archiv kann nicht angelegt werden: " + meldung);
    }
    zip_source_t* quelle = zip_source_file(archiv.get(), pfad.c_str(), 0, -1);
    if (!quelle)
        throw PackFehler("Die Datei kann nicht gelesen werden: " + ZipMeldung(archiv.get()));
    const auto index = zip_file_add(archiv.get(), eintrag.c_str(), quelle, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(quelle);
        throw PackFehler("Die Datei kann nicht ins ZIP-Archiv aufgenommen werden: " +
                         ZipMeldung(archiv.get()));
    }
    if (zip_file_set_encryption(archiv.get(), static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE,
                                kennwort.c_str()) != 0) {
        throw PackFehler("Die Datei kann nicht verschlüsselt werden: " + ZipMeldung(archiv.get()));
    }
    if (zip_close(archiv.get()) != 0) {
        throw PackFehler("Das ZIP-Archiv kann nicht geschrieben werden: " +
                         ZipMeldung(archiv.get()));
    }
    archiv.release();  // zip_close freed it
}

}  // namespace

EntpackErgebnis EntpackeFallsGepackt(const std::string& pfad, std::string_view kennwort,
                                     std::uint64_t hoechstGroesse) {
    switch (LiesDateianfang(pfad)) {
        case Dateianfang::NichtLesbar:
            return NichtLesbar();
        case Dateianfang::Anderes:
            return {EntpackStatus::NichtGepackt, {}};
        case Dateianfang::ZipArchiv:
            break;
    }
    int fehler = 0;
    Archiv archiv(zip_open(pfad.c_str(), ZIP_RDONLY, &fehler));
    if (!archiv) {
        return fehler == ZIP_ER_OPEN || fehler == ZIP_ER_READ ? NichtLesbar() : Beschaedigt();
    }
    return PruefeUndEntpacke(archiv.get(), pfad, kennwort, hoechstGroesse);
}

void PackeFuerVersand(const std::string& pfad, std::string_view kennwort,
                      const std::string& eintrag) {
    struct stat bisher;
    if (::stat(pfad.c_str(), &bisher) != 0 || !S_ISREG(bisher.st_mode)) {
        throw PackFehler("Die Datei \"" + pfad + "\" kann nicht gelesen werden.");
    }
    DateiDaneben neu(pfad);
    if (!neu.angelegt()) {
        throw PackFehler("Das ZIP-Archiv kann nicht neben der Datei angelegt werden: " +
                         Systemfehler());
    }
    neu.schliesse();
    SchreibeArchiv(neu.pfad(), pfad,
                   eintrag.empty() ? std::filesystem::path(pfad).filename().string() : eintrag,
                   ToWindows1252(kennwort));
    if (!neu.ersetze(pfad, bisher.st_mode & 07777)) {
        throw PackFehler("Das ZIP-Archiv kann die Datei nicht ersetzen: " + Systemfehler());
    }
}

}  // namespace wevo
