#pragma once

/// Checks the driver on a first start, and again at every start for as long as it gives cause for a warning.
/// False, after telling the user, when the program cannot run on it.
bool PassOpenGlGate();
