#include "support/HostWindow.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
// The ICCCM's atoms, which every toolkit interns. The framework looks them up
// once, when it first opens a window, and takes one that does not exist yet
// for none; in a host they exist by then. Interned before the tests run, on a
// connection kept open: a display server with no client left forgets them
// (the test command's display never resets, so a connection made as it resets
// cannot lose them either).
::Display* const toolkitConnection = [] {
    auto* display = XOpenDisplay (nullptr);
    if (display != nullptr)
        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_PING" })
            XInternAtom (display, name, False);
    return display;
}();
} // namespace

namespace kellwyn::test
{
struct HostWindow::Window
{
    ::Display* display = XOpenDisplay (nullptr);
    ::Window id = 0;
};

HostWindow::HostWindow (int width, int height)
    : window (std::make_unique<Window>())
{
    auto* display = window->display;
    window->id = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, static_cast<unsigned int> (width),
                                      static_cast<unsigned int> (height), 0, 0, 0);
    XMapWindow (display, window->id);
    XSync (display, False);
}

HostWindow::~HostWindow()
{
    XDestroyWindow (window->display, window->id);
    XCloseDisplay (window->display);
}

void* HostWindow::handle() const
{
    return reinterpret_cast<void*> (window->id);
}
} // namespace kellwyn::test
