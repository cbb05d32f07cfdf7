#pragma once
// A database written anew compared with the one it was written from, as our reader sees both.

#include <gtest/gtest.h>

#include <tuple>

#include "jet/Database.h"

namespace wevo::jet::testing {

// Page 0's facts, every table's columns with their stored definition (flags, sort order and
// its version included), indexes and rows. Left out: column numbers, as a file written anew closes
// the gaps deleted columns left, and the format, as every file is written in the Access 2000
// format.
inline void expectSameDatabase(const Database& copy, const Database& original) {
    EXPECT_EQ(copy.password, original.password);
    EXPECT_EQ(copy.created, original.created);
    EXPECT_EQ(copy.codePage, original.codePage);
    EXPECT_EQ(copy.sortOrder, original.sortOrder);
    EXPECT_EQ(copy.sortOrderVersion, original.sortOrderVersion);
    ASSERT_EQ(copy.tables.size(), original.tables.size());
    for (std::size_t t = 0; t < original.tables.size(); ++t) {
        const Table& a = original.tables[t];
        const Table& b = copy.tables[t];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        ASSERT_EQ(b.columns.size(), a.columns.size());
        for (std::size_t c = 0; c < a.columns.size(); ++c) {
            const Column& x = a.columns[c];
            const Column& y = b.columns[c];
            EXPECT_EQ(std::tie(y.name, y.type, y.length, y.flags, y.precision, y.scale, y.sortOrder,
                               y.sortOrderVersion),
                      std::tie(x.name, x.type, x.length, x.flags, x.precision, x.scale, x.sortOrder,
                               x.sortOrderVersion))
                << x.name;
        }
        ASSERT_EQ(b.indexes.size(), a.indexes.size());
        for (std::size_t i = 0; i < a.indexes.size(); ++i) {
            const Index& x = a.indexes[i];
            const Index& y = b.indexes[i];
            EXPECT_EQ(std::tie(y.name, y.kind, y.unique, y.ignoreNulls, y.required),
                      std::tie(x.name, x.kind, x.unique, x.ignoreNulls, x.required));
            ASSERT_EQ(y.columns.size(), x.columns.size());
            for (std::size_t k = 0; k < x.columns.size(); ++k) {
                EXPECT_EQ(y.columns[k].column, x.columns[k].column);
                EXPECT_EQ(y.columns[k].ascending, x.columns[k].ascending);
            }
        }
        EXPECT_EQ(b.rows, a.rows);
    }
}

}  // namespace wevo::jet::testing
