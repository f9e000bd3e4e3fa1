// The display on which the tests start their programs and press keys.

#include "support/Program.h"

#include <gtest/gtest.h>

// Last: its macros would rename what the headers above declare.
#include <X11/XKBlib.h>

namespace {

/// How often the server told its clients that the keyboard had changed, while `act` ran.
int KeyboardChangesDuring(const std::function<void()>& act)
{
    Display* const display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    int opcode = 0;
    int xkbEvent = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &xkbEvent, &error, &major, &minor)) {
        XCloseDisplay(display);
        return -1;
    }
    XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask, XkbNewKeyboardNotifyMask);
    XSync(display, False);
    act();
    // What the server sent meanwhile has come by the end of a round trip.
    XSync(display, False);
    int changes = 0;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == xkbEvent && reinterpret_cast<const XkbAnyEvent&>(event).xkb_type == XkbNewKeyboardNotify)
            ++changes;
    }
    XCloseDisplay(display);
    return changes;
}

} // namespace

TEST(TestDisplay, AKeyPressedLeavesTheWindowManagerTheKeyboardItBoundItsKeysTo)
{
    // The window manager binds its keys anew whenever the server says the keyboard changed, and a binding pressed
    // meanwhile, such as Alt+F4, reaches the window as plain keys: a program that the test closes so is never asked to.
    bool pressed = false;
    const int changes = KeyboardChangesDuring([&] { pressed = test::Run({"xdotool", "key", "shift"}).succeeded; });
    ASSERT_TRUE(pressed);
    EXPECT_EQ(changes, 0);
}
