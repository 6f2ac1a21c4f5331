/*
 * Samples one sine cycle at size evenly spaced phases, then repeats the first entry to close the
 * cycle for interpolation.
 */
#include "processor/MyWavetable.h"

#include "processor/SinglePrecisionMath.h"

MyWavetable::MyWavetable()
    : table (1, size + 1)
{
    samples = table.getReadPointer (0);
    fillWithSine();
}

void MyWavetable::fillWithSine()
{
    auto* entries = table.getWritePointer (0);

    for (int i = 0; i < size; ++i)
        entries[i] = sineOf ((float) i * 6.2831855f / (float) size);

    entries[size] = entries[0];
}
