#pragma once
// Bringing an older planning database up to the current schema, and the repairs every opening
// of a file may need.

#include <string>
#include <string_view>

#include "database/DBUtils.h"
#include "sql/Connection.h"

namespace wevo {

// Adds every column and table that older files lack, in a fixed order, and stores the current
// version. A step that fails (as a rule because its column exists) is skipped silently; only
// the error of storing the version is reported: its text is the result, empty on success.
// Runs inside the caller's transaction when there is one.
std::string AktualisiereDatenbankstruktur(sql::Connection& db,
                                          std::string_view dialekt = PlanungsDialekt);

// Makes sure the subject-group rows of Islamic religion and of the languages begun in the
// introductory phase exist.
void ErgaenzeSprachfachgruppen(sql::Connection& db);
// The row "IR" that every opening of the subject groups adds when it is missing.
void ErgaenzeIslamischeReligion(sql::Connection& db);

// Deletes plan rows and language-sequence rows whose student no longer exists.
void LoescheVerwaistePlanzeilen(sql::Connection& db);

// Course-type cells holding a single blank become NULL, in all plan rows, in one transaction.
void LeereBlankeKursarten(sql::Connection& db);

}  // namespace wevo
