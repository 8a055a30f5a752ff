#include "tests/support/bell_listener.h"

#include <gtest/gtest.h>

// After every other header: Xlib defines macros such as None and Bool.
#include <X11/XKBlib.h>

// GDK's display, for the round trip that makes sure the program's bell reached the server.
extern "C" {
struct _GdkDisplay;
_GdkDisplay* gdk_display_get_default();
void gdk_display_sync(_GdkDisplay* display);
}

namespace dolvanik::test {

BellListener::BellListener() {
    int error = 0, reason = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    display_ = XkbOpenDisplay(nullptr, &xkbEvent_, &error, &major, &minor, &reason);
    if (display_ == nullptr) {
        ADD_FAILURE() << "no X keyboard extension on the display (" << reason << ")";
        return;
    }
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(display_, False);
}

BellListener::~BellListener() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

int BellListener::Rings() {
    if (display_ == nullptr) return -1;
    if (_GdkDisplay* program = gdk_display_get_default()) gdk_display_sync(program);
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == xkbEvent_ &&
            reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify) {
            ++rings_;
        }
    }
    return rings_;
}

}  // namespace dolvanik::test
