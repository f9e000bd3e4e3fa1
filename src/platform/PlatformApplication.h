#pragma once

namespace platform {

/// Readies the process for an application object that will show no window. Called before that object is made.
void PrepareWindowlessApplication();
/// The same for one that shows windows.
void PrepareWindowedApplication();

} // namespace platform
