/* Minimizes an X window the way a window manager does when its minimize
 * button is pressed: the window is unmapped and its WM_STATE set to Iconic.
 * Usage: xminimize WINDOW_ID */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: xminimize WINDOW_ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xminimize: cannot open display\n");
        return 1;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    /* ICCCM 4.1.3.1: the state, then the icon window (none). */
    const long state[2] = {IconicState, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace, (const unsigned char*)state, 2);
    XUnmapWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
