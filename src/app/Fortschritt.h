#pragma once
// The progress of a long batch run on stderr: a run that takes longer than a second tells the
// user, about once a second, how far it is ("wevo-cli: 120 von 200 Schülern"), so a large year
// group does not look like a hanging program. A short run prints nothing.

#include <chrono>
#include <cstddef>
#include <iostream>
#include <string>

namespace wevo::cli {

class Fortschritt {
  public:
    // `einheit` is the plural of what is counted ("Schülern", "Dateien").
    Fortschritt(std::size_t gesamt, std::string einheit)
        : gesamt_(gesamt), einheit_(std::move(einheit)) {}

    void Melde(std::size_t fertig) {
        const auto jetzt = Uhr::now();
        if (jetzt - beginn_ < kTakt || jetzt - zuletzt_ < kTakt) return;
        zuletzt_ = jetzt;
        std::cerr << "wevo-cli: " << fertig << " von " << gesamt_ << ' ' << einheit_ << std::endl;
    }

  private:
    using Uhr = std::chrono::steady_clock;
    static constexpr auto kTakt = std::chrono::seconds(1);
    std::size_t gesamt_;
    std::string einheit_;
    Uhr::time_point beginn_ = Uhr::now();
    Uhr::time_point zuletzt_ = beginn_;
};

}  // namespace wevo::cli
