/*
 * Links controllers to parameter rows, as a map from row to controller that converts to text and
 * back, and as a routing shared through atomics. publish turns the map round into bit sets of rows
 * per controller, so that controllerMoved finds its rows without scanning a map. Each move is
 * scaled by controllerTarget and left by postValue as a value, a sequence number and a moved bit.
 * listen and takeLearned use the same moves to learn which controller belongs to a row.
 */
#include "model/ControllerMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace karun
{
ControllerMap emptyControllerMap()
{
    ControllerMap map {};
    // Zero is a valid controller number, so zeroed entries would not be empty.
    map.fill(static_cast<std::int8_t>(kNoController));
    return map;
}

bool hasAnyController(const ControllerMap& map)
{
    return std::any_of(map.begin(), map.end(), [](std::int8_t c) { return c != kNoController; });
}

std::string controllerMapText(const ControllerMap& map)
{
    std::string text;
    for (std::size_t row = 0; row < map.size(); ++row)
    {
        if (map[row] == kNoController)
            continue;
        if (!text.empty())
            text += ' ';
        text += kParamTable[row].id;
        text += '=';
        text += std::to_string(map[row]);
    }
    return text;
}

ControllerMap parseControllerMapText(std::string_view text)
{
    auto map = emptyControllerMap();
    while (!text.empty())
    {
        const auto end = std::min(text.find(' '), text.size());
        const auto pair = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));

        const auto equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        const int row = findParamIndex(std::string(pair.substr(0, equals)).c_str());
        const auto number = pair.substr(equals + 1);
        int controller = kNoController;
        const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), controller);
        // A bad pair is skipped and the rest still count. The end check refuses "12x", of which
        // from_chars would accept the 12. When an id comes twice, the last valid pair wins.
        if (row < 0 || error != std::errc() || rest != number.data() + number.size() || controller < 0 ||
            controller >= kNumLearnableControllers)
            continue;
        map[static_cast<std::size_t>(row)] = static_cast<std::int8_t>(controller);
    }
    return map;
}

float controllerTarget(const ParamSpec& row, int controllerValue)
{
    constexpr int kSwitchOnFrom = 64;
    const int value = std::clamp(controllerValue, 0, kMaxControllerValue);
    switch (row.kind)
    {
        case ParamKind::Bool:
            return value >= kSwitchOnFrom ? 1.0f : 0.0f;
        case ParamKind::Choice:
        {
            const float steps = row.max - row.min;
            if (steps <= 0.0f)
                return 0.0f;
            // Snaps to the nearest choice: with four choices (steps = 3), 40% of the controller's
            // range is 1.2, which rounds to 1 and gives 1/3.
            return std::round(static_cast<float>(value) * steps / static_cast<float>(kMaxControllerValue)) / steps;
        }
        case ParamKind::Float:
        default:
            return static_cast<float>(value) / static_cast<float>(kMaxControllerValue);
    }
}

ControllerRouting::ControllerRouting()
{
    for (auto& rows : rowsByController)
        for (auto& word : rows)
            word.store(0);
    for (auto& word : movedRows)
        word.store(0);
    for (int row = 0; row < kNumParams; ++row)
    {
        const auto r = static_cast<std::size_t>(row);
        movedValue[r].store(0.0f);
        movedSequence[r].store(0);
        appliedSequence[r].store(0);
    }
}

void ControllerRouting::publish(const ControllerMap& map)
{
    for (int controller = 0; controller < kNumLearnableControllers; ++controller)
    {
        // Collected here first, so that each shared word is replaced in one store and a reader
        // never finds it half filled. Row 70, for example, is bit 6 of word 1.
        std::array<std::uint64_t, kWords> words {};
        for (std::size_t row = 0; row < map.size(); ++row)
            if (map[row] == controller)
                words[row / 64] |= std::uint64_t { 1 } << (row % 64);
        auto& rows = rowsByController[static_cast<std::size_t>(controller)];
        for (std::size_t word = 0; word < words.size(); ++word)
            rows[word].store(words[word], std::memory_order_release);
    }
}

ControllerMap ControllerRouting::publishedMap() const
{
    auto map = emptyControllerMap();
    for (int controller = 0; controller < kNumLearnableControllers; ++controller)
    {
        const auto& rows = rowsByController[static_cast<std::size_t>(controller)];
        // A read during publish can find a row under two controllers; the lower number is then
        // kept.
        for (std::size_t row = 0; row < map.size(); ++row)
            if (map[row] == kNoController && (rows[row / 64].load(std::memory_order_acquire) >> (row % 64) & 1u) != 0)
                map[row] = static_cast<std::int8_t>(controller);
    }
    return map;
}

void ControllerRouting::listen(int row)
{
    // Cleared before the row is opened: the other way round, a controller moved in between would
    // be lost.
    learned.store(kNoController);
    listeningRow.store(row >= 0 && row < kNumParams ? row : kNoController);
}

int ControllerRouting::takeLearned()
{
    const int controller = learned.exchange(kNoController);
    if (controller != kNoController)
        listeningRow.store(kNoController);
    return controller;
}

void ControllerRouting::controllerMoved(int controller, int value)
{
    if (controller < 0 || controller >= kNumLearnableControllers)
        return;
    if (listeningRow.load(std::memory_order_relaxed) != kNoController)
    {
        // Only the first controller to move is kept until takeLearned collects it. The move still
        // reaches its routed rows below.
        int none = kNoController;
        learned.compare_exchange_strong(none, controller);
    }

    const auto& rows = rowsByController[static_cast<std::size_t>(controller)];
    for (int word = 0; word < kWords; ++word)
    {
        auto bits = rows[static_cast<std::size_t>(word)].load(std::memory_order_acquire);
        for (int bit = 0; bits != 0; ++bit, bits >>= 1)
        {
            if ((bits & 1u) == 0)
                continue;
            const int row = word * 64 + bit;
            postValue(row, controllerTarget(kParamTable[static_cast<std::size_t>(row)], value));
        }
    }
}

void ControllerRouting::postValue(int row, float normalised)
{
    if (row < 0 || row >= kNumParams)
        return;
    const auto r = static_cast<std::size_t>(row);
    postedValue[r] = normalised;
    ++postedSequence[r];
    // Value, then count, then bit: a reader that acquires the bit also sees this value or a later
    // one. Several moves before a read leave one bit and the newest value.
    movedValue[r].store(normalised, std::memory_order_release);
    movedSequence[r].store(postedSequence[r], std::memory_order_release);
    movedRows[r / 64].fetch_or(std::uint64_t { 1 } << (r % 64), std::memory_order_release);
}

bool ControllerRouting::pendingValue(int row, float& normalised) const
{
    // Counts are compared, not values, so a repeat of the same value is still pending. row must be
    // in range, as it is not checked here, and normalised is left alone when nothing waits.
    const auto r = static_cast<std::size_t>(row);
    if (appliedSequence[r].load(std::memory_order_acquire) == postedSequence[r])
        return false;
    normalised = postedValue[r];
    return true;
}
} // namespace karun
