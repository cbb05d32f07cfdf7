/*
 * Cuts and measures short texts for fixed-size fields. Keys are counted in UTF-8 characters by
 * skipping continuation bytes, while occupation strings are handled one byte for each half-year.
 */
#include "supplementary/Textfelder.h"

#include "regulations/Vokabular.h"

namespace wevo::ergaenzung {

namespace {
bool IstFolgebyte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
// Byte length of the first `zeichen` characters.
std::size_t BytesVon(std::string_view text, std::size_t zeichen) {
    // Stops on a character boundary: for "Äb" and one character the result is 2, because "Ä" takes
    // two bytes.
    std::size_t pos = 0;
    for (std::size_t n = 0; n < zeichen && pos < text.size(); ++n) {
        ++pos;
        while (pos < text.size() && IstFolgebyte(text[pos])) ++pos;
    }
    return pos;
}
}  // namespace

std::size_t AnzahlZeichen(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += IstFolgebyte(c) ? 0 : 1;
    return n;
}

std::string Abgeschnitten(std::string_view text, std::size_t zeichen) {
    return std::string(text.substr(0, BytesVon(text, zeichen)));
}

std::string ErstesZeichen(std::string_view text) {
    return Abgeschnitten(text, 1);
}

std::string Belegungsfeld(std::string_view belegung) {
    std::string feld(belegung.substr(0, AnzahlHalbjahre));
    // Pads short texts, so "SM" becomes "SM----".
    feld.resize(AnzahlHalbjahre, '-');
    return feld;
}

bool IstBelegtAb(std::string_view belegung, int von) {
    // Half-years count from 1, hence the index i - 1; the text must already have full length, as
    // Belegungsfeld returns it.
    for (int i = von; i <= AnzahlHalbjahre; ++i)
        if (belegung[i - 1] != '-') return true;
    return false;
}

}  // namespace wevo::ergaenzung
