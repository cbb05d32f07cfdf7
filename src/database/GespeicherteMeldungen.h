#pragma once
// The stored messages of a student's last check run (ABP_SchuelerFehlermeldungen).

#include <string>
#include <string_view>
#include <vector>

#include "regulations/Meldungskatalog.h"
#include "sql/Connection.h"

namespace wevo {

void LoescheMeldungen(sql::Connection& db, long long schuelerId);
void SpeichereMeldung(sql::Connection& db, long long schuelerId, const Pruefmeldung& meldung);
// Replaces the student's stored messages by those of a check run, in report order, in one
// transaction (a savepoint inside the caller's).
void ErsetzeMeldungen(sql::Connection& db, long long schuelerId, const Pruefmeldungen& meldungen);
// The texts of one group of a student, ordered by sort key.
std::vector<std::string> LeseMeldungstexte(sql::Connection& db, long long schuelerId,
                                           std::string_view gruppe);
// All stored rows of a student, ordered by group and sort key.
Pruefmeldungen LeseMeldungen(sql::Connection& db, long long schuelerId);

}  // namespace wevo
