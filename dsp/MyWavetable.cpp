/*
 * Construction fills the sine table, so sine() only hands out finished entries.
 */
#include "dsp/MyWavetable.h"

#include "dsp/SinglePrecisionMath.h"

MyWavetable::MyWavetable()
{
    fillWithSine();
}

const MyWavetable& MyWavetable::sine()
{
    static const MyWavetable table;
    return table;
}

void MyWavetable::fillWithSine()
{
    for (int i = 0; i < size; ++i)
        samples[(size_t) i] = sineOf ((float) i * 6.2831855f / (float) size);

    // Must follow the loop: interpolating at index 4095 reads this entry.
    samples[size] = samples[0];
}
