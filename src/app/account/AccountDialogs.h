#pragma once

/// Gives the application its login dialogs and the sign-up promotion; the launcher does so before the first window,
/// and a test of a window that needs them does so too. Leaves alone a dialog that a test has put in their place.
void RegisterAccountDialogs();
