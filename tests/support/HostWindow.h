#pragma once

#include <memory>

namespace kellwyn::test
{
/** A top-level X11 window as a host's toolkit makes one, for a plug-in's
    editor to embed itself in (ui:parent). A program that links this has the
    window manager's atoms interned, as a toolkit does, before it starts. */
class HostWindow
{
public:
    HostWindow (int width, int height);
    ~HostWindow();

    /** The X11 window id, as a host hands it to an LV2 editor. */
    void* handle() const;

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

private:
    struct Window;
    std::unique_ptr<Window> window;
};
} // namespace kellwyn::test
