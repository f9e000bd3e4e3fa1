#pragma once

#include "resources/VideoToolPage.h"

/// Converts a video to another container or to a GIF.
class PageVideoTranscodeWidget : public VideoToolPage {
    Q_OBJECT
public:
    explicit PageVideoTranscodeWidget(QWidget* parent = nullptr);

protected:
    BackgroundTask* MakeTask(const QString& video, const QString& folder, int choice) const override;
};
