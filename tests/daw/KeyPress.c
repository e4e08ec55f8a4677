/* kellwyn_key_press TITLE KEY...
 *
 * Types keys into an application's window on the X display, as a user at the
 * keyboard does: finds the viewable window whose title begins with TITLE,
 * raises it, gives it the input focus, and presses and releases each KEY
 * through the XTEST extension, so that the application receives them as
 * typed. A KEY is an X key name ("s", "Return", "F2"), after any modifiers
 * joined by "+" ("ctrl+s", "ctrl+shift+s"). For hosts that can be told to do
 * something (save a project) only from their keyboard shortcuts.
 *
 * Exit status 0 when the keys were sent; 1 when there is no display, no such
 * window, no XTEST or a key the keyboard lacks; 2 for wrong arguments.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdio.h>
#include <string.h>

enum
{
    maxKeys = 8
};

/* The first viewable window under `window` whose title begins with `title`. */
static Window findWindow (Display* display, Window window, const char* title)
{
    char* name = NULL;
    if (XFetchName (display, window, &name) != 0 && name != NULL)
    {
        const int matches = strncmp (name, title, strlen (title)) == 0;
        XFree (name);
        XWindowAttributes attributes;
        if (matches && XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
            return window;
    }

    Window root = 0, parent = 0, *children = NULL;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findWindow (display, children[i], title);
        if (children != NULL)
            XFree (children);
    }
    return found;
}

/* The key codes of "mod+mod+key", modifiers first; their number, or 0 when
   the keyboard has no such key. */
static int keyCodes (Display* display, const char* combination, KeyCode* codes)
{
    char text[256];
    snprintf (text, sizeof text, "%s", combination);
    int count = 0;
    for (char* token = strtok (text, "+"); token != NULL && count < maxKeys; token = strtok (NULL, "+"))
    {
        KeySym symbol = NoSymbol;
        if (strcmp (token, "ctrl") == 0)
            symbol = XK_Control_L;
        else if (strcmp (token, "shift") == 0)
            symbol = XK_Shift_L;
        else if (strcmp (token, "alt") == 0)
            symbol = XK_Alt_L;
        else
            symbol = XStringToKeysym (token);
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode (display, symbol);
        if (code == 0)
            return 0;
        codes[count++] = code;
    }
    return count;
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf (stderr, "usage: kellwyn_key_press TITLE KEY...\n");
        return 2;
    }
    Display* display = XOpenDisplay (NULL);
    if (display == NULL)
    {
        fprintf (stderr, "kellwyn_key_press: cannot open the display\n");
        return 1;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (display, &event, &error, &major, &minor))
    {
        fprintf (stderr, "kellwyn_key_press: the display has no XTEST extension\n");
        return 1;
    }
    const Window window = findWindow (display, DefaultRootWindow (display), argv[1]);
    if (window == 0)
    {
        fprintf (stderr, "kellwyn_key_press: no window titled \"%s...\" on the display\n", argv[1]);
        return 1;
    }

    XRaiseWindow (display, window);
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XSync (display, False);
    for (int k = 2; k < argc; ++k)
    {
        KeyCode codes[maxKeys];
        const int count = keyCodes (display, argv[k], codes);
        if (count == 0)
        {
            fprintf (stderr, "kellwyn_key_press: the keyboard has no key for \"%s\"\n", argv[k]);
            return 1;
        }
        for (int i = 0; i < count; ++i)
            XTestFakeKeyEvent (display, codes[i], True, CurrentTime);
        for (int i = count; i-- > 0;)
            XTestFakeKeyEvent (display, codes[i], False, CurrentTime);
        XSync (display, False);
    }
    XCloseDisplay (display);
    return 0;
}
