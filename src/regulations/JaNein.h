#pragma once
// A J/N flag of the planning database that keeps NULL. A NULL flag is neither "J" nor "N": it
// counts as "no" where a rule asks for "J" and as "yes" where a rule asks for "N", and it is
// written back as NULL.

#include <cstdint>
#include <optional>
#include <string_view>

namespace wevo {

class JaNein {
  public:
    constexpr JaNein() = default;  // NULL
    static constexpr JaNein Ja() { return JaNein(Wert::Ja); }
    static constexpr JaNein Nein() { return JaNein(Wert::Nein); }
    static constexpr JaNein Aus(bool ja) { return ja ? Ja() : Nein(); }
    // "J" and "N" as stored; NULL and any other text give NULL.
    static constexpr JaNein AusText(std::optional<std::string_view> text) {
        if (text == "J") return Ja();
        if (text == "N") return Nein();
        return {};
    }

    // Stored as "J"; false for NULL.
    constexpr bool IstJa() const { return wert_ == Wert::Ja; }
    // Stored as "N"; false for NULL.
    constexpr bool IstNein() const { return wert_ == Wert::Nein; }
    constexpr bool IstNull() const { return wert_ == Wert::Null; }
    // "J", "N" or NULL, as written back.
    constexpr std::optional<std::string_view> AlsText() const {
        if (IstJa()) return "J";
        if (IstNein()) return "N";
        return std::nullopt;
    }

    constexpr bool operator==(const JaNein&) const = default;

  private:
    enum class Wert : std::uint8_t { Null, Ja, Nein };
    constexpr explicit JaNein(Wert wert) : wert_(wert) {}
    Wert wert_ = Wert::Null;
};

}  // namespace wevo
