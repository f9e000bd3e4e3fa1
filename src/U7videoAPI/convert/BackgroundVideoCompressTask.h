#pragma once

#include "convert/LocalFileTaskInterface.h"

/// Compresses one video into a folder.
class BackgroundVideoCompressTask : public LocalFileTaskInterface {
    Q_OBJECT

public:
    explicit BackgroundVideoCompressTask(const QString& source);

    /// Chooses a free name there, which `GetDestFile` gives from now on.
    void SetDestDir(const QString& folder);
    /// The divisor of the source's video bit rate.
    void SetCompressRatio(int ratio);

protected:
    void runTask() override;

private:
    QString m_source;
    int m_ratio = 4;
};
