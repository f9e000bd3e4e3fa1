#pragma once

#include "api/TransferQueue.h"

/// Carries the tasks of a TransferQueue, one after another, on a thread of its own.
class TransferWorker : public QObject {
    Q_OBJECT

public:
    /// Each start is followed by exactly one `ended`.
    virtual void start(const TransferTaskInfo& task) = 0;
    /// Does nothing when no transfer runs.
    virtual void cancel() = 0;

Q_SIGNALS:
    void progressed(qint64 bytesDone, qint64 bytesTotal);
    void ended(const TransferResult& result);
};
