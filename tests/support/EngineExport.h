#pragma once

#include "foundation/U7Time.h"

#include <QString>

#include <atomic>
#include <thread>

namespace test {

/// Exports the open draft, at 480p, from its start to `to` into `film` on a thread of its own, as the export's worker
/// does: `progress` holds the export's last step once the thread has ended.
std::thread ExportOnAThread(const QString& film, U7Time to, std::atomic<int>& progress);

} // namespace test
