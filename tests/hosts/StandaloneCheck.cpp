// Starts a plug-in's standalone application on the X display, waits until its
// window shows the editor, asks it to quit as a terminal's Ctrl+C does, and
// expects a clean exit.
//
// Usage: kellwyn_standalone_check <application> <window title> <RRGGBB> [<RRGGBB> ...]
// Each colour must cover at least 5000 pixels of the window: a few colours
// that only the editor draws over large areas show that it is on screen.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

Window findWindow (Display* display, Window window, const std::string& title)
{
    // The title may be stored as UTF-8 rather than Latin-1; an ASCII title
    // reads the same either way.
    XTextProperty name;
    if (XGetWMName (display, window, &name) != 0 && name.value != nullptr)
    {
        const bool matches = title == std::string (reinterpret_cast<const char*> (name.value), name.nitems);
        XFree (name.value);
        XWindowAttributes attributes;
        if (matches && XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
            return window;
    }

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findWindow (display, children[i], title);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

/** How many pixels of the window have each colour (0xRRGGBB). */
std::vector<long> countColours (Display* display, Window window, const std::vector<unsigned long>& colours)
{
    std::vector<long> counts (colours.size(), 0);
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return counts;

    XImage* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
                               static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return counts;

    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y) & 0xffffffUL;
            for (size_t i = 0; i < colours.size(); ++i)
                counts[i] += pixel == colours[i] ? 1 : 0;
        }

    XDestroyImage (image);
    return counts;
}

bool hasExited (pid_t child, int& status, std::chrono::milliseconds within)
{
    const auto deadline = Clock::now() + within;
    do
    {
        if (waitpid (child, &status, WNOHANG) == child)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    } while (Clock::now() < deadline);
    return false;
}

int fail (pid_t child, const char* why)
{
    std::fprintf (stderr, "FAILED: %s\n", why);
    if (child > 0)
    {
        kill (child, SIGKILL);
        waitpid (child, nullptr, 0);
    }
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s <application> <window title> <RRGGBB>...\n", argv[0]);
        return 2;
    }

    const std::string title = argv[2];
    std::vector<unsigned long> colours;
    for (int i = 3; i < argc; ++i)
        colours.push_back (std::strtoul (argv[i], nullptr, 16));

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail (0, "no X display: run under xvfb-run");

    // The application keeps its settings in the home folder: give it a fresh one.
    char home[] = "/tmp/kellwyn-standalone-XXXXXX";
    if (mkdtemp (home) == nullptr)
        return fail (0, "cannot make a home folder");

    const pid_t child = fork();
    if (child == 0)
    {
        setenv ("HOME", home, 1);
        execl (argv[1], argv[1], static_cast<char*> (nullptr));
        std::perror ("exec");
        _exit (127);
    }
    if (child < 0)
        return fail (0, "cannot start the application");

    // The window appears, then the editor paints into it.
    int status = 0;
    bool shown = false;
    std::vector<long> counts;
    const auto deadline = Clock::now() + std::chrono::seconds (30);
    while (! shown && Clock::now() < deadline)
    {
        if (waitpid (child, &status, WNOHANG) == child)
            return fail (0, "the application ended before showing its window");

        if (const auto window = findWindow (display, DefaultRootWindow (display), title))
        {
            counts = countColours (display, window, colours);
            shown = true;
            for (const auto count : counts)
                shown = shown && count >= 5000;
        }

        if (! shown)
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    if (! shown)
    {
        for (size_t i = 0; i < counts.size(); ++i)
            std::fprintf (stderr, "%06lx: %ld pixels\n", colours[i], counts[i]);
        return fail (child, "no window showing the editor");
    }
    std::printf ("window \"%s\" shows the editor\n", title.c_str());

    kill (child, SIGINT);
    if (! hasExited (child, status, std::chrono::seconds (15)))
        return fail (child, "the application did not quit when asked");
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return fail (0, WIFSIGNALED (status) ? "the application was killed by a signal" : "the application quit with an error");

    std::printf ("quit cleanly\n");
    XCloseDisplay (display);
    std::filesystem::remove_all (home);
    return 0;
}
