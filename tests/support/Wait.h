#pragma once

#include <chrono>
#include <functional>

namespace test {

/// Runs the event loop until the condition holds. False when it never does.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit = std::chrono::seconds(30));

/// Runs the event loop for a while, to show that something does not happen.
void RunEventsFor(std::chrono::milliseconds duration);

} // namespace test
