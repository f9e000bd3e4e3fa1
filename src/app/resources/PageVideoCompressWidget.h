#pragma once

#include "resources/VideoToolPage.h"

/// Makes a smaller copy of a video.
class PageVideoCompressWidget : public VideoToolPage {
    Q_OBJECT
public:
    explicit PageVideoCompressWidget(QWidget* parent = nullptr);

protected:
    BackgroundTask* MakeTask(const QString& video, const QString& folder, int choice) const override;
};
