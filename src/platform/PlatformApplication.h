#pragma once

namespace platform {

/// Readies the process for an application object that will show no window. Called before that object is made.
void PrepareWindowlessApplication();

} // namespace platform
