/*
 * Feeds rows from C++ into a table through a temporary SQLite virtual table. insertRows registers
 * a module whose client data is a Feed on its own stack, then runs one INSERT … SELECT over it.
 * SQLite calls back into filter, next, eof and column, which forward to the RowSource, and
 * ColumnValue passes each value to SQLite's result functions. An exception of the source is parked
 * in the Feed while SQLite unwinds and is rethrown afterwards. The Feed has to outlive both the
 * statement and the registration.
 */
#include "sql/RowSource.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <exception>
#include <new>

#include "sql/Connection.h"

namespace wevo::sql {

void ColumnValue::integer(std::int64_t value) {
    sqlite3_result_int64(static_cast<sqlite3_context*>(context_), value);
}

void ColumnValue::real(double value) {
    sqlite3_result_double(static_cast<sqlite3_context*>(context_), value);
}

// An empty view may have a null data pointer, which SQLite would store as NULL; "" keeps it an
// empty text. SQLITE_STATIC tells SQLite not to copy the bytes.
void ColumnValue::text(std::string_view value) {
    sqlite3_result_text64(static_cast<sqlite3_context*>(context_),
                          value.empty() ? "" : value.data(), value.size(), SQLITE_STATIC,
                          SQLITE_UTF8);
}

void ColumnValue::blob(std::span<const std::uint8_t> value) {
    static constexpr std::uint8_t kNoByte = 0;  // a blob without an address would be NULL
    sqlite3_result_blob64(static_cast<sqlite3_context*>(context_),
                          value.empty() ? &kNoByte : value.data(), value.size(), SQLITE_STATIC);
}

namespace {

// The source is offered to SQLite as an eponymous virtual table of this name for as long as one
// insertRows runs; its columns are c0, c1, …
constexpr const char* kModuleName = "wevo_row_source";

// What the virtual table knows of the running insertRows: the source, and the exception it threw,
// which must not pass through SQLite's C frames and is thrown again once SQLite has returned.
struct Feed {
    RowSource* source = nullptr;
    int columns = 0;
    std::exception_ptr error;
};

// Derives from SQLite's struct so that SQLite can manage the base fields while the callbacks cast
// back to reach the feed. The bases have no virtual destructor, so deletion must go through the
// derived type.
struct FeedTable : sqlite3_vtab {
    Feed* feed = nullptr;
};

struct FeedCursor : sqlite3_vtab_cursor {
    // True until filter has fetched the first row.
    bool atEnd = true;
    sqlite3_int64 row = 0;
};

Feed& feedOf(sqlite3_vtab_cursor* cursor) {
    // SQLite fills in pVtab after open returns, so this works in the callbacks that follow it.
    return *static_cast<FeedTable*>(cursor->pVtab)->feed;
}

// Runs a call into the source; an exception is kept and reported to SQLite as an error.
template <typename Call>
int guarded(Feed& feed, Call call) {
    try {
        call();
        return SQLITE_OK;
    } catch (...) {
        feed.error = std::current_exception();
        return SQLITE_ERROR;
    }
}

// Gives "c0, c1, c2" for 3. The table declaration and the SELECT list both use it, which keeps
// their names and order in step.
std::string columnNames(int columns) {
    std::string names;
    for (int i = 0; i < columns; ++i) names += (i ? ", c" : "c") + std::to_string(i);
    return names;
}

// SQLite passes the pointer given at registration as aux. The declaration has no types, so values
// arrive with the type the source chose.
int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    const auto* feed = static_cast<const Feed*>(aux);
    const std::string declaration = "CREATE TABLE x(" + columnNames(feed->columns) + ")";
    if (const int rc = sqlite3_declare_vtab(db, declaration.c_str()); rc != SQLITE_OK) return rc;
    auto* table = new (std::nothrow) FeedTable{};
    if (!table) return SQLITE_NOMEM;
    table->feed = static_cast<Feed*>(aux);
    *out = table;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table) {
    // Frees the table object only; the feed belongs to insertRows.
    delete static_cast<FeedTable*>(table);
    return SQLITE_OK;
}

// Claims no constraint or ordering, so SQLite does a plain full scan. The cost is merely an
// estimate and decides nothing with a single table in the query.
int bestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new (std::nothrow) FeedCursor{};
    if (!cursor) return SQLITE_NOMEM;
    *out = cursor;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
    delete static_cast<FeedCursor*>(cursor);
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base) {
    auto* cursor = static_cast<FeedCursor*>(base);
    Feed& feed = feedOf(base);
    return guarded(feed, [&] {
        // If the source throws, neither atEnd nor row changes, and the error code makes SQLite
        // abandon the statement.
        cursor->atEnd = !feed.source->next();
        ++cursor->row;
    });
}

