/*
 * Checks the stored fingerprints against kicks rendered now. The stored file is read once per
 * process and every test takes its records from that copy. One test compares only names, in both
 * directions, and the sharded test renders the cases that have a record and compares their sound,
 * so a case without a record fails in the name test alone.
 */
#include "golden/Fingerprint.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// Cases are spread over shards so that ctest renders them in parallel.
constexpr int kShards = 8;
constexpr int kReportedCases = 8;

const std::vector<golden::Record>& stored()
{
    // The lambda runs on the first call only, so a file that cannot be read is reported by
    // whichever test asks first.
    static const auto records = []
    {
        std::vector<golden::Record> r;
        std::string error;
        if (!golden::readFile(KARUN_GOLDEN_FILE, r, error))
            ADD_FAILURE() << error;
        return r;
    }();
    return records;
}

class GoldenSound : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST(GoldenFile, HoldsExactlyTheCurrentCases)
{
    std::set<std::string> expected, found;
    for (const auto& c : golden::allCases())
        expected.insert(c.name);
    for (const auto& r : stored())
        EXPECT_TRUE(found.insert(r.name).second) << "twice in the file: " << r.name;
    for (const auto& name : expected)
        EXPECT_TRUE(found.count(name)) << "no fingerprint for " << name << " (make golden)";
    for (const auto& name : found)
        EXPECT_TRUE(expected.count(name)) << "fingerprint of a case that no longer exists: " << name;
}

TEST_P(GoldenSound, KicksSoundAsRecorded)
{
    std::map<std::string, const golden::Record*> byName;
    for (const auto& r : stored())
        byName[r.name] = &r;

    const auto cases = golden::allCases();
    int moved = 0;
    std::string report;
    // Shard 3 takes cases 3, 11, 19 and so on. The shard numbers run from 0 to 7, so each case
    // falls into exactly one shard.
    for (size_t i = static_cast<size_t>(GetParam()); i < cases.size(); i += kShards)
    {
        const auto it = byName.find(cases[i].name);
        if (it == byName.end())
            continue; // reported by GoldenFile
        const auto diff = golden::difference(*it->second, golden::fingerprint(cases[i]));
        if (diff.empty())
            continue;
        // The count goes on past the limit; only the descriptions stop after eight.
        if (++moved <= kReportedCases)
            report += "  " + cases[i].name + ": " + diff + "\n";
    }
    EXPECT_EQ(moved, 0) << "cases whose sound moved (first " << kReportedCases << " of this shard):\n"
                        << report
                        << "If the change of sound is intended, run `make golden` and say so in the commit message.";
}

INSTANTIATE_TEST_SUITE_P(Shard, GoldenSound, ::testing::Range(0, kShards));
