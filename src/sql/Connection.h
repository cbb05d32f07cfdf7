#pragma once
// The one connection of the engine to a planning database: SQLite through SQLiteCpp.
// Values from outside always travel as bound parameters; errors carry SQLite's message and
// the statement that failed.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace wevo::sql {

// A database or statement error: what SQLite said, and the statement it said it about.
class Error : public std::runtime_error {
  public:
    Error(const std::string& message, std::string statement = {});
    const std::string& statement() const { return statement_; }
    const std::string& cause() const { return cause_; }

  private:
    std::string cause_;
    std::string statement_;
};

// NULL, integer, real or text, as SQLite stores them.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// Turns a C++ value into an SQL value: integers, reals, texts, optionals (empty → NULL).
template <typename T>
Value toValue(T&& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, Value> || std::is_same_v<D, std::nullptr_t>) {
        return Value(std::forward<T>(v));
    } else if constexpr (std::is_same_v<D, bool>) {
        static_assert(!std::is_same_v<D, bool>, "store flags as \"J\"/\"N\"");
    } else if constexpr (std::is_integral_v<D>) {
        return Value(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_floating_point_v<D>) {
        return Value(static_cast<double>(v));
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        return Value(std::string(std::string_view(v)));
    } else {
        return v ? toValue(*v) : Value(nullptr);  // std::optional
    }
}

// A named parameter, written without its colon: {"N", name} binds ":N".
// A stored value as a whole number: an integer as it is, a real cut to its whole part (none
// beyond every whole number), a text only when it holds nothing but a whole number.
std::optional<std::int64_t> asInteger(const Value& v);

struct Param {
    std::string_view name;
    Value value;
    template <typename T>
    Param(std::string_view n, T&& v) : name(n), value(toValue(std::forward<T>(v))) {}
};
using Params = std::initializer_list<Param>;
using ParamList = std::vector<Param>;

class Connection;

// The rows of one SELECT. Steps through the cached prepared statement and hands it back,
// reset, when it goes out of scope.
class Query {
  public:
    Query(Query&&) noexcept;
    Query& operator=(Query&&) = delete;
    Query(const Query&) = delete;
    ~Query();

    // Moves to the next row; false after the last one.
    bool next();

    int columnCount() const;
    std::string columnName(int index) const;
    bool hasColumn(std::string_view name) const;

    bool isNull(std::string_view column) const;
    std::optional<std::string> text(std::string_view column) const;
    std::string textOr(std::string_view column, std::string_view fallback = {}) const;
    std::optional<std::int64_t> integer(std::string_view column) const;
    std::int64_t integerOr(std::string_view column, std::int64_t fallback) const;
    std::optional<double> real(std::string_view column) const;
    Value value(std::string_view column) const;
    Value value(int index) const;

  private:
    friend class Connection;
    struct Slot;
    Query(Connection& connection, Slot* slot, std::string sql);
    int indexOf(std::string_view column) const;

    Connection* connection_;
    Slot* slot_;
    std::string sql_;
};

// Opening modes of a planning database.
enum class OpenMode { ReadWrite, ReadOnly, Create };

class Connection {
  public:
    // Opens a database file; throws Error when it cannot be opened.
    explicit Connection(const std::string& path, OpenMode mode = OpenMode::ReadWrite);
    // A private database in memory (tests, working copies).
    static Connection inMemory();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    ~Connection();

    const std::string& path() const { return path_; }

    // Runs a statement (or, without parameters, several separated by ';') to its end.
    void execute(const std::string& sql);
    // Runs one statement with named parameters; returns the number of changed rows.
    int execute(const std::string& sql, const ParamList& params);
    int execute(const std::string& sql, Params params) { return execute(sql, ParamList(params)); }
    // The same with the statement prepared for this run only, for a statement that means
    // something else at its next run (a virtual table registered for the run).
    int executeOnce(const std::string& sql, const ParamList& params);

    // Starts a SELECT. The statement is prepared once per connection and reused.
    Query query(const std::string& sql, const ParamList& params = {});
    Query query(const std::string& sql, Params params) { return query(sql, ParamList(params)); }

    // The first column of the first row, or NULL when there is no row.
    Value scalar(const std::string& sql, const ParamList& params = {});
    Value scalar(const std::string& sql, Params params) { return scalar(sql, ParamList(params)); }

    bool tableExists(std::string_view table);
    std::vector<std::string> columnNames(std::string_view table);
    bool columnExists(std::string_view table, std::string_view column);

    bool inTransaction() const;
    // Copies the whole database into another connection (SQLite's backup API).
    void copyTo(Connection& target);

    SQLite::Database& handle();

    // Releases every cached statement (needed before VACUUM and closing).
    void clearStatementCache();

  private:
    friend class Query;
    friend class Transaction;
    Connection() = default;
    Query::Slot* acquire(const std::string& sql);
    void release(Query::Slot* slot);

    std::string path_;
    std::unique_ptr<SQLite::Database> db_;
    std::multimap<std::string, std::unique_ptr<Query::Slot>> cache_;
    int savepointDepth_ = 0;
};

// One unit of work. Commits only when asked; anything else rolls back. Nested transactions
// become savepoints, so an action that calls another action still commits once, as a whole.
class Transaction {
  public:
    explicit Transaction(Connection& connection);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

  private:
    Connection& connection_;
    std::string name_;
    bool open_ = true;
};

// Quotes a text as an SQL literal, embedded single quotes doubled. Only for identifiers and
// values the program itself defines; values from outside are always bound parameters.
std::string quoteLiteral(std::string_view text);

}  // namespace wevo::sql
