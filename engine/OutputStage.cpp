#include "OutputStage.h"

#include "Silence.h"

#include <cstring>
#include <type_traits>

namespace karun
{
namespace
{
constexpr float kMinCompAttackMs = 0.05f;
constexpr float kMinCompReleaseMs = 5.0f;
constexpr float kMinLimiterReleaseMs = 1.0f;
constexpr float kMsToSeconds = 0.001f;
constexpr float kDbToExponent = 0.05f;
constexpr float kLimiterAttackFraction = 0.35f; // of the lookahead, in samples
constexpr float kMeterSeconds = 0.3f;
constexpr double kKneeLowOffsetDb = 3.0;   // the knee starts 3 dB under the threshold
constexpr double kKneeSkipMarginDb = 0.01; // safety margin for skipping the detector's log
constexpr float kMaxSkipThreshDb = 150.0f; // keeps the -180 dB silence floor under the knee

float dbToGain(float db)
{
    return std::pow(10.0f, db * kDbToExponent);
}

// Exact equality where a NaN on either side counts as a difference.
bool sameGain(float a, float b)
{
    return !std::isunordered(a, b) && !std::islessgreater(a, b);
}

// The lanes' largest, for block figures that hold no NaN or -0: any order gives the scan's value.
float foldMax(__m128 acc)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, acc);
    float pk = lanes[0];
    for (int k = 1; k < 4; ++k)
        pk = lanes[k] > pk ? lanes[k] : pk;
    return pk;
}

// The last count values written to the line, oldest first.
void copyHistory(const dsp::DelayLine& line, float* dst, int count)
{
    const int len = line.size();
    int from = line.pos - count;
    if (from < 0)
        from += len;
    const int first = std::min(count, len - from);
    std::memcpy(dst, line.buf.data() + from, sizeof(float) * static_cast<size_t>(first));
    std::memcpy(dst + first, line.buf.data(), sizeof(float) * static_cast<size_t>(count - first));
}

// count (< the line's length) writes.
void writeRun(dsp::DelayLine& line, const float* src, int count)
{
    const int len = line.size();
    const int first = std::min(count, len - line.pos);
    std::memcpy(line.buf.data() + line.pos, src, sizeof(float) * static_cast<size_t>(first));
    std::memcpy(line.buf.data(), src + first, sizeof(float) * static_cast<size_t>(count - first));
    line.pos += count;
    if (line.pos >= len)
        line.pos -= len;
}

// dsp::fastTanh on four lanes of positive t where `lanes` is set: the series and the ratio in
// double, the library's exp one lane at a time, only where the ratio is taken. The lanes set in
// `equal` already have their exp in e, from an equal t of the other channel.
[[gnu::always_inline]] inline __m128 tanhOfPositive4(__m128 t, int lanes, int equal, double e[4])
{
    constexpr float kSaturatesAbove = 9.1f;
    constexpr float kSeriesBelow = 0.125f;
    if (lanes == 0)
        return _mm_setzero_ps();
    const __m128 saturated = _mm_cmpgt_ps(t, _mm_set1_ps(kSaturatesAbove));
    const __m128 series = _mm_cmplt_ps(t, _mm_set1_ps(kSeriesBelow));
    const int seriesLanes = lanes & _mm_movemask_ps(series);
    const int ratio = lanes & ~(_mm_movemask_ps(saturated) | _mm_movemask_ps(series));
    // Each form only where a lane takes it.
    __m128 bySeries = _mm_setzero_ps();
    __m128 byRatio = _mm_setzero_ps();
    if (seriesLanes != 0)
    {
        const auto half = [](__m128d a)
        {
            const __m128d a2 = _mm_mul_pd(a, a);
            __m128d p = _mm_add_pd(_mm_set1_pd(-17.0 / 315.0), _mm_mul_pd(a2, _mm_set1_pd(62.0 / 2835.0)));
            p = _mm_add_pd(_mm_set1_pd(2.0 / 15.0), _mm_mul_pd(a2, p));
            p = _mm_add_pd(_mm_set1_pd(-1.0 / 3.0), _mm_mul_pd(a2, p));
            return _mm_cvtpd_ps(_mm_add_pd(a, _mm_mul_pd(_mm_mul_pd(a, a2), p)));
        };
        bySeries = _mm_movelh_ps(half(_mm_cvtps_pd(t)), half(_mm_cvtps_pd(_mm_movehl_ps(t, t))));
    }
    if (ratio != 0)
    {
        alignas(16) float tv[4];
        _mm_store_ps(tv, t);
        for (int k = 0; k < 4; ++k)
            if (((ratio >> k) & 1) != 0 && ((equal >> k) & 1) == 0)
                e[k] = std::exp(2.0 * static_cast<double>(tv[k]));
        const auto half = [](__m128d ev)
        {
            const __m128d one = _mm_set1_pd(1.0);
            return _mm_cvtpd_ps(_mm_div_pd(_mm_sub_pd(ev, one), _mm_add_pd(ev, one)));
        };
        byRatio = _mm_movelh_ps(half(_mm_load_pd(e)), half(_mm_load_pd(e + 2)));
    }
    // copysign(., t) leaves these positive values as they are.
    return outrun::select(saturated, _mm_set1_ps(1.0f), outrun::select(series, bySeries, byRatio));
}
} // namespace

