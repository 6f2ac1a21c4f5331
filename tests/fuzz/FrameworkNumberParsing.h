#pragma once

#include <cstddef>
#include <cstdint>

// JUCE 7.0.5's text-to-number reader accumulates an exponent in an int
// without a bound: "1e3444444444" overflows it (undefined behaviour, caught
// by UBSan) in the framework, wherever a saved value is read, ours or its
// own. Not ours to mend; inputs with an exponent of nine or more significant
// digits are left out so the fuzzers keep testing everything else.
inline bool hasExponentTheFrameworkOverflows (const uint8_t* data, size_t size)
{
    const auto isDigit = [] (uint8_t c) { return c >= '0' && c <= '9'; };

    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != 'e' && data[i] != 'E')
            continue;

        size_t j = i + 1;
        if (j < size && (data[j] == '+' || data[j] == '-'))
            ++j;
        while (j < size && data[j] == '0')
            ++j;

        size_t digits = 0;
        while (j < size && isDigit (data[j]))
            ++j, ++digits;

        if (digits >= 9)
            return true;
    }

    return false;
}
