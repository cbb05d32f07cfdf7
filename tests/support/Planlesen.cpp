/*
 * Opens a planning file through a working database in a temporary folder and can write that
 * database back, which is how runSqlOnPlan applies its statements in one go.
 */
#include "support/Planlesen.h"

#include <filesystem>

#include "planfile/Planungsdatei.h"
#include "settings/Settings.h"
#include "support/Beschreibungen.h"

namespace wevo::test {

OffenePlanungsdatei::OffenePlanungsdatei(std::string planungsdatei)
    : datei_(std::move(planungsdatei)), arbeit_(ordner_.file("arbeit.sqlite")) {
    const std::string kennwort(DatenbankKennwort.Default);
    // On false the file is copied byte for byte, so the connection below opens the copy either
    // way.
    if (!BereiteArbeitsdatenbankVor(datei_, arbeit_, datei_, kennwort))
        std::filesystem::copy_file(datei_, arbeit_);
    db_ = std::make_unique<sql::Connection>(arbeit_);
}

OffenePlanungsdatei::~OffenePlanungsdatei() = default;

void OffenePlanungsdatei::Zurueckschreiben() {
    // The connection is closed before its file is read for writing back, so references taken from
    // db() earlier dangle afterwards.
    db_.reset();
    SchreibePlanungsdatei(arbeit_, datei_, datei_, DatenbankKennwort.Default);
    db_ = std::make_unique<sql::Connection>(arbeit_);
}

void BaueJetDemodatei(const std::string& name, const std::string& ziel) {
    BaueDemodatei(name, ziel);
    SchreibePlanungsdatei(ziel, ziel, ziel, DatenbankKennwort.Default);
}

void runSqlOnPlan(const std::string& planungsdatei, const std::string& statements) {
    OffenePlanungsdatei plan(planungsdatei);
    plan.db().execute(statements);
    plan.Zurueckschreiben();
}

}  // namespace wevo::test