[[gnu::always_inline]] inline void OutputStage::clipToCeiling4(__m128& l, __m128& r) const
{
    using namespace outrun;
    const __m128 c = _mm_set1_ps(ceiling);
    const __m128 knee = _mm_set1_ps(kClipKnee);
    const __m128 span = _mm_set1_ps(kClipSpan);
    __m128 ul = _mm_div_ps(l, c);
    __m128 ur = _mm_div_ps(r, c);
    const __m128 aul = magnitude(ul);
    const __m128 aur = magnitude(ur);
    const __m128 overL = _mm_cmpgt_ps(aul, knee);
    const __m128 overR = _mm_cmpgt_ps(aur, knee);
    const int bitsL = _mm_movemask_ps(overL);
    const int bitsR = _mm_movemask_ps(overR);
    if ((bitsL | bitsR) != 0)
    {
        // Above the knee t > 0, so the tanh's argument is positive.
        const __m128 tl = _mm_div_ps(_mm_sub_ps(aul, knee), span);
        const __m128 tr = _mm_div_ps(_mm_sub_ps(aur, knee), span);
        const int equal =
            bitsL & _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(tl), _mm_castps_si128(tr))));
        alignas(16) double e[4] = { 0.0, 0.0, 0.0, 0.0 };
        const __m128 thl = tanhOfPositive4(tl, bitsL, 0, e);
        const __m128 thr = tanhOfPositive4(tr, bitsR, equal, e);
        const __m128 zero = _mm_setzero_ps();
        const __m128 shapedL = _mm_add_ps(knee, _mm_mul_ps(span, thl));
        const __m128 shapedR = _mm_add_ps(knee, _mm_mul_ps(span, thr));
        ul = select(overL, select(_mm_cmpgt_ps(ul, zero), shapedL, negate(shapedL)), ul);
        ur = select(overR, select(_mm_cmpgt_ps(ur, zero), shapedR, negate(shapedR)), ur);
    }
    l = _mm_mul_ps(ul, c);
    r = _mm_mul_ps(ur, c);
}

