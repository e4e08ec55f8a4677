#pragma once

namespace kellwyn
{
/** What a deliverable tells hosts and users about itself. The values come
    from the build settings (cmake/Suite.cmake); each plug-in's generated
    <Name>Identity.h defines one of these. */
struct PluginIdentity
{
    const char* name;    // getName(), state root type, format registration
    const char* version; // "1.3.1"
    int versionCode;     // major * 65536 + minor * 256 + patch
    const char* code;    // four-character plug-in code
    const char* bundleId;
    const char* maker;        // "Kellwyn"
    const char* website;      // scheme and host
    const char* helpPath;     // path of the online help page, empty when none
    const char* contactEmail; // address shown in the information box
    const char* description;  // one line: what the plug-in does
    const char* lv2Uri;       // the plug-in's LV2 URI; its editor's is this with ":UI"
    const char* lv2Class;     // the lv2core class hosts file it under ("FilterPlugin")
};
} // namespace kellwyn
