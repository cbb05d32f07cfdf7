/*
 * Runs SQL on one SQLite database with named parameters, reads rows by column name and groups
 * changes into units of work. A Connection keeps prepared statements in a cache keyed by SQL text.
 * A Query borrows one slot of that cache, is stepped row by row and gives the slot back in its
 * destructor, so it must not outlive its Connection or see it moved. Failures to open, prepare,
 * bind or step surface as Error. Transaction objects share the connection's depth counter and must
 * end in the reverse order of their start.
 */
#include "sql/Connection.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace wevo::sql {

// Reals are cut toward zero: 3.9 gives 3 and -3.9 gives -3. NULL gives no value.
std::optional<std::int64_t> asInteger(const Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) {
        // the cast of a real beyond every whole number (or NaN) would be undefined
        if (!(std::abs(*d) < 9.2e18)) return std::nullopt;
        return static_cast<std::int64_t>(*d);
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        std::int64_t n = 0;
        const auto* end = s->data() + s->size();
        const auto [p, ec] = std::from_chars(s->data(), end, n);
        // The whole text must be consumed: "12" gives 12, while "12.0", " 12" and "+12" give
        // nothing. A number too large for 64 bits sets ec and gives nothing either.
        if (ec == std::errc() && p == end && !s->empty()) return n;
    }
    return std::nullopt;
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes beyond ASCII would have as plain char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

int openFlags(OpenMode mode) {
    switch (mode) {
        case OpenMode::ReadOnly:
            return SQLite::OPEN_READONLY;
        case OpenMode::Create:
            return SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
        case OpenMode::ReadWrite:
            break;
    }
    // Without OPEN_CREATE a missing file is an error instead of a new, empty database.
    return SQLite::OPEN_READWRITE;
}

// Indexes count from 1, as in SQLite. SQLiteCpp copies a bound std::string, so the parameter list
// may be gone by the time the statement is stepped.
void bindValue(SQLite::Statement& stmt, int index, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                stmt.bind(index);
            } else {
                stmt.bind(index, v);
            }
        },
        value);
}

}  // namespace

// The base class is initialized first and reads the statement before the last initializer moves it
// away. what() thus reads "message [statement]", while cause() keeps the bare message.
Error::Error(const std::string& message, std::string statement)
    : std::runtime_error(statement.empty() ? message : message + " [" + statement + "]"),
      cause_(message),
      statement_(std::move(statement)) {}

// A prepared statement of the cache, with its column names for case-insensitive lookup.
struct Query::Slot {
    std::unique_ptr<SQLite::Statement> statement;
    std::vector<std::string> lowerNames;
    // True while a Query holds the slot; it keeps acquire from handing it out twice and
    // clearStatementCache from erasing it.
    bool inUse = false;
};

// ---------------------------------------------------------------------------------- Query

Query::Query(Connection& connection, Slot* slot, std::string sql)
    : connection_(&connection), slot_(slot), sql_(std::move(sql)) {}

// Clearing the other slot pointer leaves exactly one Query to release the slot. The moved-from
// object may only be destroyed.
Query::Query(Query&& other) noexcept
    : connection_(other.connection_), slot_(other.slot_), sql_(std::move(other.sql_)) {
    other.slot_ = nullptr;
}

Query::~Query() {
    if (slot_) connection_->release(slot_);
}

// Must be called before the first row is read. Once it has returned false, SQLiteCpp refuses
// another step until the statement is reset, so a loop has to stop there.
bool Query::next() {
    try {
        return slot_->statement->executeStep();
    } catch (const SQLite::Exception& e) {
        throw Error(e.what(), sql_);
    }
}

int Query::columnCount() const {
    return slot_->statement->getColumnCount();
}

std::string Query::columnName(int index) const {
    return slot_->statement->getColumnName(index);
}

bool Query::hasColumn(std::string_view name) const {
    const auto key = lower(name);
    const auto& names = slot_->lowerNames;
    return std::find(names.begin(), names.end(), key) != names.end();
}

// With duplicate names the leftmost column wins: in "select a.ID, b.ID" the name ID reads a.ID. An
// alias is needed to reach the other one by name.
int Query::indexOf(std::string_view column) const {
    const auto key = lower(column);
    const auto& names = slot_->lowerNames;
    const auto it = std::find(names.begin(), names.end(), key);
    if (it == names.end()) throw Error("no such column: " + std::string(column), sql_);
    return static_cast<int>(it - names.begin());
}

bool Query::isNull(std::string_view column) const {
    return slot_->statement->isColumnNull(indexOf(column));
}

std::optional<std::string> Query::text(std::string_view column) const {
    const auto col = slot_->statement->getColumn(indexOf(column));
    if (col.isNull()) return std::nullopt;
    return col.getString();
}

std::string Query::textOr(std::string_view column, std::string_view fallback) const {
    auto t = text(column);
    return t ? *t : std::string(fallback);
}