void OutputStage::dynamicsRun(float* L, float* R, int n)
{
    using namespace outrun;
    constexpr int kLanes = 4;
    constexpr int kSpan = kDynamicsRun + kLanes;
    const int n4 = (n + kLanes - 1) & ~(kLanes - 1);
    const int lag = lookahead - 1; // a sample leaves the look-ahead line lag samples after it went in

    // The limiter's input after the clip, with the look-ahead line's last lag values just before
    // it, so that the line's reads are offsets into one array. The lanes past n hold 0 on the way
    // in: they feed no recursion, and the block figures pass over them (their maxima ignore the 0s
    // and NaNs such lanes can come to hold).
    alignas(16) float lineL[kMaxLookahead + kSpan];
    alignas(16) float lineR[kMaxLookahead + kSpan];
    float* const xl = lineL + kMaxLookahead;
    float* const xr = lineR + kMaxLookahead;
    std::memcpy(xl, L, sizeof(float) * static_cast<size_t>(n));
    std::memcpy(xr, R, sizeof(float) * static_cast<size_t>(n));
    for (int j = n; j < n4; ++j)
        xl[j] = xr[j] = 0.0f;

    // The detector's curve (staticReduction), four samples at a time. Where all four detector
    // peaks lie well under the knee the curve is 0 whatever their levels, and the log is skipped.
    alignas(16) float reduction[kSpan];
    {
        const __m128 thresh = _mm_set1_ps(compThresh);
        const __m128 slope = _mm_set1_ps(compSlope);
        const __m128 kneeHalf = _mm_set1_ps(kKneeHalfDb);
        const __m128 negKneeHalf = _mm_set1_ps(-kKneeHalfDb);
        const __m128 kneeDivisor = _mm_set1_ps(kKneeDivisor);
        const __m128 belowKnee = _mm_set1_ps(belowKneePeak);
        const __m128 zero = _mm_setzero_ps();
        for (int j = 0; j < n4; j += kLanes)
        {
            // std::max(a, b) is maxps(b, a): b > a ? b : a.
            const __m128 detector = _mm_max_ps(magnitude(_mm_load_ps(xr + j)), magnitude(_mm_load_ps(xl + j)));
            const __m128 quiet = _mm_cmplt_ps(detector, belowKnee);
            if (_mm_movemask_ps(quiet) == 0xf)
            {
                _mm_store_ps(reduction + j, zero);
                continue;
            }
            const __m128 over = _mm_sub_ps(gainToDbFast4(detector), thresh);
            const __m128 o = _mm_add_ps(over, kneeHalf);
            const __m128 knee = _mm_div_ps(_mm_mul_ps(slope, _mm_mul_ps(o, o)), kneeDivisor);
            const __m128 gr = select(_mm_cmpgt_ps(over, kneeHalf), _mm_mul_ps(slope, over),
                                     select(_mm_cmpgt_ps(over, negKneeHalf), knee, zero));
            _mm_store_ps(reduction + j, select(quiet, zero, gr));
        }
    }
    {
        const float attack = compAttack;
        const float release = compRelease;
        float c = compReduction;
        float peak = figures.compReduction;
        for (int j = 0; j < n; ++j)
        {
            const float gr = reduction[j];
            c = (gr > c ? attack : release) * (c - gr) + gr;
            reduction[j] = c;
            peak = std::max(peak, c);
        }
        compReduction = c;
        figures.compReduction = peak;
    }
    for (int j = n; j < n4; ++j)
        reduction[j] = 0.0f;

    // The compressor's gain, the drive and the soft clip, and the gain the limiter needs.
    alignas(16) float need[kSpan];
    {
        const __m128 toExponent = _mm_set1_ps(kDbToExponent);
        const __m128 makeup = _mm_set1_ps(makeupGain);
        const __m128 drive = _mm_set1_ps(driveGain);
        const __m128 c = _mm_set1_ps(ceiling);
        const __m128 one = _mm_set1_ps(1.0f);
        __m128 driveAcc = _mm_set1_ps(figures.limiterDrive);
        const bool clip = softClip;
        for (int j = 0; j < n4; j += kLanes)
        {
            const __m128 g = exp10Gain4(_mm_mul_ps(negate(_mm_load_ps(reduction + j)), toExponent));
            const __m128 gm = _mm_mul_ps(g, makeup);
            __m128 l = _mm_mul_ps(_mm_mul_ps(gm, _mm_load_ps(xl + j)), drive);
            __m128 r = _mm_mul_ps(_mm_mul_ps(gm, _mm_load_ps(xr + j)), drive);
            // std::max(a, b) is maxps(b, a): b > a ? b : a.
            driveAcc = _mm_max_ps(_mm_max_ps(magnitude(r), magnitude(l)), driveAcc);
            if (clip)
                clipToCeiling4(l, r);
            const __m128 peak = _mm_max_ps(magnitude(r), magnitude(l));
            _mm_store_ps(need + j, select(_mm_cmpgt_ps(peak, c), _mm_div_ps(c, peak), one));
            _mm_store_ps(xl + j, l);
            _mm_store_ps(xr + j, r);
        }
        figures.limiterDrive = foldMax(driveAcc);
    }

    // The master's glide; once a step leaves the gain's bits unchanged, so do all later steps,
    // and the gain stays a constant.
    alignas(16) float master[kSpan];
    const bool masterSettled = sameBits(masterGain + (masterTarget - masterGain) * kMasterGlide, masterGain);
    if (!masterSettled)
    {
        float m = masterGain;
        const float target = masterTarget;
        for (int j = 0; j < n; ++j)
        {
            m = m + (target - m) * kMasterGlide;
            master[j] = m;
        }
        masterGain = m;
    }

    // The look-ahead lines' reads in (L, R) pairs.
    copyHistory(limiterLine[0], xl - lag, lag);
    copyHistory(limiterLine[1], xr - lag, lag);
    writeRun(limiterLine[0], xl, n);
    writeRun(limiterLine[1], xr, n);
    alignas(16) float pairs[2 * kSpan];
    {
        const __m128 zero = _mm_setzero_ps();
        const auto delayed = [&](const float* x, int j)
        {
            const __m128 a = _mm_loadu_ps(x + j - lag);
            const __m128 b = _mm_loadu_ps(x + j - lag + 1);
            return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), zero));
        };
        for (int j = 0; j < n4; j += kLanes)
        {
            const __m128 l = delayed(xl, j);
            const __m128 r = delayed(xr, j);
            _mm_store_ps(pairs + 2 * j, _mm_unpacklo_ps(l, r));
            _mm_store_ps(pairs + 2 * j + kLanes, _mm_unpackhi_ps(l, r));
        }
    }

    // The limiter's gain: the smallest needed over the look-ahead window, then its recursion; with
    // it, each pair through the gain, the ceiling and the master, and the meters' recursions, whose
    // latencies then overlap the limiter's. The outputs replace the pairs.
    {
        WindowMinimum& w = requiredGain;
        constexpr uint32_t kMask = WindowMinimum::kMask;
        const uint32_t window = static_cast<uint32_t>(lookahead);
        uint32_t head = w.head;
        uint32_t tail = w.tail;
        uint32_t clock = w.clock;
        const float attack = limiterAttackStep;
        const float release = limiterReleaseStep;
        float g = limiterGain;
        float reductionDb = figures.limiterReduction;
        // clampToCeiling as minps and maxps: the same for a ceiling of +0 or more (a power of 10)
        // or NaN, where y > c ? c : y is minps(c, y) and, on that, y < -c ? -c : . is maxps(-c, .).
        const __m128 c = _mm_set1_ps(ceiling);
        const __m128 negC = negate(c);
        const __m128 step = _mm_set1_ps(meterStep);
        __m128 ms = _mm_setr_ps(meanSquare[0], meanSquare[1], 0.0f, 0.0f);
        // Where every need of the run is 1 and the window holds nothing else (empty, or the one
        // live entry a 1), each push leaves just the new 1, at the head: the window's minimum is 1
        // throughout, and the window ends as one 1 stamped with the run's last sample.
        __m128 unity = _mm_castsi128_ps(_mm_set1_epi32(-1));
        for (int j = 0; j < n4; j += kLanes)
            unity = _mm_and_ps(unity, _mm_cmpeq_ps(_mm_load_ps(need + j), _mm_set1_ps(1.0f)));
        const bool idle =
            _mm_movemask_ps(unity) == 0xf && (head == tail || (tail - head == 1 && w.value[head & kMask] >= 1.0f &&
                                                               clock - w.stamp[head & kMask] < window));
        const auto limit = [&](auto masterAt, auto idleWindow)
        {
            for (int j = 0; j < n; ++j)
            {
                float gmin = 1.0f;
                if constexpr (!decltype(idleWindow)::value)
                {
                    const float v = need[j];
                    while (head != tail && clock - w.stamp[head & kMask] >= window)
                        ++head;
                    while (head != tail && w.value[(tail - 1) & kMask] >= v)
                        --tail;
                    w.value[tail & kMask] = v;
                    w.stamp[tail & kMask] = clock;
                    ++tail;
                    ++clock;
                    gmin = std::min(1.0f, w.value[head & kMask]);
                }
                if (g > gmin)
                    g = g + attack * (gmin - g);
                else
                    g = g + release * (gmin - g);
                if (!(g >= 1.0f))
                    reductionDb = std::max(reductionDb, -dsp::gainToDb(g));

                float* const pair = pairs + 2 * j;
                const __m128 d = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(pair));
                const __m128 y = _mm_max_ps(negC, _mm_min_ps(c, _mm_mul_ps(d, _mm_set1_ps(g))));
                const __m128 out = _mm_mul_ps(y, masterAt(j));
                _mm_storel_pi(reinterpret_cast<__m64*>(pair), out);
                ms = _mm_add_ps(ms, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(out, out), ms), step));
            }
        };
        const auto settledMaster = [m = _mm_set1_ps(masterGain)](int) { return m; };
        const auto glidingMaster = [&master](int j) { return _mm_set1_ps(master[j]); };
        if (idle)
        {
            if (masterSettled)
                limit(settledMaster, std::true_type {});
            else
                limit(glidingMaster, std::true_type {});
            if (n > 0)
            {
                w.value[head & kMask] = 1.0f;
                w.stamp[head & kMask] = clock + static_cast<uint32_t>(n) - 1u;
                tail = head + 1;
                clock += static_cast<uint32_t>(n);
            }
        }
        else if (masterSettled)
            limit(settledMaster, std::false_type {});
        else
            limit(glidingMaster, std::false_type {});
        w.head = head;
        w.tail = tail;
        w.clock = clock;
        limiterGain = g;
        figures.limiterReduction = reductionDb;
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, ms);
        meanSquare[0] = lanes[0];
        meanSquare[1] = lanes[1];
        for (int j = 2 * n; j < 2 * n4; ++j)
            pairs[j] = 0.0f;
    }

    // The pairs back into the channels, and their peaks.
    {
        __m128 peakL = _mm_set1_ps(figures.peakL);
        __m128 peakR = _mm_set1_ps(figures.peakR);
        for (int j = 0; j < n4; j += kLanes)
        {
            const __m128 p0 = _mm_load_ps(pairs + 2 * j);
            const __m128 p1 = _mm_load_ps(pairs + 2 * j + kLanes);
            const __m128 l = _mm_shuffle_ps(p0, p1, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 r = _mm_shuffle_ps(p0, p1, _MM_SHUFFLE(3, 1, 3, 1));
            peakL = _mm_max_ps(magnitude(l), peakL);
            peakR = _mm_max_ps(magnitude(r), peakR);
            _mm_store_ps(xl + j, l);
            _mm_store_ps(xr + j, r);
        }
        figures.peakL = foldMax(peakL);
        figures.peakR = foldMax(peakR);
    }
    std::memcpy(L, xl, sizeof(float) * static_cast<size_t>(n));
    std::memcpy(R, xr, sizeof(float) * static_cast<size_t>(n));
}

