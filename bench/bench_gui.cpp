// One right click into Q1.1 of a 35-subject plan in the window, offscreen, until the grid, the
// message lists and the footer show the new check.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "database/Beschreibung.h"
#include "gui/Dialoge.h"
#include "gui/Hauptfenster.h"
#include "gui/PlanGrid.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

// The Gymnasium demo with eight more subjects: 35 plan rows.
fs::path planMit35Faechern() {
    auto beschreibung = LiesBeschreibungsdatei(std::string(WEVO_DATA_DIR) + "/demo/gymnasium.json");
    const char* weitere[][2] = {{"PA", "Pädagogik"},       {"PS", "Psychologie"},
                                {"RK", "Rechtskunde"},     {"TC", "Technik"},
                                {"EL", "Ernährungslehre"}, {"GW", "Geowissenschaften"},
                                {"AS", "Astronomie"},      {"WI", "Wirtschaftslehre"}};
    for (const auto& [krz, bez] : weitere) {
        beschreibung["subjects"].push_back({{"FachKrz", krz},
                                            {"Bezeichnung", bez},
                                            {"StatistikKrz", krz},
                                            {"E1_WStd", 3},
                                            {"E2_WStd", 3},
                                            {"Q_WStd", 3}});
    }
    const auto pfad =
        fs::temp_directory_path() / ("wevo-bench-gui-" + std::to_string(::getpid()) + ".wvo");
    BaueBeratungsdatei(beschreibung, pfad.string(), true);
    return pfad;
}

void RechtsklickInQ11(benchmark::State& state) {
    const auto pfad = planMit35Faechern();
    MemorySettingsStore einstellungen;
    gui::Hauptfenster fenster(einstellungen);
    if (!fenster.Starte(QString::fromStdString(pfad.string()))) {
        state.SkipWithError("the planning file did not open");
        return;
    }
    fenster.show();
    QCoreApplication::processEvents();
    auto* grid = fenster.findChild<gui::PlanGrid*>(QStringLiteral("Plan"));
    int zeile = 0;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->model()->index(r, gui::SpFachKrz).data().toString() == QLatin1String("PH"))
            zeile = r;
    }
    const auto index = grid->model()->index(zeile, gui::SpQ11);
    grid->scrollTo(index);
    const QPoint punkt = grid->visualRect(index).center();
    state.counters["Faecher"] = grid->model()->rowCount();
    for (auto _ : state) {
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, punkt);
        QCoreApplication::processEvents();  // the repaint of grid, lists and footer
    }
    fs::remove(pfad);
}
BENCHMARK(RechtsklickInQ11)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

// The application lives in main's frame, so it goes before Qt's own statics at exit (a static
// QApplication outlives them and crashes in its destructor).
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gui::MessageBox::setzeAutomatisch(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
