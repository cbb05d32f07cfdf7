/*
 * Reads each sample database with readFile and compares the result with the JSON file of the same
 * name in the same folder. Both sides are first brought into JSON of one shape, the read one by
 * expectedShape and the stored one by expectedOf, so that the test can compare them piece by
 * piece.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "JetSamples.h"
#include "jet/Reader.h"

using namespace wevo::jet;
using namespace wevo::jet::testing;

namespace {

class Sample : public ::testing::TestWithParam<std::string> {};

nlohmann::json expectedOf(const std::string& name) {
    std::ifstream in(samplesDir() / (name + ".json"));
    nlohmann::json expected = canonical(nlohmann::json::parse(in));
    // Rows are compared by position later, so the lists get an order that does not depend on how
    // the JSON file lists them.
    for (auto& [tableName, table] : expected["tables"].items()) {
        sortByText(table["indexes"]);
        sortByText(table["rows"]);
    }
    return expected;
}

}  // namespace

TEST_P(Sample, ReadsExactlyWhatTheExpectedContentsSay) {
    Database database = readFile((samplesDir() / (GetParam() + ".mdb")).string());
    nlohmann::json actual = expectedShape(database);
    nlohmann::json expected = expectedOf(GetParam());
    EXPECT_EQ(actual["format"], expected["format"]);
    EXPECT_EQ(actual["password"], expected["password"]);
    ASSERT_EQ(actual["tables"].size(), expected["tables"].size()) << actual["tables"].dump();
    for (auto& [name, table] : expected["tables"].items()) {
        // Equal counts and the presence of each expected name together rule out a surplus table.
        ASSERT_TRUE(actual["tables"].contains(name)) << name;
        const auto& read = actual["tables"][name];
        EXPECT_EQ(read["columns"], table["columns"]) << name;
        EXPECT_EQ(read["indexes"], table["indexes"]) << name;
        ASSERT_EQ(read["rows"].size(), table["rows"].size()) << name;
        for (std::size_t i = 0; i < table["rows"].size(); ++i) {
            EXPECT_EQ(read["rows"][i], table["rows"][i]) << name << " row " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(JetSamples, Sample, ::testing::ValuesIn(sampleNames()),
                         [](const auto& fall) {
                             std::string name = fall.param;
                             // GoogleTest allows no hyphen in a test name.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Missing samples would only mean fewer parameterized cases, so the count is fixed here.
TEST(JetSamples, AllTenAreThere) {
    EXPECT_EQ(sampleNames().size(), 10u);
}
