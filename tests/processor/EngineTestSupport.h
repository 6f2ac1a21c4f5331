#pragma once

#include "processor/VibratoEngine.h"

#include "support/ReferenceVibrato.h"

// The reference's parameter set as the engine takes it.
inline VibratoParameters toEngine (const reference::Parameters& p)
{
    VibratoParameters v;
    v.shape = p.shape;
    v.rateHz = p.rate;
    v.depthPercent = p.depth;
    v.dryWetPercent = p.dryWet;
    v.volumeDb = p.volume;
    return v;
}
