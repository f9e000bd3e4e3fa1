#pragma once

#include "aimodels/U7ModelStoreCheck.h"

#include <QString>

namespace onnxcheck {

/// Loads the file in a session of its own, on one thread and without optimisation, and compares what it declares with
/// the contract: empty when it meets it, otherwise the reason, for the user. Any thread.
QString CheckModelFile(const QString& path, const U7ModelContract& contract);

} // namespace onnxcheck
