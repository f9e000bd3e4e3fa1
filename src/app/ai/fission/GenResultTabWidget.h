#pragma once

#include "ai/fission/FissionRecordPopup.h"
#include "ai/fission/FissionRecords.h"

#include <QWidget>

class HistoryPanel;
class VideoResultWidget;

/// The wizard's results page: the generations started from the storyboard step, newest on top, and beside them the
/// button that opens the history of finished fission videos over the page's right side. Child of the wizard; GUI
/// thread.
class GenResultTabWidget : public QWidget {
    Q_OBJECT

public:
    explicit GenResultTabWidget(QWidget* parent = nullptr);

    void StartGenerate(const VideoFissionGenerationData& data, VideoFissionGenerateModel model, const QString& quality,
                       const QString& ratio);

    VideoResultWidget* results() const { return m_results; }
    /// Null while the history is not open.
    FissionRecordPopup* recordPopup() const;
    /// Opens the history, unless it is open.
    void openRecord();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupUI();

    VideoResultWidget* m_results = nullptr;
    HistoryPanel* m_history = nullptr;
};