int filter(sqlite3_vtab_cursor* base, int, const char*, int, sqlite3_value**) {
    // SQLite expects the cursor on the first row after filter, and the first call of the source's
    // next moves there. The source can't rewind, so the scan may start only once per insertRows.
    return next(base);
}

int eof(sqlite3_vtab_cursor* cursor) {
    return static_cast<FeedCursor*>(cursor)->atEnd ? 1 : 0;
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index) {
    Feed& feed = feedOf(base);
    return guarded(feed, [&] {
        ColumnValue value(context);
        // A source that sets nothing leaves SQLite's default result, NULL.
        feed.source->column(index, value);
    });
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* out) {
    *out = static_cast<FeedCursor*>(cursor)->row;
    return SQLITE_OK;
}

const sqlite3_module kModule = [] {
    // Zeroed so that callbacks not set below are null. A null xUpdate makes the table read-only.
    sqlite3_module m{};
    m.xConnect = connect;  // no xCreate: the table exists only under the module's name
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}();

// The module registered on the connection while one insertRows runs.
class Registration {
  public:
    Registration(sqlite3* db, Feed& feed) : db_(db) {
        if (sqlite3_create_module_v2(db, kModuleName, &kModule, &feed, nullptr) != SQLITE_OK)
            throw Error(sqlite3_errmsg(db));
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    // Registering a null module under the name drops the existing one.
    ~Registration() { sqlite3_create_module_v2(db_, kModuleName, nullptr, nullptr, nullptr); }

  private:
    sqlite3* db_;
};

}  // namespace

void insertRows(Connection& db, const std::string& table, const std::vector<std::string>& columns,
                RowSource& source, const std::vector<FixedColumn>& fixed) {
    const auto count = static_cast<int>(columns.size());
    if (count < 1 || count > kMaxSourceColumns)
        throw Error("a row source has 1 to 2000 columns, not " + std::to_string(count));
    Feed feed{&source, count, nullptr};
    const Registration registration(db.handle().getHandle(), feed);
    std::string names;
    for (const auto& column : columns) names += (names.empty() ? "" : ", ") + column;
    std::string values = columnNames(count);
    std::vector<std::string> parameters;
    // Needed for correctness, not just speed: each Param holds a string_view into these strings,
    // and a reallocation would leave the earlier views dangling.
    parameters.reserve(fixed.size());
    ParamList bound;
    for (const auto& f : fixed) {
        parameters.push_back("f" + std::to_string(parameters.size()));
        names += ", " + f.column;
        // Columns A, B and one fixed column C give "(A, B, C) SELECT c0, c1, :f0". Names and
        // values must grow in the same order.
        values += ", :" + parameters.back();
        bound.push_back({parameters.back(), f.value});
    }
    try {
        // A cached statement would outlive the module and its feed, so the statement is prepared
        // for this run alone.
        db.executeOnce(
            "INSERT INTO " + table + " (" + names + ") SELECT " + values + " FROM " + kModuleName,
            bound);
    } catch (const Error&) {
        // SQLite reports only a generic error when the source threw, so the kept exception takes
        // precedence.
        if (feed.error) std::rethrow_exception(feed.error);
        throw;
    }
}

}  // namespace wevo::sql