// Goes through value and asInteger, so a text "12" or a real 12.7 reads as 12. NULL and unreadable
// texts both come back empty, which makes integerOr use its fallback for either.
std::optional<std::int64_t> Query::integer(std::string_view column) const {
    return asInteger(value(column));
}

std::int64_t Query::integerOr(std::string_view column, std::int64_t fallback) const {
    return integer(column).value_or(fallback);
}

std::optional<double> Query::real(std::string_view column) const {
    const auto col = slot_->statement->getColumn(indexOf(column));
    if (col.isNull()) return std::nullopt;
    // Texts are parsed here because SQLite itself would turn a text without a number into 0.0.
    // std::stod throws for such a text and for one out of range, and both then read as no value.
    if (col.getType() == SQLITE_TEXT) {
        try {
            return std::stod(col.getString());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return col.getDouble();
}

Value Query::value(int index) const {
    const auto col = slot_->statement->getColumn(index);
    switch (col.getType()) {
        case SQLITE_NULL:
            return nullptr;
        case SQLITE_INTEGER:
            return col.getInt64();
        case SQLITE_FLOAT:
            return col.getDouble();
        // Texts and blobs both end up here; a blob becomes a string holding its bytes.
        default:
            return col.getString();
    }
}

Value Query::value(std::string_view column) const {
    return value(indexOf(column));
}

// ----------------------------------------------------------------------------- Connection

Connection::Connection(const std::string& path, OpenMode mode) : path_(path) {
    try {
        // The last argument is the busy timeout in milliseconds: a statement meeting another
        // connection's lock is retried for up to two seconds before it fails.
        db_ = std::make_unique<SQLite::Database>(path, openFlags(mode), 2000);
    } catch (const SQLite::Exception& e) {
        throw Error(std::string("cannot open database \"") + path + "\": " + e.what());
    }
}

Connection Connection::inMemory() {
    return Connection(":memory:", OpenMode::Create);
}

// The cached statements stay valid, since the Database object they refer to keeps its address
// behind the unique_ptr. A live Query or Transaction would still point to the old Connection, so
// none may exist during a move.
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The old statements belong to the old database and must be finalized before the next line
        // closes it.
        cache_.clear();
        db_ = std::move(other.db_);
        cache_ = std::move(other.cache_);
        path_ = std::move(other.path_);
        savepointDepth_ = other.savepointDepth_;
    }
    return *this;
}

Connection::~Connection() {
    cache_.clear();  // statements must be finalized before the database closes
}

SQLite::Database& Connection::handle() {
    return *db_;
}

void Connection::clearStatementCache() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        // Slots in use are skipped, because their Query still holds a raw pointer to them. They
        // stay cached and can be cleared by a later call.
        it = it->second->inUse ? std::next(it) : cache_.erase(it);
    }
}

// Finds a free slot for exactly this SQL text or prepares a new one. The cache is a multimap so
// that one text can have several slots: a query started while another with the same text is still
// being read gets its own statement and doesn't disturb the outer one.
Query::Slot* Connection::acquire(const std::string& sql) {
    auto [first, last] = cache_.equal_range(sql);
    for (auto it = first; it != last; ++it) {
        if (!it->second->inUse) {
            it->second->inUse = true;
            return it->second.get();
        }
    }
    auto slot = std::make_unique<Query::Slot>();
    try {
        slot->statement = std::make_unique<SQLite::Statement>(*db_, sql);
    } catch (const SQLite::Exception& e) {
        // The slot isn't in the cache yet, so a statement that fails to prepare leaves nothing
        // behind.
        throw Error(e.what(), sql);
    }
    for (int i = 0; i < slot->statement->getColumnCount(); ++i) {
        slot->lowerNames.push_back(lower(slot->statement->getColumnName(i)));
    }
    slot->inUse = true;
    auto* raw = slot.get();
    cache_.emplace(sql, std::move(slot));
    return raw;
}

void Connection::release(Query::Slot* slot) {
    try {
        slot->statement->reset();
    } catch (const SQLite::Exception&) {
        // reset reports the last step's error again; that error was already thrown
    }
    // SQLite keeps bindings across a reset. Without this, a parameter the next user leaves out
    // would silently carry the previous value instead of NULL.
    slot->statement->clearBindings();
    slot->inUse = false;
}

namespace {

// Checks in one direction only: a name the statement lacks is an error, but a statement parameter
// missing from the list stays NULL. The Error thrown here isn't an SQLite::Exception and passes
// the callers' catch clauses unchanged.
void bindAll(SQLite::Statement& stmt, const ParamList& params, const std::string& sql) {
    for (const auto& p : params) {
        const std::string name = ":" + std::string(p.name);
        const int index = stmt.getIndex(name.c_str());
        if (index == 0) throw Error("statement has no parameter " + name, sql);
        bindValue(stmt, index, p.value);
    }
}

}  // namespace

