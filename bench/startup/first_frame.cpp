// Starts a program under the current X display and reports, from the
// moment it is started:
//   map_ms=     its first top-level window is mapped
//   frame_ms=   that window first shows drawn pixels (a sampled grid of the
//               window differs from the empty window the server mapped)
//   rss_kb=     its resident memory once it has been idle for SETTLE seconds
// then ends it with SIGTERM.
//
//   first_frame SETTLE PROGRAM [ARGUMENTS...]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Whether any sample of a 16 × 16 grid over the window is not black: the
// server maps a window without a background as black, and the first frame
// of a window that shows anything paints over it.
bool hasDrawnPixels(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage *image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool drawn = false;
    for (int gy = 0; gy < 16 && !drawn; ++gy) {
        for (int gx = 0; gx < 16 && !drawn; ++gx) {
            const int x = (2 * gx + 1) * attributes.width / 32;
            const int y = (2 * gy + 1) * attributes.height / 32;
            drawn = XGetPixel(image, x, y) != 0;
        }
    }
    XDestroyImage(image);
    return drawn;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0; // a window may vanish while it is looked at
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_frame SETTLE PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const double settle = std::atof(argv[1]);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame: no X display\n");
        return 2;
    }
    XSetErrorHandler(&ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The program's own output would mix with the report.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[2], argv + 2);
        std::perror("first_frame: exec");
        _exit(127);
    }

    Window window = 0;
    double mapMs = -1;
    double frameMs = -1;
    const double limitMs = 60000;
    while (frameMs < 0 && msSince(start) < limitMs) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "first_frame: the program ended before its first frame\n");
            return 1;
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !window && !event.xmap.override_redirect) {
                window = event.xmap.window;
                mapMs = msSince(start);
            }
        }
        if (window && hasDrawnPixels(display, window)) {
            frameMs = msSince(start);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (frameMs < 0) {
        std::fprintf(stderr, "first_frame: no frame within %.0f ms\n", limitMs);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const long rss = residentKb(pid);
    std::printf("map_ms=%.1f frame_ms=%.1f rss_kb=%ld\n", mapMs, frameMs, rss);
    std::fflush(stdout);
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 0;
}
