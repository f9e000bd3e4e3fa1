#pragma once

#include "ai/fission/FissionRecords.h"

#include <QWidget>

class VideoResultWidget;

/// The wizard's results page: the generations started from the storyboard step, newest on top. Child of the wizard;
/// GUI thread.
class GenResultTabWidget : public QWidget {
    Q_OBJECT

public:
    explicit GenResultTabWidget(QWidget* parent = nullptr);

    void StartGenerate(const VideoFissionGenerationData& data, VideoFissionGenerateModel model, const QString& quality,
                       const QString& ratio);

    VideoResultWidget* results() const { return m_results; }

private:
    void SetupUI();

    VideoResultWidget* m_results = nullptr;
};
