#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace kellwyn::lv2
{
/** The data of the host's feature with this URI, nullptr when the host
    offers none (or no list at all). */
template <typename Data>
Data* featureData (const LV2_Feature* const* features, const char* uri) noexcept
{
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return static_cast<Data*> ((*feature)->data);
    return nullptr;
}
} // namespace kellwyn::lv2
