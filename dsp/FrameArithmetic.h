// The vibrato's per-frame arithmetic, written once over a lane type
// (FrameLanes.h): LFO, delay, two interpolated ring reads, mix and gain, for
// as many frames side by side as the type has lanes. Every width does the
// same single-precision operations in the same order, so every width gives
// the same bits.
//
// Deliberately without an include guard. A function is built for the
// instruction set in force where it is defined, and the eight-lane type's
// operations may only be inlined into functions built for AVX2. So this text
// is included twice: inside namespace frames by FrameKernels.h, for one and
// four lanes, and inside an AVX2 region by WideFrameKernels.cpp, for eight.
// The includer provides frames::Pass, MyWavetable and the lane types.

// Where frames read the rings: the index of each frame's older sample, and
// how far to go from it towards the newer one.
template <typename Lanes>
struct FrameReads
{
    alignas (Lanes::alignment) int index[Lanes::width];
    alignas (Lanes::alignment) float frac[Lanes::width];
};

// Static members only: calls between them never look into the namespaces of
// their arguments, where the other inclusion's functions of the same names
// live.
template <typename Lanes>
struct FrameArithmetic
{
    using L = Lanes;
    using Floats = typename Lanes::Floats;
    using Ints = typename Lanes::Ints;

    // Cycles per sample at each lane's rate, as 1 / (sampleRate / rate): the
    // LFO's phase is defined by this rounding, not by rate / sampleRate.
    static VELTRANO_LANE_INLINE Floats phaseIncrement (Floats rate, Floats sampleRate) noexcept
    {
        return L::div (L::floats (1.0f), L::div (sampleRate, rate));
    }

    // The delay per unit of LFO in seconds, depth * (rateMin / rate) *
    // maxDelayMs * 0.001 multiplied left to right. Times the LFO and the
    // sample rate it gives the delay in samples.
    static VELTRANO_LANE_INLINE Floats sweepSeconds (Floats depth, Floats rateMin, Floats rate, Floats maxDelayMs) noexcept
    {
        return L::mul (L::mul (L::mul (depth, L::div (rateMin, rate)), maxDelayMs), L::floats (0.001f));
    }

    // The LFO at each lane's phase, 0 to 1: the interpolated sine table, or
    // the triangle in phase with it. inRange: the caller has proven that the
    // lanes' table pairs lie in one window (Lanes::tableWindowPairs).
    template <bool useSine, bool inRange = false>
    static VELTRANO_LANE_INLINE Floats lfoAt (const MyWavetable& table, Floats phase) noexcept
    {
        const Floats one = L::floats (1.0f);

        if constexpr (useSine)
        {
            const Floats position = L::mul (L::floats ((float) MyWavetable::size), phase);
            const Ints index = L::truncate (position);
            const Floats frac = L::sub (position, L::toFloats (index));

            // The mask keeps k inside the table (phase 1.0 reads entry 0);
            // entry k + 1 follows entry k even at the end of it (getEntries).
            // Proven phases lie under the table's last window: no mask.
            Floats a, b;
            if constexpr (inRange)
                L::tableWindowPairs (table.getEntries(), index, a, b);
            else
                L::tablePairs (table.getEntries(), L::bitAnd (index, L::ints (MyWavetable::mask)), a, b);

            const Floats sine = L::add (a, L::mul (L::sub (b, a), frac));
            return L::mul (L::add (sine, one), L::floats (0.5f));
        }
        else
        {
            Floats p = L::add (phase, L::floats (0.75f));
            p = L::sub (p, L::keep (L::above (p, one), one));
            return L::magnitude (L::sub (L::mul (L::floats (2.0f), p), one));
        }
    }

    // Rounding at the end of a depth ramp can leave the delay slightly
    // negative, which reads a few samples ahead within the ring and must stay
    // bit-exact. Only NaN and delays the parameters cannot produce are
    // pinned, so that every read stays inside the ring: NaN and anything below
    // -limit become 0, anything above limit becomes limit.
    static VELTRANO_LANE_INLINE Floats pinDelay (Floats delay, float delayLimit) noexcept
    {
        const Floats limit = L::floats (delayLimit);
        delay = L::keep (L::atLeast (delay, L::sub (L::floats (0.0f), limit)), delay);
        return L::select (L::above (delay, limit), limit, delay);
    }

    // The ring index of the older sample of each frame from frame i on, whole
    // samples back. Only it is needed: the newer sample is at index + 1, wrap
    // included (frames::StereoRingView).
    static VELTRANO_LANE_INLINE Ints olderIndex (const frames::StereoRingView& rings, int i, Ints whole) noexcept
    {
        const Ints length = L::ints (rings.length);
        Ints q = L::sub (L::sub (L::countFrom (rings.newest + i), whole), L::ints (1));
        q = L::add (q, L::keep (L::below (q, L::ints (0)), length));
        return L::sub (q, L::keep (L::above (q, L::ints (rings.length - 1)), length));
    }

