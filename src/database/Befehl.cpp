/*
 * Bundles several storage calls into one step for the commands above. The units rest on
 * sql::Transaction: leaving a scope without commit undoes its writes, which is how both a failed
 * command and a trial end. Runs over many students are framed by BeschleunigeStapellauf and
 * BeendeStapellauf.
 */
#include "database/Befehl.h"

#include <stdexcept>

#include "database/Aktualisierung.h"
#include "database/GespeicherteMeldungen.h"
#include "database/Planungsdatenbank.h"

namespace wevo {

EinBefehl::EinBefehl(sql::Connection& db) : transaktion_(db) {}

void EinBefehl::Abschliessen() {
    transaktion_.commit();
}

// There is no way to commit from outside, so destruction ends the trial with a rollback.
Versuch::Versuch(sql::Connection& db) : transaktion_(db) {}

SchuelerZeile LiesVorhandeneSchuelerZeile(sql::Connection& db, std::int64_t schuelerId) {
    if (auto s = LiesSchuelerZeile(db, schuelerId)) return std::move(*s);
    throw std::logic_error("no student with id " + std::to_string(schuelerId));
}

void SpeicherePruefergebnis(sql::Connection& db, std::int64_t schuelerId,
                            const Pruefmeldungen& meldungen, const Kurszahltexte& zahlen) {
    sql::Transaction tx(db);
    ErsetzeMeldungen(db, schuelerId, meldungen);
    SpeichereKurszahlen(db, schuelerId, zahlen);
    tx.commit();
}

bool FuegePlanZeileEinFallsMoeglich(sql::Connection& db, const SchuelerFachZeile& zeile) {
    try {
        // The transaction lives inside the try block, so it is already undone when the handler
        // returns false.
        sql::Transaction t(db);
        FuegePlanZeileEin(db, zeile);
        t.commit();
        return true;
    } catch (const sql::Error&) {
        return false;
    }
}

Jahrgang LiesJahrgangZurPruefung(sql::Connection& db) {
    ErgaenzeIslamischeReligion(db);
    return LiesJahrgang(db);
}

void BeschleunigeStapellauf(sql::Connection& db) {
    SchreibeOhneSync(db);
    LegeArbeitsindizesAn(db);
}

void BeendeStapellauf(sql::Connection& db) {
    EntferneArbeitsindizes(db);
}

bool OffenbarKeineSchuelerdatei(const std::string& pfad) {
    try {
        sql::Connection db(pfad, sql::OpenMode::ReadOnly);
        return !IstSchuelerdatei(LiesSchuldaten(db));
    } catch (const std::exception&) {
        // Catches more than sql::Error, so a failure while reading the school row also gives
        // false.
        return false;
    }
}

}  // namespace wevo
