/*
 * Finds a factory preset by name and pairs a preset's values with their parameter IDs.
 */
#include "processor/FactoryPresets.h"

#include "processor/ParameterIds.h"

#include <cctype>

namespace
{
bool equalIgnoringCase (const char* a, const char* b) noexcept
{
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::tolower ((unsigned char) *a) != std::tolower ((unsigned char) *b))
            return false;

    // At least one string has ended here, so equality means both have: "Warble" against "Warbles"
    // compares 0 with 's' and fails.
    return *a == *b;
}
} // namespace

// The result points into the static table, so callers must not free it.
const FactoryPreset* findFactoryPreset (const char* name) noexcept
{
    if (name == nullptr)
        return nullptr;

    for (const auto& preset : factoryPresets)
        if (equalIgnoringCase (preset.name, name))
            return &preset;

    return nullptr;
}

std::array<PresetValue, 5> valuesOf (const FactoryPreset& preset) noexcept
{
    return { { { ParameterIds::shape, preset.shape },
               { ParameterIds::rate, preset.rate },
               { ParameterIds::depth, preset.depth },
               { ParameterIds::dryWet, preset.dryWet },
               { ParameterIds::volume, preset.volume } } };
}
