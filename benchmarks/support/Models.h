#pragma once

#include "support/ModelServer.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <malloc.h>

namespace bench {

/// The real file of the shared models folder for the program's model name where there is one: the very file of that
/// name first, else another of the same contract; the tests' stand-in otherwise. `real` says which it was.
inline QString RealOrStandIn(const QString& modelName, bool* real = nullptr)
{
    QString path = test::SharedModelFile(modelName);
    if (path.isEmpty())
        path = test::SharedModelAs(modelName);
    if (real)
        *real = !path.isEmpty();
    return path.isEmpty() ? test::MakeStandInModel(modelName) : path;
}

/// The highest resident size of the process since the last `ForgetPeakMemory`, in MB.
inline double PeakMegabytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

/// Starts the peak afresh from what the process holds now, so that one benchmark's peak is not an earlier one's.
inline void ForgetPeakMemory()
{
    malloc_trim(0);
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace bench
