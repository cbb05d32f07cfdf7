#pragma once
// Undo and redo of plan changes. Every action of the student that changes the plan is recorded
// as one step: the plan rows it changed and the student-row fields the plan rules keep, as they
// were before and after. Undoing writes the earlier rows back, redoing the later ones, each in
// one transaction; either is itself a change of the plan, so the time stamp and the automatic
// dates follow as after any save. The steps belong to one student of one open file: while
// another student is shown none is offered, and the next recording, undo or redo drops them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/PlanModul.h"
#include "database/Planzeilen.h"

namespace wevo {

class Arbeitsplatz;

// The name of a step that changed one cell: "Q1.1 Mathematik".
std::string SchrittName(Halbjahr halbjahr, std::string_view fachBez);

class Aenderungsverlauf {
  public:
    static constexpr std::size_t Grenze = 100;  // steps kept; the oldest goes first

    explicit Aenderungsverlauf(Arbeitsplatz& ap);
    ~Aenderungsverlauf();

    // "Now" as the time stamp stores it ("YYYY-MM-DD HH:MM:SS"); tests set their own.
    std::function<std::string()> Jetzt;

    // Runs `aktion` on the plan of the shown student and keeps what it changed as one step named
    // `name`; a new step ends every redo. An action that changes no plan row leaves no step. An
    // action that throws keeps what it wrote before the error, and the error passes on. Returns
    // whether a step was kept. An action recorded within another one is part of the outer step.
    bool Aufzeichnen(std::string name, const std::function<void()>& aktion);
    // The two halves of Aufzeichnen, for a caller whose action is not one function: every
    // Beginne is followed by one Beende, which returns whether a step was kept.
    void Beginne(std::string name);
    bool Beende();

    bool KannRueckgaengig() const;
    bool KannWiederholen() const;
    // "Rückgängig: Q1.1 Mathematik", "Wiederholen: …"; the bare verb when there is no step.
    std::string RueckgaengigText() const;
    std::string WiederholenText() const;

    // Writes the rows of the last step back as they were before it (after it), then reopens the
    // plan rows and the cell states; the dates `daten` names follow, and the caller runs the
    // check as after any change. A failing write leaves the file and the steps as they were and
    // passes the error on.
    void Rueckgaengig(AutomatischeDaten daten = {});
    void Wiederholen(AutomatischeDaten daten = {});

    // Forgets every step (another file or another student is opened).
    void Leeren();

  private:
    struct Zeilenaenderung {
        std::int64_t id = 0;
        std::optional<SchuelerFachZeile> vorher, nachher;  // absent: the row did not exist
    };
    struct Schritt {
        std::string name;
        std::vector<Zeilenaenderung> zeilen;
        SchuelerZeile schuelerVorher, schuelerNachher;
    };
    struct Planstand;

    bool gehoertZumGezeigten() const;
    Planstand stand() const;
    const SchuelerZeile& gezeigterSchueler() const;
    void setzeStand(const Schritt& schritt, bool zurueck, AutomatischeDaten daten);
    void ladeNeu();

    Arbeitsplatz& ap_;
    std::deque<Schritt> rueckgaengig_;
    std::vector<Schritt> wiederholen_;
    std::string datei_;
    std::int64_t schuelerId_ = 0;
    // The step being recorded: its name, the plan before it, the depth of nested recordings.
    std::string laufenderName_;
    std::unique_ptr<Planstand> vorher_;
    int tiefe_ = 0;
};

}  // namespace wevo
