#pragma once
// The line under the grid that names what a command changed beside the clicked cell, and the
// list of courses a choice would remove, in the words the student reads.

#include <QString>
#include <string>
#include <vector>

#include "workstation/Planbefehle.h"

namespace wevo::gui {

// The cell the student clicked: the subject's key and the column as Zellaenderung names it
// ("Q1.1", "Abitur", "Folge", "Jg"); an empty key when no single cell was clicked (write-up,
// reset of a row or of the plan).
struct GeklickteZelle {
    std::string fachKrz;
    std::string spalte;
};

// "Auch geändert: Deutsch Q1.2–Q2.2 → LK, Abiturfach 1" with a hint how to take it back; empty
// when the command changed no cell but the clicked one.
QString AuchGeaendert(const std::vector<Zellaenderung>& geaendert, const GeklickteZelle& geklickt);

// The courses and Abitur subjects a change empties, "Französisch EF.1–Q2.2; Englisch
// Abiturfach 1"; empty when it empties none.
QString EntfernteBelegungen(const std::vector<Zellaenderung>& geaendert);

}  // namespace wevo::gui