    // LFO, delay and ring positions of the frames from i on, given their
    // phases and sweeps. inRange: the caller has proven for these frames
    // what the checks would find (wideframes::steadyRingSpan and
    // provenPhases): the table pairs in one window, no delay to pin and no
    // read across the rings' ends. The checks then only lengthen each
    // frame's chain.
    template <bool useSine, bool inRange = false>
    static VELTRANO_LANE_INLINE void locate (const frames::Pass& pass, Floats phase, Floats sweep, int i,
                                             FrameReads<Lanes>& out) noexcept
    {
        const Floats lfo = lfoAt<useSine, inRange> (pass.table, phase);
        Floats delay = L::mul (L::mul (sweep, lfo), L::floats (pass.sampleRate));
        if constexpr (! inRange)
            delay = pinDelay (delay, pass.delayLimit);

        const Ints whole = L::truncate (delay);
        L::storeAligned (out.frac, L::sub (delay, L::toFloats (whole)));
        if constexpr (inRange)
            L::storeAligned (out.index, L::sub (L::sub (L::countFrom (pass.rings.newest + i), whole), L::ints (1)));
        else
            L::storeAligned (out.index, olderIndex (pass.rings, i, whole));
    }

    // Zeroes the samples of each lane's pair that were written before the
    // rings were silenced: what a cleared ring would hold there. Ages count
    // back from the last sample written; the newer sample of a pair is one
    // younger than the older, except past the last sample written, where it
    // is the oldest in the ring.
    static VELTRANO_LANE_INLINE void silenceUnwritten (const frames::StereoRingView& rings, const int* index,
                                                       Floats& lq, Floats& lp, Floats& rq, Floats& rp) noexcept
    {
        const Ints length = L::ints (rings.length);
        Ints older = L::sub (L::ints (rings.latest), L::loadAligned (index));
        older = L::add (older, L::keep (L::below (older, L::ints (0)), length));
        const Ints newer = L::add (L::sub (older, L::ints (1)), L::keep (L::below (older, L::ints (1)), length));

        const Ints written = L::ints (rings.written);
        const auto olderHeard = L::below (older, written);
        const auto newerHeard = L::below (newer, written);
        lq = L::keep (olderHeard, lq);
        rq = L::keep (olderHeard, rq);
        lp = L::keep (newerHeard, lp);
        rp = L::keep (newerHeard, rp);
    }

    // The ring reads, mix and gain of the frames from i on. values has a
    // sweep, each channel's dry/wet (mix0, mix1) and gain (gain0, gain1) per
    // lane. reachesSilence: the reads may reach samples written before the
    // rings were silenced.
    template <bool reachesSilence = false, typename Values>
    static VELTRANO_LANE_INLINE void read (const frames::Pass& pass, const FrameReads<Lanes>& reads, const Values& v,
                                           int i) noexcept
    {
        const Floats one = L::floats (1.0f);
        const auto& rings = pass.rings;

        Floats lq, lp, rq, rp;
        L::ringPairs (rings.left, rings.right, reads.index, rings.length + 1, lq, lp, rq, rp);
        if constexpr (reachesSilence)
            silenceUnwritten (rings, reads.index, lq, lp, rq, rp);

        const Floats frac = L::loadAligned (reads.frac);

        const Floats wet0 = L::add (lp, L::mul (L::sub (lq, lp), frac));
        const Floats wet1 = L::add (rp, L::mul (L::sub (rq, rp), frac));

        float* left = pass.left + i;
        float* right = pass.right + i;
        const Floats dry0 = L::load (left);
        const Floats dry1 = L::load (right);
        const Floats y0 = L::add (L::mul (L::sub (one, v.mix0), dry0), L::mul (wet0, v.mix0));
        const Floats y1 = L::add (L::mul (L::sub (one, v.mix1), dry1), L::mul (wet1, v.mix1));

        L::store (left, L::mul (y0, v.gain0));
        L::store (right, L::mul (y1, v.gain1));
    }

    // The frames from i on, start to finish.
    template <bool useSine, bool reachesSilence = false, typename Values>
    static VELTRANO_LANE_INLINE void render (const frames::Pass& pass, Floats phase, const Values& v, int i) noexcept
    {
        FrameReads<Lanes> reads;
        locate<useSine> (pass, phase, v.sweep, i, reads);
        read<reachesSilence> (pass, reads, v, i);
    }
};
