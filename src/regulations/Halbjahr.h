#pragma once
// The six half-years of the upper secondary level as one type. The stored keys ("E1" … "Q4",
// the suffixes of the plan columns) and the names users read ("EF.1" … "Q2.2") are converted
// here and nowhere else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace wevo {

enum class Halbjahr : std::uint8_t { EF1, EF2, Q11, Q12, Q21, Q22 };

inline constexpr int AnzahlHalbjahre = 6;
inline constexpr std::array<Halbjahr, AnzahlHalbjahre> AlleHalbjahre{
    Halbjahr::EF1, Halbjahr::EF2, Halbjahr::Q11, Halbjahr::Q12, Halbjahr::Q21, Halbjahr::Q22};

enum class Phase { E, Q };

// Position 0 … 5 of a half-year in a row of six values.
constexpr std::size_t Position(Halbjahr h) {
    return static_cast<std::size_t>(h);
}
// Number 1 … 6 as the footer and the check phase count half-years.
constexpr int Nummer(Halbjahr h) {
    return static_cast<int>(h) + 1;
}
// The half-year of number 1 … 6; nothing outside that range.
constexpr std::optional<Halbjahr> HalbjahrNummer(int nummer) {
    if (nummer < 1 || nummer > AnzahlHalbjahre) return std::nullopt;
    return static_cast<Halbjahr>(nummer - 1);
}

constexpr Phase PhaseVon(Halbjahr h) {
    return h <= Halbjahr::EF2 ? Phase::E : Phase::Q;
}
constexpr bool IstEPhase(Halbjahr h) {
    return PhaseVon(h) == Phase::E;
}
constexpr bool IstQPhase(Halbjahr h) {
    return PhaseVon(h) == Phase::Q;
}

// The half-year after h; Q2.2 has none.
constexpr std::optional<Halbjahr> Folgehalbjahr(Halbjahr h) {
    if (h == Halbjahr::Q22) return std::nullopt;
    return static_cast<Halbjahr>(Position(h) + 1);
}

// The half-year before h; EF.1 has none.
constexpr std::optional<Halbjahr> Vorhalbjahr(Halbjahr h) {
    if (h == Halbjahr::EF1) return std::nullopt;
    return static_cast<Halbjahr>(Position(h) - 1);
}

// "E1" … "Q4": the key the planning database stores and appends to column names.
std::string_view Schluessel(Halbjahr h);
// "EF.1" … "Q2.2": what students and teachers read.
std::string_view Anzeigename(Halbjahr h);
// The half-year of a stored key or of a shown name, compared exactly.
std::optional<Halbjahr> HalbjahrAusSchluessel(std::string_view schluessel);
std::optional<Halbjahr> HalbjahrAusAnzeigename(std::string_view name);
// The column of a half-year: Spaltenname("Kursart_", Q11) is "Kursart_Q1".
std::string Spaltenname(std::string_view praefix, Halbjahr h);

// The half-years von … bis in order; empty when bis comes before von.
class VonBis {
  public:
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Halbjahr;
        using difference_type = std::ptrdiff_t;
        using reference = Halbjahr;
        using pointer = void;
        constexpr Iterator() = default;
        constexpr explicit Iterator(int position) : position_(position) {}
        constexpr Halbjahr operator*() const { return static_cast<Halbjahr>(position_); }
        constexpr Iterator& operator++() {
            ++position_;
            return *this;
        }
        constexpr Iterator operator++(int) {
            Iterator vorher = *this;
            ++position_;
            return vorher;
        }
        constexpr bool operator==(const Iterator&) const = default;

      private:
        int position_ = 0;
    };

    constexpr VonBis(Halbjahr von, Halbjahr bis)
        : von_(static_cast<int>(von)), bis_(static_cast<int>(bis) + 1) {
        if (bis_ < von_) bis_ = von_;
    }
    constexpr Iterator begin() const { return Iterator(von_); }
    constexpr Iterator end() const { return Iterator(bis_); }
    constexpr bool empty() const { return von_ == bis_; }

  private:
    int von_;
    int bis_;
};

inline constexpr VonBis QPhase{Halbjahr::Q11, Halbjahr::Q22};
inline constexpr VonBis EPhase{Halbjahr::EF1, Halbjahr::EF2};

// Two consecutive half-years of the Q-phase: Q1.1/Q1.2, Q1.2/Q2.1 or Q2.1/Q2.2.
struct Folgepaar {
    Halbjahr erstes;
    Halbjahr zweites;
};
inline constexpr std::array<Folgepaar, 3> QFolgepaare{{{Halbjahr::Q11, Halbjahr::Q12},
                                                       {Halbjahr::Q12, Halbjahr::Q21},
                                                       {Halbjahr::Q21, Halbjahr::Q22}}};

// One value for each half-year, addressed by the half-year.
template <typename T>
struct ProHalbjahr {
    std::array<T, AnzahlHalbjahre> werte{};

    constexpr T& operator[](Halbjahr h) { return werte[Position(h)]; }
    constexpr const T& operator[](Halbjahr h) const { return werte[Position(h)]; }
    constexpr auto begin() { return werte.begin(); }
    constexpr auto end() { return werte.end(); }
    constexpr auto begin() const { return werte.begin(); }
    constexpr auto end() const { return werte.end(); }
    constexpr bool operator==(const ProHalbjahr&) const = default;
};

}  // namespace wevo