// Bypasses the cache. Outside a transaction, statements that ran before a failing one keep their
// effect.
void Connection::execute(const std::string& sql) {
    try {
        db_->exec(sql);
    } catch (const SQLite::Exception& e) {
        throw Error(e.what(), sql);
    }
}

int Connection::execute(const std::string& sql, const ParamList& params) {
    Query q(*this, acquire(sql), sql);
    try {
        bindAll(*q.slot_->statement, params, sql);
        // Rows are discarded; stepping to the end is what completes the statement.
        while (q.slot_->statement->executeStep()) {
        }
    } catch (const SQLite::Exception& e) {
        throw Error(e.what(), sql);
    }
    // SQLite counts the last completed INSERT, UPDATE or DELETE, so the result has no meaning
    // after other statements.
    return db_->getChanges();
}

int Connection::executeOnce(const std::string& sql, const ParamList& params) {
    try {
        // Lives only inside the try block, so it is finalized before the function returns or
        // throws.
        SQLite::Statement statement(*db_, sql);
        bindAll(statement, params, sql);
        while (statement.executeStep()) {
        }
    } catch (const SQLite::Exception& e) {
        throw Error(e.what(), sql);
    }
    return db_->getChanges();
}

Query Connection::query(const std::string& sql, const ParamList& params) {
    // Owning the slot from here on means that a failed binding still gives it back.
    Query q(*this, acquire(sql), sql);
    try {
        bindAll(*q.slot_->statement, params, sql);
    } catch (const SQLite::Exception& e) {
        throw Error(e.what(), sql);
    }
    return q;
}

Value Connection::scalar(const std::string& sql, const ParamList& params) {
    auto q = query(sql, params);
    if (!q.next() || q.columnCount() == 0) return nullptr;
    return q.value(0);
}

bool Connection::tableExists(std::string_view table) {
    auto v = scalar(
        "select count(*) from sqlite_master where type in ('table','view') and "
        "lower(name)=lower(:T)",
        {{"T", table}});
    // count(*) yields one integer row, so std::get finds the expected type.
    return std::get<std::int64_t>(v) > 0;
}

std::vector<std::string> Connection::columnNames(std::string_view table) {
    std::vector<std::string> names;
    auto q = query("select name from pragma_table_info(:T)", {{"T", table}});
    while (q.next()) names.push_back(q.textOr("name"));
    return names;
}

bool Connection::columnExists(std::string_view table, std::string_view column) {
    const auto key = lower(column);
    for (const auto& n : columnNames(table)) {
        if (lower(n) == key) return true;
    }
    return false;
}

bool Connection::inTransaction() const {
    // Autocommit is off exactly while a transaction is open, so this also notices one begun by a
    // plain "BEGIN" and one that SQLite has already rolled back.
    return sqlite3_get_autocommit(db_->getHandle()) == 0;
}

void Connection::copyTo(Connection& target) {
    try {
        SQLite::Backup backup(*target.db_, *db_);
        backup.executeStep(-1);
    } catch (const SQLite::Exception& e) {
        throw Error(std::string("cannot copy database: ") + e.what());
    }
}

// ---------------------------------------------------------------------------- Transaction

// The outermost unit of work is a real transaction, so a rollback leaves the file exactly as it
// was; units inside it (or inside a transaction begun elsewhere) are savepoints.
Transaction::Transaction(Connection& connection) : connection_(connection) {
    const bool outermost = !connection_.inTransaction();
    // An empty name marks the real transaction. With depth 1 a nested unit becomes wevo_sp2;
    // inside a transaction begun elsewhere, at depth 0, the first is wevo_sp1.
    name_ = outermost ? std::string() : "wevo_sp" + std::to_string(connection_.savepointDepth_ + 1);
    connection_.execute(outermost ? std::string("BEGIN") : "SAVEPOINT " + name_);
    // Counted only after the statement succeeded: if it throws, no destructor runs to count down
    // again.
    ++connection_.savepointDepth_;
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        if (name_.empty()) {
            connection_.execute("ROLLBACK");
        } else {
            connection_.execute("ROLLBACK TO " + name_);
            // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; RELEASE
            // removes it.
            connection_.execute("RELEASE " + name_);
        }
    } catch (const Error&) {
        // the transaction is gone already (SQLite rolled it back itself)
    }
    --connection_.savepointDepth_;
}

// If the statement throws, open_ stays true and the destructor rolls back. For a savepoint,
// RELEASE only merges the changes into the enclosing unit, which can still undo them.
void Transaction::commit() {
    connection_.execute(name_.empty() ? std::string("COMMIT") : "RELEASE " + name_);
    open_ = false;
    --connection_.savepointDepth_;
}

// O'Neil becomes 'O''Neil', and an empty text becomes ''.
std::string quoteLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

}  // namespace wevo::sql
