/*
 * Drives a full processor and a DetachedParameters through the same presets and writes, then
 * compares every parameter row. Each case builds both anew and puts factory preset 0 on the
 * detached side, to match where the processor starts. An optional program change follows, then the
 * writes one by one, each sent to both sides as the same float. Besides the handwritten cases,
 * every factory program gets a case of its own without writes.
 */
#include "ProcessorFixture.h"

#include "engine/StageMath.h"
#include "model/FactoryBank.h"
#include "processor/DetachedParameters.h"

#include <cmath>
#include <functional>
#include <string>

namespace
{
// A write as a host makes it, with a value picked from what the processor holds before it.
struct Write
{
    const char* id;
    // Called with the raw value the processor holds just before this write, so a case can aim a
    // float or two away from it; constant() ignores the argument.
    std::function<float(float held)> value;
};

float nextUp(float held)
{
    // HUGE_VALF keeps the call in single precision. With a double argument the step would be one
    // double wide and vanish when converted back to float.
    return std::nextafter(held, HUGE_VALF);
}

float nextDown(float held)
{
    return std::nextafter(held, -HUGE_VALF);
}
} // namespace

// The processor starts on factory program 0; a tool without one must reach the very same raw values
// for any program and any later writes, or its render would differ from the plug-in's.
TEST_F(ProcessorTest, DetachedParametersHoldTheTreesRawValuesBitForBit)
{
    struct Case
    {
        const char* name;
        int program; // -1: none after the start
        std::vector<Write> writes;
    };
    auto constant = [](float v) { return [v](float) { return v; }; };
    const std::vector<Case> cases = {
        { "start", -1, {} },
        { "one float above what the tree holds is no change",
          -1,
          { { "l1_tune", nextUp }, { "l1_decay", nextDown }, { "cp_ratio", nextUp }, { "master", nextDown } } },
        { "two floats off is a change", -1, { { "l1_tune", [](float h) { return nextUp(nextUp(h)); } } } },
        { "ends, and beyond them snapped",
          3,
          { { "l1_ptime", constant(4.0f) },
            { "l2_tune", constant(420.0f) },
            { "l3_decay", constant(0.002f) },
            { "st_feedback", constant(5.0f) },
            { "eq_low", constant(-100.0f) } } },
        { "choices and switches between their steps",
          11,
          { { "od_mode", constant(1.4f) },
            { "od_mode", constant(2.6f) },
            { "l1_mute", constant(0.4f) },
            { "l2_solo", constant(0.6f) },
            { "fixed_note", constant(0.5f) } } },
        { "zeros and the smallest numbers",
          42,
          { { "rb_amount", constant(-0.0f) },
            { "eq_high", constant(1e-38f) },
            { "l1_pan", constant(-1e-45f) },
            { "od_drive", constant(0.0f) } } },
        { "the same row again and back", 99, { { "l1_tune", constant(61.0f) }, { "l1_tune", constant(48.0f) } } },
    };
    std::vector<Case> all = cases;
    for (int program = 0; program < kNumFactoryPresets; ++program)
        all.push_back({ "factory program", program, {} });

    const auto factory = buildFactoryBank();
    for (const auto& c : all)
    {
        SCOPED_TRACE(std::string(c.name) + ", program " + std::to_string(c.program));
        processor = std::make_unique<KarunAudioProcessor>();
        DetachedParameters detached;
        detached.applyPreset(factory[0]);
        if (c.program >= 0)
        {
            processor->presets.apply(c.program);
            detached.applyPreset(factory[static_cast<size_t>(c.program)]);
        }
        for (const auto& w : c.writes)
        {
            // Read before set() changes it, and again for each write: the second write to od_mode
            // in a case starts from what the first one left.
            const float value = w.value(raw(w.id));
            set(w.id, value);
            detached.setPlainValue(findParamIndex(w.id), value);
        }
        // All rows are compared, not just the written ones, so a write that disturbs another row
        // shows too. Bits matter because == takes -0.0f and 0.0f as equal, and one case writes
        // -0.0f.
        for (int row = 0; row < kNumParams; ++row)
            EXPECT_TRUE(sameBits(detached.rawValue(row), processor->parameterValue(row)))
                << kParamTable[static_cast<size_t>(row)].id << ": " << detached.rawValue(row) << " instead of "
                << processor->parameterValue(row);
    }
}
