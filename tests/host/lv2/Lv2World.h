#pragma once

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>

// The built bundle as an LV2 host sees it through lilv: the world holding its
// description, the plug-in found by its URI, and the URID map the host offers.
class Lv2World
{
public:
    explicit Lv2World (const std::string& bundleDirectory);
    ~Lv2World();

    Lv2World (const Lv2World&) = delete;
    Lv2World& operator= (const Lv2World&) = delete;

    // Null when the bundle does not describe the plug-in.
    const LilvPlugin* plugin() const noexcept { return lv2Plugin; }
    LilvWorld* world() const noexcept { return lilvWorld; }
    LV2_URID_Map* map() noexcept { return &mapFeatureData; }
    LV2_URID_Unmap* unmap() noexcept { return &unmapFeatureData; }

    // A node owned by the world for the lifetime of this object.
    const LilvNode* uri (const std::string& text);

    const LilvPort* portBySymbol (const std::string& symbol);

    static Lv2World& shared();

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUrid (LV2_URID_Unmap_Handle handle, LV2_URID urid);

    LilvWorld* lilvWorld = nullptr;
    const LilvPlugin* lv2Plugin = nullptr;
    std::map<std::string, LV2_URID> urids;
    std::map<LV2_URID, std::string> uris;
    std::map<std::string, LilvNode*> nodes;
    LV2_URID_Map mapFeatureData { this, &Lv2World::mapUri };
    LV2_URID_Unmap unmapFeatureData { this, &Lv2World::unmapUrid };
};
