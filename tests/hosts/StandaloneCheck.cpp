// Starts an application that shows a plug-in's editor (the plug-in's standalone
// application, or a host) on the X display, waits until its window shows the
// editor, asks it to quit, and expects a clean exit.
//
// Usage: kellwyn_standalone_check [--close] [--screenshot FILE] <application> <window title>
//                                 <RRGGBB> [<RRGGBB> ...] [-- <argument> ...]
// Each colour must cover at least 5000 pixels of the window: a few colours
// that only the editor draws over large areas show that it is on screen.
// The application is asked to quit as a terminal's Ctrl+C does, or with
// --close as a window manager's close button does. --screenshot keeps the
// window as it was checked (a binary PPM image); arguments after -- go to the
// application.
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

/** The window's pixels (0xRRGGBB), row by row. */
struct Screenshot
{
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;

    bool writePpm (const char* path) const
    {
        std::FILE* file = std::fopen (path, "wb");
        if (file == nullptr)
            return false;
        std::fprintf (file, "P6\n%d %d\n255\n", width, height);
        for (const auto pixel : pixels)
        {
            const unsigned char rgb[] = { static_cast<unsigned char> (pixel >> 16), static_cast<unsigned char> (pixel >> 8),
                                          static_cast<unsigned char> (pixel) };
            std::fwrite (rgb, 1, 3, file);
        }
        return std::fclose (file) == 0;
    }
};

Screenshot takeScreenshot (Display* display, Window window)
{
    Screenshot shot;
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return shot;

    XImage* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
                               static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;

    shot.width = attributes.width;
    shot.height = attributes.height;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            shot.pixels.push_back (XGetPixel (image, x, y) & 0xffffffUL);

    XDestroyImage (image);
    return shot;
}

/** How many pixels of the screenshot have each colour (0xRRGGBB). */
std::vector<long> countColours (const Screenshot& shot, const std::vector<unsigned long>& colours)
{
    std::vector<long> counts (colours.size(), 0);
    for (const auto pixel : shot.pixels)
        for (size_t i = 0; i < colours.size(); ++i)
            counts[i] += pixel == colours[i] ? 1 : 0;
    return counts;
}

/** What a window manager sends when the user clicks the window's close button. */
void askToClose (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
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
    bool closeWindow = false;
    const char* screenshotPath = nullptr;
    int first = 1;
    for (; first < argc && std::strncmp (argv[first], "--", 2) == 0 && argv[first][2] != 0; ++first)
    {
        if (std::strcmp (argv[first], "--close") == 0)
            closeWindow = true;
        else if (std::strcmp (argv[first], "--screenshot") == 0 && first + 1 < argc)
            screenshotPath = argv[++first];
        else
            break;
    }

    std::vector<char*> command;
    std::vector<unsigned long> colours;
    for (int i = first; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--") == 0)
        {
            command.insert (command.end(), argv + i + 1, argv + argc);
            break;
        }
        if (i == first)
            command.push_back (argv[i]);
        else if (i > first + 1)
            colours.push_back (std::strtoul (argv[i], nullptr, 16));
    }
    command.push_back (nullptr);

    if (colours.empty())
    {
        std::fprintf (stderr, "usage: %s [--close] [--screenshot FILE] <application> <window title> <RRGGBB>... [-- <argument>...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[first + 1];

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
        execv (command[0], command.data());
        std::perror ("exec");
        _exit (127);
    }
    if (child < 0)
        return fail (0, "cannot start the application");

    // The window appears, then the editor paints into it.
    int status = 0;
    bool shown = false;
    Window window = 0;
    Screenshot shot;
    std::vector<long> counts;
    const auto deadline = Clock::now() + std::chrono::seconds (30);
    while (! shown && Clock::now() < deadline)
    {
        if (waitpid (child, &status, WNOHANG) == child)
            return fail (0, "the application ended before showing its window");

        if ((window = findWindow (display, DefaultRootWindow (display), title)) != 0)
        {
            shot = takeScreenshot (display, window);
            counts = countColours (shot, colours);
            shown = true;
            for (const auto count : counts)
                shown = shown && count >= 5000;
        }

        if (! shown)
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    if (screenshotPath != nullptr && ! shot.pixels.empty() && ! shot.writePpm (screenshotPath))
        std::fprintf (stderr, "cannot write %s\n", screenshotPath);
    if (! shown)
    {
        for (size_t i = 0; i < counts.size(); ++i)
            std::fprintf (stderr, "%06lx: %ld pixels\n", colours[i], counts[i]);
        return fail (child, "no window showing the editor");
    }
    std::printf ("window \"%s\" (%dx%d) shows the editor\n", title.c_str(), shot.width, shot.height);

    if (closeWindow)
        askToClose (display, window);
    else
        kill (child, SIGINT);
    if (! hasExited (child, status, std::chrono::seconds (15)))
        return fail (child, closeWindow ? "the application did not quit when its window was closed" : "the application did not quit when asked");
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return fail (0, WIFSIGNALED (status) ? "the application was killed by a signal" : "the application quit with an error");

    std::printf ("quit cleanly\n");
    XCloseDisplay (display);
    std::filesystem::remove_all (home);
    return 0;
}
