// How long a window's event loop goes without answering, seen from outside: every 50 ms the
// window gets the window manager's ping (_NET_WM_PING), which the toolkit answers from its main
// loop; the longest time between two answers is the longest stall.
//   window_ping WINDOW
// WINDOW is the X window id of the top-level window (decimal or 0x hex). Commands on stdin, one
// a line, each answered by one line on stdout:
//   mark     pings at once and waits for that answer: "done TIME GAP", TIME the seconds since
//            the epoch of the answer, GAP the longest time between two answers since the last
//            mark (or the start), the wait for this answer included
//   stall    "stall GAP": the longest time between two answers since the start
//   look X Y W H
//            keeps what the screen shows in that rectangle: "looked"
//   changed  waits until the rectangle of the last "look" shows something else (checked every
//            5 ms): "changed TIME", or "changed timeout" after 60 s
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The pixels of a rectangle of the screen as the server sends them, for comparing one look
// with another.
std::vector<char> Look(Display* display, Window root, int x, int y, unsigned w, unsigned h) {
    XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<char> pixels(image->data,
                             image->data + static_cast<size_t>(image->bytes_per_line) * h);
    XDestroyImage(image);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_ping WINDOW\n");
        return 2;
    }
    const Window target = std::strtoul(argv[1], nullptr, 0);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_ping: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // The answer goes to the root window with the substructure masks.
    XSelectInput(display, root, SubstructureNotifyMask);

    constexpr double kPeriod = 0.05;
    long sequence = 1;
    long markSequence = 0;  // the ping a "mark" waits for; 0 for none
    const double start = Now();
    double lastAnswer = start, nextPing = start;
    double gapSinceMark = 0, gapOverall = 0;
    auto send = [&] {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = sequence;
        event.xclient.data.l[2] = static_cast<long>(target);
        XSendEvent(display, target, False, NoEventMask, &event);
        XFlush(display);
        return sequence++;
    };
    // The rectangle of the last "look", what it showed, and since when a "changed" waits.
    int lookX = 0, lookY = 0;
    unsigned lookW = 0, lookH = 0;
    std::vector<char> looked;
    double changeWaitSince = 0;  // 0 while no "changed" waits
    std::string input;
    bool inputOpen = true;
    for (;;) {
        if (changeWaitSince != 0) {
            const double now = Now();
            if (Look(display, root, lookX, lookY, lookW, lookH) != looked) {
                std::printf("changed %.3f\n", now);
                std::fflush(stdout);
                changeWaitSince = 0;
            } else if (now - changeWaitSince > 60) {
                std::printf("changed timeout\n");
                std::fflush(stdout);
                changeWaitSince = 0;
            }
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != ClientMessage || event.xclient.message_type != protocols ||
                static_cast<Atom>(event.xclient.data.l[0]) != ping) {
                continue;
            }
            const double now = Now();
            gapSinceMark = std::max(gapSinceMark, now - lastAnswer);
            gapOverall = std::max(gapOverall, now - lastAnswer);
            lastAnswer = now;
            if (markSequence != 0 && event.xclient.data.l[1] >= markSequence) {
                std::printf("done %.3f %.3f\n", now, gapSinceMark);
                std::fflush(stdout);
                markSequence = 0;
                gapSinceMark = 0;
            }
        }
        const double now = Now();
        if (now >= nextPing) {
            send();
            nextPing = now + kPeriod;
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
        int timeout = std::max(1, static_cast<int>((nextPing - Now()) * 1000));
        if (changeWaitSince != 0) timeout = std::min(timeout, 5);
        if (poll(fds, inputOpen ? 2 : 1, timeout) < 0) continue;
        if (inputOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[256];
            const ssize_t got = read(0, buffer, sizeof buffer);
            if (got <= 0) {
                inputOpen = false;
                continue;
            }
            input.append(buffer, static_cast<size_t>(got));
            for (size_t end; (end = input.find('\n')) != std::string::npos;) {
                const std::string command = input.substr(0, end);
                input.erase(0, end + 1);
                if (command == "mark") {
                    markSequence = send();
                } else if (std::sscanf(command.c_str(), "look %d %d %u %u", &lookX, &lookY, &lookW,
                                       &lookH) == 4) {
                    looked = Look(display, root, lookX, lookY, lookW, lookH);
                    std::printf("looked\n");
                    std::fflush(stdout);
                } else if (command == "changed") {
                    changeWaitSince = Now();
                } else if (command == "stall") {
                    // A stall still going on counts too.
                    std::printf("stall %.3f\n", std::max(gapOverall, Now() - lastAnswer));
                    std::fflush(stdout);
                }
            }
        }
    }
}
