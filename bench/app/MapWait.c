/* Starts a program and waits until it maps a top-level window on the X
 * display; prints the seconds from the start to the map and ends the program
 * (by its PID), then the processor seconds the program used, all its threads
 * (on a busy machine the wall time counts the waits for a processor too).
 * What is timed is the same for any program.
 *   map_wait PROGRAM [ARGS...] */

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: map_wait PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "map_wait: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double started = Now();
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    for (int mapped = 0; !mapped;) {
        if (!XPending(display)) {
            if (waitpid(child, &status, WNOHANG) == child) {
                fprintf(stderr, "map_wait: %s ended before it showed a window\n", argv[1]);
                return 1;
            }
            struct pollfd wait = {ConnectionNumber(display), POLLIN, 0};
            poll(&wait, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        mapped = event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect;
    }
    const double shown = Now() - started;
    /* At once, so that little of what it does after the map is counted. */
    kill(child, SIGKILL);
    struct rusage usage;
    wait4(child, &status, 0, &usage);
    const double cpu = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6 +
                       (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1e6;
    printf("%.4f %.4f\n", shown, cpu);
    return 0;
}