bool OutputStage::statesBelow(float limit, float meterLimit) const
{
    bool q = quiet::below(compReduction, limit) && quiet::below(meanSquare[0], meterLimit) &&
             quiet::below(meanSquare[1], meterLimit);
    for (const auto& set : eq)
        for (const auto& band : set.bands)
            q = q && quiet::below(band.s1, limit) && quiet::below(band.s2, limit);
    return q;
}

bool OutputStage::linesBelow(float limit) const
{
    return quiet::allBelow(limiterLine[0], limit) && quiet::allBelow(limiterLine[1], limit);
}

void OutputStage::flushQuiet()
{
    eq[0].clear();
    eq[1].clear();
    compReduction = 0.0f;
    limiterLine[0].clear();
    limiterLine[1].clear();
    meanSquare[0] = 0.0f;
    meanSquare[1] = 0.0f;
}

void OutputStage::idleRun(int n)
{
    if (n <= 0)
        return;
    // Every need is 1: the window ends as the one 1 of the run's last sample, as dynamicsRun
    // leaves it on a run of silence.
    WindowMinimum& w = requiredGain;
    w.value[w.head & WindowMinimum::kMask] = 1.0f;
    w.stamp[w.head & WindowMinimum::kMask] = w.clock + static_cast<uint32_t>(n) - 1u;
    w.tail = w.head + 1;
    w.clock += static_cast<uint32_t>(n);

    // The limiter's release towards 1 and the master's glide, sample by sample until a step leaves
    // them as they are; from there on every step does.
    float g = limiterGain;
    float reductionDb = figures.limiterReduction;
    for (int j = 0; j < n; ++j)
    {
        const float next = g > 1.0f ? g + limiterAttackStep * (1.0f - g) : g + limiterReleaseStep * (1.0f - g);
        const bool settled = sameBits(next, g);
        g = next;
        if (!(g >= 1.0f))
            reductionDb = std::max(reductionDb, -dsp::gainToDb(g));
        if (settled)
            break;
    }
    limiterGain = g;
    figures.limiterReduction = reductionDb;

    float m = masterGain;
    const float target = masterTarget;
    for (int j = 0; j < n; ++j)
    {
        const float next = m + (target - m) * kMasterGlide;
        if (sameBits(next, m))
            break;
        m = next;
    }
    masterGain = m;

    quiet::advance(limiterLine[0], n);
    quiet::advance(limiterLine[1], n);
}

