#pragma once

// What the suite's own LV2 hosts (the LV2 host test and kellwyn-lv2bench)
// share: the URID map they offer plug-ins, and the patch:Set message with
// which they set a parameter.
#include <lv2/atom/forge.h>
#include <lv2/patch/patch.h>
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

/** Adds to the sequence being forged a patch:Set at frame 0 that sets the
    parameter property `uri` to `value`. */
inline void forgePatchSet (LV2_Atom_Forge& forge, UridMap& urids, const std::string& uri, float value)
{
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
    lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
    lv2_atom_forge_urid (&forge, urids.map (uri.c_str()));
    lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
    lv2_atom_forge_float (&forge, value);
    lv2_atom_forge_pop (&forge, &object);
}
} // namespace kellwyn::lv2host
