#pragma once

#include "ai/fission/FissionRecordPopup.h"
#include "ai/fission/FissionRecords.h"

#include <QPointer>
#include <QWidget>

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
    FissionRecordPopup* recordPopup() const { return m_popup; }
    /// Opens the history, unless it is open.
    void openRecord();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupUI();
    void PlacePopup();

    VideoResultWidget* m_results = nullptr;
    QWidget* m_recordPanel = nullptr;
    // Guarded rather than told of the popup's end: the popup, a child, outlives the tab's own destructor.
    QPointer<FissionRecordPopup> m_popup;
};
