/*
 * Loads the plug-in's bundle into a lilv world and answers lookups of nodes, ports and URIs for
 * the LV2 tests. The constructor needs its order: bundles, then specifications and classes, then
 * the search for the plug-in. URIs get numeric ids on first request through two maps that mirror
 * each other.
 */
#include "Lv2World.h"

Lv2World::Lv2World (const std::string& bundleDirectory)
    : lilvWorld (lilv_world_new())
{
    // The core LV2 bundle defines the plug-in classes; the rest of the
    // system's bundles stay out, so an installed copy cannot stand in.
    for (const auto& directory : { std::string (LV2_CORE_BUNDLE), bundleDirectory })
    {
        // A bundle URI must end in a slash, or lilv does not take it as a directory.
        auto* bundle = lilv_new_file_uri (lilvWorld, nullptr, (directory + "/").c_str());
        lilv_world_load_bundle (lilvWorld, bundle);
        lilv_node_free (bundle);
    }

    lilv_world_load_specifications (lilvWorld);
    lilv_world_load_plugin_classes (lilvWorld);

    lv2Plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (lilvWorld), uri (VELTRANO_LV2_URI));
}

Lv2World::~Lv2World()
{
    // Nodes belong to the world, so they are freed before it.
    for (auto& entry : nodes)
        lilv_node_free (entry.second);

    lilv_world_free (lilvWorld);
}

const LilvNode* Lv2World::uri (const std::string& text)
{
    // Indexing inserts a null entry for new text, which the reference then fills in place.
    auto& node = nodes[text];

    if (node == nullptr)
        node = lilv_new_uri (lilvWorld, text.c_str());

    return node;
}

const LilvPort* Lv2World::portBySymbol (const std::string& symbol)
{
    auto* node = lilv_new_string (lilvWorld, symbol.c_str());
    const auto* port = lv2Plugin != nullptr ? lilv_plugin_get_port_by_symbol (lv2Plugin, node) : nullptr;
    lilv_node_free (node);
    return port;
}

Lv2World& Lv2World::shared()
{
    static Lv2World world (VELTRANO_LV2_BUNDLE);
    return world;
}

LV2_URID Lv2World::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    auto& self = *static_cast<Lv2World*> (handle);
    const auto found = self.urids.find (uri);

    if (found != self.urids.end())
        return found->second;

    // Ids start at 1 because LV2 reserves 0 for failure: with two URIs mapped, the next gets 3.
    // Entries are never erased, so no id repeats.
    const auto urid = (LV2_URID) self.urids.size() + 1;
    self.urids.emplace (uri, urid);
    self.uris.emplace (urid, uri);
    return urid;
}

const char* Lv2World::unmapUrid (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    auto& self = *static_cast<Lv2World*> (handle);
    const auto found = self.uris.find (urid);
    return found != self.uris.end() ? found->second.c_str() : nullptr;
}