void OutputStage::prepare(float fs)
{
    lookahead = lookaheadFor(fs);
    limiterLine[0].resize(kLimiterLineLength);
    limiterLine[1].resize(kLimiterLineLength);
}

void OutputStage::reset()
{
    eq[0].clear();
    eq[1].clear();
    eqDesigned = false;
    compReduction = 0.0f;
    limiterLine[0].clear();
    limiterLine[1].clear();
    requiredGain.clear();
    limiterGain = 1.0f;
    masterGain = -1.0f;
    meanSquare[0] = 0.0f;
    meanSquare[1] = 0.0f;
}

void OutputStage::design(const EngineParams& p, float fs)
{
    const float gains[4] = { p.eqLow, p.eqLowMid, p.eqHighMid, p.eqHigh };
    bool same = eqDesigned;
    for (int i = 0; i < 4; ++i)
        same = same && sameGain(gains[i], designedGains[i]);
    if (!same)
    {
        for (int i = 0; i < 4; ++i)
            designedGains[i] = gains[i];
        eqDesigned = true;
        dsp::designEqBands(eq[0], p.eqLow, p.eqLowMid, p.eqHighMid, p.eqHigh, fs);
        dsp::designEqBands(eq[1], p.eqLow, p.eqLowMid, p.eqHighMid, p.eqHigh, fs);
    }

    compAttack = std::exp(-1.0f / (std::fmax(p.cpAttack, kMinCompAttackMs) * kMsToSeconds * fs));
    compRelease = std::exp(-1.0f / (std::fmax(p.cpRelease, kMinCompReleaseMs) * kMsToSeconds * fs));
    compThresh = p.cpThresh;
    compSlope = 1.0f - 1.0f / p.cpRatio;
    belowKneePeak = 0.0f;
    if (std::fabs(p.cpThresh) <= kMaxSkipThreshDb)
    {
        // 0.01 dB under the knee's lower end, far more than the rounding of the level in dB.
        const double kneeLowDb = static_cast<double>(p.cpThresh) - kKneeLowOffsetDb - kKneeSkipMarginDb;
        belowKneePeak = static_cast<float>(std::pow(10.0, kneeLowDb / 20.0));
    }

    makeupGain = dbToGain(p.cpMakeup);
    driveGain = dbToGain(p.lmDrive);
    ceiling = dbToGain(p.lmCeiling);
    softClip = p.lmSoftclip;

    const float release = std::exp(-1.0f / (std::fmax(p.lmRelease, kMinLimiterReleaseMs) * kMsToSeconds * fs));
    const float attack = std::exp(-1.0f / std::fmax(kLimiterAttackFraction * static_cast<float>(lookahead), 1.0f));
    limiterAttackStep = 1.0f - attack;
    limiterReleaseStep = 1.0f - release;

    masterTarget = dbToGain(p.master);
    meterStep = 1.0f - dsp::timeCoef(kMeterSeconds, fs);
}
} // namespace karun
