// The preset browser's filter: one key typed into the search field re-filters all 200 programs.
#include "model/FactoryBank.h"
#include "model/PresetFilter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// The factory bank and a full user bank of distinct names, every entry starred every other one.
std::vector<karun::Preset> fullBanks(std::vector<bool>& stars)
{
    auto entries = karun::factoryBank();
    for (int slot = 0; slot < karun::kNumUserSlots; ++slot)
        entries.push_back({ "USER", "MY HARD KICK " + std::to_string(slot + 1), { { "l1_tune", 48.0f } } });
    stars.resize(entries.size());
    for (std::size_t i = 0; i < stars.size(); ++i)
        stars[i] = i % 2 == 0;
    return entries;
}

// One iteration is one key: the field's text grows by a character and the whole list is filtered again
// (after the last character it starts over), so the time reported is the time per key.
void filterPerKey(benchmark::State& state, const std::string& query, karun::BrowserScope scope)
{
    std::vector<bool> stars;
    const auto entries = fullBanks(stars);
    karun::PresetFilter filter;
    filter.rebuild(entries, stars);
    std::vector<std::string> typed;
    for (std::size_t length = 1; length <= query.size(); ++length)
        typed.push_back(query.substr(0, length));
    std::vector<int> matches;
    matches.reserve(entries.size());
    std::size_t key = 0;
    for (auto _ : state)
    {
        filter.match(typed[key], scope, matches);
        benchmark::DoNotOptimize(matches.data());
        key = (key + 1) % typed.size();
    }
}

void browser_filter_words(benchmark::State& state)
{
    filterPerKey(state, "hard kick 15 hammer", {});
}
BENCHMARK(browser_filter_words)->Unit(benchmark::kMicrosecond);

void browser_filter_favourites(benchmark::State& state)
{
    filterPerKey(state, "kick", { karun::BrowserScope::Kind::Favourites, {} });
}
BENCHMARK(browser_filter_favourites)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
