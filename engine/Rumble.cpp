/*
 * Adds a mono reverb tail to both channels: the mid signal feeds six parallel damped combs, whose
 * sum passes through three all-passes in series, a tanh saturation and the tail filters before a
 * ducking gain scales it. prepare sizes the delay lines for the sample rate and beginBlock derives
 * the coefficients, so both come before processRun. processRun cuts the run into pieces no longer
 * than the shortest comb, and processPiece takes each piece in passes: reads, recursions, writes,
 * output. The remaining methods serve silence: a test of the states, a costlier scan of the lines,
 * a flush and an idle advance.
 */
#include "Rumble.h"

#include "Silence.h"

namespace karun
{
namespace
{
// Comb and all-pass lengths in samples at the reference rate.
constexpr float kReferenceRateHz = 44100.0f;
constexpr int kCombLengths[RumbleStage::kNumCombs] = { 1116, 1188, 1277, 1356, 1422, 1491 };
constexpr int kAllPassLengths[RumbleStage::kNumAllPasses] = { 556, 441, 341 };

constexpr float kOnThreshold = 0.0005f;
constexpr float kDecayToFeedback = 0.285f;
constexpr float kMinFeedback = 0.7f; // 0.7 .. 0.985
constexpr float kLowpassQ = 0.707f;
constexpr float kHighPassHz = 28.0f;
constexpr float kDuckAttackSeconds = 0.001f;
constexpr float kDuckReleaseSeconds = 0.14f;

// The damping's values laid out by sample, the six combs in the first six of eight floats, so that
// one recursion step is two four-lane operations. The last two floats carry copies of comb values
// (or zeros), computed on and never read back.
using DampRows = float[8];

// Turns four samples of each comb into one row per sample. t[k] holds comb k at samples 0 to 3;
// the transpose puts combs 0 to 3 in the low half of each row, and the unpacks put combs 4 and 5
// in the first two floats of the high half. In rows[0] the last two floats are therefore combs 4
// and 5 of sample 1.
inline void storeRows(lanes::Four, DampRows* rows, const __m128 (&t)[RumbleStage::kNumCombs])
{
    __m128 r0 = t[0], r1 = t[1], r2 = t[2], r3 = t[3];
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    const __m128 lo = _mm_unpacklo_ps(t[4], t[5]);
    const __m128 hi = _mm_unpackhi_ps(t[4], t[5]);
    _mm_store_ps(rows[0], r0);
    _mm_store_ps(rows[0] + 4, lo);
    _mm_store_ps(rows[1], r1);
    _mm_store_ps(rows[1] + 4, _mm_movehl_ps(lo, lo));
    _mm_store_ps(rows[2], r2);
    _mm_store_ps(rows[2] + 4, hi);
    _mm_store_ps(rows[3], r3);
    _mm_store_ps(rows[3] + 4, _mm_movehl_ps(hi, hi));
}

inline void storeRows(lanes::One, DampRows* rows, const float (&t)[RumbleStage::kNumCombs])
{
    for (int k = 0; k < RumbleStage::kNumCombs; ++k)
        rows[0][k] = t[k];
    // The recursion computes on all eight floats and the rows start uninitialised, so the two
    // spare ones are given a value here.
    rows[0][6] = 0.0f;
    rows[0][7] = 0.0f;
}

// The inverse of storeRows: four rows back to one vector per comb, with the two spare floats
// dropped.
inline void loadRows(lanes::Four, const DampRows* rows, __m128 (&t)[RumbleStage::kNumCombs])
{
    __m128 r0 = _mm_load_ps(rows[0]), r1 = _mm_load_ps(rows[1]), r2 = _mm_load_ps(rows[2]), r3 = _mm_load_ps(rows[3]);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    t[0] = r0;
    t[1] = r1;
    t[2] = r2;
    t[3] = r3;
    const __m128 a = _mm_unpacklo_ps(_mm_load_ps(rows[0] + 4), _mm_load_ps(rows[1] + 4));
    const __m128 b = _mm_unpacklo_ps(_mm_load_ps(rows[2] + 4), _mm_load_ps(rows[3] + 4));
    // a holds comb 4 of samples 0 and 1, then comb 5 of the same; b holds the same for samples 2
    // and 3. Joining the low halves gives comb 4 in sample order, joining the high halves comb 5.
    t[4] = _mm_movelh_ps(a, b);
    t[5] = _mm_movehl_ps(b, a);
}

inline void loadRows(lanes::One, const DampRows* rows, float (&t)[RumbleStage::kNumCombs])
{
    for (int k = 0; k < RumbleStage::kNumCombs; ++k)
        t[k] = rows[0][k];
}

int scaledLength(float fs, int length)
{
    // Truncates, so 1116 at 48000 Hz gives 1214 (from 1214.69). The floor of 1 leaves a slot in
    // the line at very low rates and keeps the piece length in processRun above 0.
    const int n = static_cast<int>(fs / kReferenceRateHz * static_cast<float>(length));
    return n < 1 ? 1 : n;
}
} // namespace

// Sets up the lines and the damping states only; the filter states and the duck envelope are left
// to reset.
void RumbleStage::prepare(float fs)
{
    for (int i = 0; i < kNumCombs; ++i)
    {
        combs[i].line.resize(scaledLength(fs, kCombLengths[i]));
        combs[i].damp = 0.0f;
    }
    for (int i = 0; i < kNumAllPasses; ++i)
        allPasses[i].resize(scaledLength(fs, kAllPassLengths[i]));
}

// Clears what carries sound from one sample to the next. The feedback, duck times and amount from
// beginBlock stay as they are.
void RumbleStage::reset()
{
    for (auto& c : combs)
    {
        c.line.clear();
        c.damp = 0.0f;
    }
    for (auto& ap : allPasses)
        ap.clear();
    lowpass[0].clear();
    lowpass[1].clear();
    hpState = 0.0f;
    duckEnv = 0.0f;
}

void RumbleStage::beginBlock(const EngineParams& p, float fs)
{
    // An rbDecay of 0.5 gives 0.8425.
    feedback = kDecayToFeedback * p.rbDecay + kMinFeedback;
    dsp::designSvf(lowpass[0], p.rbLowpass, kLowpassQ, fs);
    dsp::designSvf(lowpass[1], p.rbLowpass, kLowpassQ, fs);
    hpCoef = dsp::onePoleCoef(kHighPassHz, fs);
    duckAttack = dsp::timeCoef(kDuckAttackSeconds, fs);
    duckRelease = dsp::timeCoef(kDuckReleaseSeconds, fs);
    amount = p.rbAmount;
    duck = p.rbDuck;
    // Strictly above the threshold: an amount equal to it counts as off.
    active = p.rbAmount > kOnThreshold;
}

// Covers the single-value states and leaves out the delay lines, which linesBelow has to scan.
bool RumbleStage::statesBelow(float limit) const
{
    bool q = quiet::below(hpState, limit) && quiet::below(duckEnv, limit);
    for (const auto& f : lowpass)
        q = q && quiet::below(f.ic1eq, limit) && quiet::below(f.ic2eq, limit);
    for (const auto& c : combs)
        q = q && quiet::below(c.damp, limit);
    return q;
}

bool RumbleStage::linesBelow(float limit) const
{
    bool q = true;
    // Once q is false the && skips the scan of the remaining lines.
    for (const auto& c : combs)
        q = q && quiet::allBelow(c.line, limit);
    for (const auto& ap : allPasses)
        q = q && quiet::allBelow(ap, limit);
    return q;
}

// Empties the lines too, so it belongs after both statesBelow and linesBelow have held; earlier it
// would cut off a sounding tail.
void RumbleStage::flushQuiet()
{
    reset();
}

void RumbleStage::idleRun(int n)
{
    // Off, the lines are not written and the follower of silence stays at 0.
    if (!active)
        return;
    // With the states at 0, silence changes nothing but the positions in the lines.
    for (auto& c : combs)
        quiet::advance(c.line, n);
    for (auto& ap : allPasses)
        quiet::advance(ap, n);
}

void RumbleStage::processRun(float* L, float* R, int n)
{
    // Also bounds the piece by the local arrays of processPiece, which hold kMaxRun samples. With
    // a piece of 202, a run of 500 goes as 202, 202 and 96.
    int piece = kMaxRun;
    for (const auto& c : combs)
        piece = c.line.size() < piece ? c.line.size() : piece;
    if (piece < 1) // not prepared: no lines to run through
        return;
    for (int at = 0; at < n; at += piece)
        processPiece(L + at, R + at, n - at < piece ? n - at : piece);
}

// n is at most the shortest comb, so the slots a comb reads over the piece are distinct and hold
// what was written before it: all reads come first, the damping recursion next, all writes last.
// The all-passes have no such bound; they go over their slots stretch by stretch in order, which
// within a stretch (no slot twice) is the same as sample by sample.
void RumbleStage::processPiece(float* L, float* R, int n)
{
    // Taken before the output is added to L and R, since the follower and the comb writes both
    // need the dry input.
    alignas(16) float mid[kMaxRun];
    for (int j = 0; j < n; ++j)
        mid[j] = 0.5f * (L[j] + R[j]);

    // While off, only the envelope follower runs, so the ducking is already up to date when the
    // amount comes back up. L and R are left unchanged.
    if (!active)
    {
        float env = duckEnv;
        for (int j = 0; j < n; ++j)
            env = follow(env, std::fabs(mid[j]), duckAttack, duckRelease);
        duckEnv = env;
        return;
    }

    alignas(16) float x[kMaxRun];
    alignas(16) float env[kMaxRun];
    // Used twice: the read pass leaves the damping's input here, and the recursion overwrites it
    // with the damped values for the write pass. The alignment is required by the aligned loads
    // and stores on each half row.
    alignas(16) DampRows taken[kMaxRun];

    // Reads: the sum over the combs in their order, the damping's share of each read, the
    // all-passes in series and the saturation's gain.
    {
        // Combs first, then all-passes; the slots and positions below are indexed by this order.
        dsp::DelayLine* const lines[kNumCombs + kNumAllPasses] = { &combs[0].line, &combs[1].line, &combs[2].line,
                                                                   &combs[3].line, &combs[4].line, &combs[5].line,
                                                                   &allPasses[0],  &allPasses[1],  &allPasses[2] };
        lanes::LineCursor<kNumCombs + kNumAllPasses> cursor(lines);
        cursor.walk(n,
                    [&](int at, int count)
                    {
                        float* c[kNumCombs];
                        for (int k = 0; k < kNumCombs; ++k)
                            c[k] = cursor.slots(k);
                        float* a[kNumAllPasses];
                        for (int k = 0; k < kNumAllPasses; ++k)
                            a[k] = cursor.slots(kNumCombs + k);
                        lanes::overLanes(count,
                                         [&](auto lane, int i)
                                         {
                                             using V = decltype(lane);
                                             typename V::T sum = V::set(0.0f);
                                             typename V::T t[kNumCombs];
                                             for (int k = 0; k < kNumCombs; ++k)
                                             {
                                                 const auto v = V::load(c[k] + i);
                                                 sum = V::add(sum, v);
                                                 t[k] = V::mul(V::set(kDampTake), v);
                                             }
                                             storeRows(lane, taken + at + i, t);
                                             auto y = sum;
                                             for (int k = 0; k < kNumAllPasses; ++k)
                                             {
                                                 const auto b = V::load(a[k] + i);
                                                 // The slot must be written before y is replaced,
                                                 // because it takes the stage's input. A 1 entering
                                                 // an empty line is stored as 1 and leaves as -1;
                                                 // when it comes round with no input, it leaves as 1
                                                 // and kAllPassGain stays in the slot.
                                                 V::store(a[k] + i, V::add(V::mul(V::set(kAllPassGain), b), y));
                                                 y = V::sub(b, y);
                                             }
                                             V::store(x + at + i, V::mul(V::set(kSaturation), y));
                                         });
                    });
        // Only the all-passes move on here. The combs keep their old positions so that the write
        // pass goes over the same slots that were just read.
        for (int k = 0; k < kNumAllPasses; ++k)
            allPasses[k].pos = cursor.pos[kNumCombs + k];
    }
    vmath::tanh(x, x, n);

    // The recursions, each in locals; they do not depend on each other, so one loop lets their
    // latencies overlap. x becomes the filtered tail.
    {
        alignas(16) float damp[8] = {};
        for (int k = 0; k < kNumCombs; ++k)
            damp[k] = combs[k].damp;
        __m128 dampLow = _mm_load_ps(damp);
        __m128 dampHigh = _mm_load_ps(damp + 4);
        const __m128 keep = _mm_set1_ps(kDampKeep);
        dsp::Svf first = lowpass[0];
        dsp::Svf second = lowpass[1];
        float hp = hpState;
        float e = duckEnv;
        const float attack = duckAttack;
        const float release = duckRelease;
        for (int j = 0; j < n; ++j)
        {
            e = follow(e, std::fabs(mid[j]), attack, release);
            env[j] = e;
            // Each state becomes kDampKeep times itself plus the scaled read. A sample needs the
            // one before it, so the lanes run across the combs instead of across time.
            dampLow = _mm_add_ps(_mm_mul_ps(keep, dampLow), _mm_load_ps(taken[j]));
            dampHigh = _mm_add_ps(_mm_mul_ps(keep, dampHigh), _mm_load_ps(taken[j] + 4));
            _mm_store_ps(taken[j], dampLow);
            _mm_store_ps(taken[j] + 4, dampHigh);
            // Updates the two filter copies and hp as it goes, so the samples must be taken in
            // order.
            x[j] = tailFilter(x[j], first, second, hp);
        }
        _mm_store_ps(damp, dampLow);
        _mm_store_ps(damp + 4, dampHigh);
        for (int k = 0; k < kNumCombs; ++k)
            combs[k].damp = damp[k];
        // The recursion worked on copies; without this the next piece would start from stale
        // states.
        lowpass[0] = first;
        lowpass[1] = second;
        hpState = hp;
        duckEnv = e;
    }

    // Writes.
    {
        dsp::DelayLine* const lines[kNumCombs] = { &combs[0].line, &combs[1].line, &combs[2].line,
                                                   &combs[3].line, &combs[4].line, &combs[5].line };
        lanes::LineCursor<kNumCombs> cursor(lines);
        const float fb = feedback;
        cursor.walk(n,
                    [&](int at, int count)
                    {
                        float* c[kNumCombs];
                        for (int k = 0; k < kNumCombs; ++k)
                            c[k] = cursor.slots(k);
                        lanes::overLanes(count,
                                         [&](auto lane, int i)
                                         {
                                             using V = decltype(lane);
                                             const auto u = V::mul(V::set(kInputGain), V::load(mid + at + i));
                                             typename V::T d[kNumCombs];
                                             loadRows(lane, taken + at + i, d);
                                             // Overwrites the slot read earlier in this piece with
                                             // the damped value times the feedback plus the scaled
                                             // input, which makes the delay equal to the line's
                                             // length.
                                             for (int k = 0; k < kNumCombs; ++k)
                                                 V::store(c[k] + i, V::add(V::mul(d[k], V::set(fb)), u));
                                         });
                    });
        // Now that the slots are written, the combs move on past the piece.
        for (int k = 0; k < kNumCombs; ++k)
            combs[k].line.pos = cursor.pos[k];
    }

    // The same mono tail goes to both channels on top of the dry signal, whose own level is not
    // ducked.
    lanes::overLanes(n,
                     [&](auto lane, int j)
                     {
                         using V = decltype(lane);
                         const auto out = duckGain(lane, V::load(x + j), V::load(env + j));
                         V::store(L + j, V::add(V::load(L + j), out));
                         V::store(R + j, V::add(V::load(R + j), out));
                     });
}
} // namespace karun
