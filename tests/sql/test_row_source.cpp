#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "sql/Connection.h"
#include "sql/RowSource.h"

using namespace wevo::sql;

namespace {

using Blob = std::vector<std::uint8_t>;
using Cell = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

// Rows from a table in memory; throws when it reaches the row `failAt`.
class TableSource : public RowSource {
  public:
    explicit TableSource(std::vector<std::vector<Cell>> rows,
                         std::optional<std::size_t> failAt = {})
        : rows_(std::move(rows)), failAt_(failAt) {}

    bool next() override {
        ++at_;
        if (failAt_ && at_ == *failAt_ + 1) throw std::runtime_error("source fault");
        return at_ <= rows_.size();
    }

    void column(int index, ColumnValue& value) override {
        const Cell& cell = rows_[at_ - 1][static_cast<std::size_t>(index)];
        if (const auto* i = std::get_if<std::int64_t>(&cell)) value.integer(*i);
        if (const auto* d = std::get_if<double>(&cell)) value.real(*d);
        if (const auto* s = std::get_if<std::string>(&cell)) value.text(*s);
        if (const auto* b = std::get_if<Blob>(&cell)) value.blob(*b);
    }

  private:
    std::vector<std::vector<Cell>> rows_;
    std::optional<std::size_t> failAt_;
    std::size_t at_ = 0;
};

std::vector<std::string> quoted(Connection& db) {
    std::vector<std::string> out;
    auto q = db.query("select quote(a) || ' ' || quote(b) || ' ' || quote(c) as z from t");
    while (q.next()) out.push_back(q.textOr("z"));
    return out;
}

}  // namespace

TEST(RowSource, EveryKindOfValueArrivesInColumnOrder) {
    auto db = Connection::inMemory();
    db.execute("create table \"t\" (a, b, c)");
    TableSource source({{std::int64_t{-7}, 2.5, std::string("O'Brien")},
                        {std::monostate{}, Blob{}, Blob{0x00, 0xFF}},
                        {std::string(), std::monostate{}, std::int64_t{1} << 40}});
    insertRows(db, "\"t\"", {"a", "b", "\"c\""}, source);
    EXPECT_EQ(quoted(db), (std::vector<std::string>{"-7 2.5 'O''Brien'", "NULL X'' X'00FF'",
                                                    "'' NULL 1099511627776"}));
}

TEST(RowSource, AFaultOfTheSourceArrivesAsItselfAndTheTransactionKeepsNothing) {
    auto db = Connection::inMemory();
    db.execute("create table t (a, b, c)");
    {
        Transaction tx(db);
        TableSource source({{std::int64_t{1}, std::int64_t{2}, std::int64_t{3}},
                            {std::int64_t{4}, std::int64_t{5}, std::int64_t{6}}},
                           1);
        EXPECT_THROW(
            {
                try {
                    insertRows(db, "t", {"a", "b", "c"}, source);
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "source fault");
                    throw;
                }
            },
            std::runtime_error);
    }
    EXPECT_TRUE(quoted(db).empty());
    // The connection stays usable for the next load.
    TableSource again({{std::int64_t{1}, std::monostate{}, std::monostate{}}});
    insertRows(db, "t", {"a"}, again);
    EXPECT_EQ(quoted(db), (std::vector<std::string>{"1 NULL NULL"}));
}

TEST(RowSource, TheColumnsNotFilledKeepTheirDefaultAndUnknownOnesAreRefused) {
    auto db = Connection::inMemory();
    db.execute("create table t (a, b default 'B', c)");
    TableSource source({{std::int64_t{3}, std::int64_t{1}}});
    insertRows(db, "t", {"c", "a"}, source);
    EXPECT_EQ(quoted(db), (std::vector<std::string>{"1 'B' 3"}));
    TableSource again({{std::int64_t{1}, std::monostate{}}});
    EXPECT_THROW(insertRows(db, "t", {"d"}, again), Error);
    EXPECT_THROW(insertRows(db, "t", {}, again), Error);
    EXPECT_EQ(quoted(db).size(), 1u);
}
