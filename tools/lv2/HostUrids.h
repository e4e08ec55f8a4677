#pragma once

// What the suite's own LV2 hosts (the LV2 host and wrapper tests and
// kellwyn-lv2bench) share: the URID map they offer plug-ins.
#include <lv2/urid/urid.h>

#include <deque>
#include <string>
#include <unordered_map>

namespace kellwyn::lv2host
{
/** urid:map and urid:unmap: every URI gets a number for the life of the host. */
class UridMap
{
public:
    UridMap() = default;
    UridMap (const UridMap&) = delete;
    UridMap& operator= (const UridMap&) = delete;

    LV2_URID map (const char* uri)
    {
        const auto [entry, added] = ids.try_emplace (uri, static_cast<LV2_URID> (uris.size() + 1));
        if (added)
            uris.emplace_back (uri);
        return entry->second;
    }

    const char* unmap (LV2_URID urid) const
    {
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid) { return static_cast<const UridMap*> (self)->unmap (urid); } };

private:
    std::unordered_map<std::string, LV2_URID> ids;
    std::deque<std::string> uris; // stable addresses for unmap
};
} // namespace kellwyn::lv2host
