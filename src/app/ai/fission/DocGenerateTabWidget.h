#pragma once

#include "ai/fission/FissionRecords.h"
#include "kit/CloudWaits.h"

#include <QList>
#include <QWidget>

#include <vector>

class DarkComboBox;
class ImagePreviewItem2;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class QVBoxLayout;

/// The wizard's storyboard step: the chosen scheme described in nine aspects that the user may edit and have the scene
/// scripts written again from, the scripts as cards with their spans, and the generation settings with up to three
/// reference pictures. Generating hands the job on; the tab submits nothing itself. Child of the wizard; GUI thread.
class DocGenerateTabWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxRefImages = 3;

    explicit DocGenerateTabWidget(QWidget* parent = nullptr);

    /// Shows the job of the scheme the user chose, replacing whatever was shown.
    void StartGenerate(const VideoFissionGenerationData& data);

    const VideoFissionGenerationData& record() const { return m_data; }
    bool isRegenerating() const { return m_regenerating; }

Q_SIGNALS:
    /// `quality` and `ratio` are the texts of the chosen entries.
    void generateFissionVideo(const VideoFissionGenerationData& data, VideoFissionGenerateModel model,
                              const QString& quality, const QString& ratio);

private:
    void SetupUI();
    QWidget* createLeftPanel();
    QWidget* createRightPanel();
    void FillLeftContent(const VideoFissionGenerationData& data);
    void FillRightContent(const VideoFissionGenerationData& data, const std::vector<FissionRewriteDocument>& docs);
    void AddRefImage(const QList<QString>& paths);
    void RemoveRefImage(ImagePreviewItem2* tile);
    void ChooseRefImages();
    void DoRegen();
    void DoGenerate();
    void refreshRegenSpinIcon();
    void beginRegenBusyState();
    void endRegenBusyState();
    void ShowRegenError(const QString& text);

    VideoFissionGenerationData m_data;
    /// Counts the records shown, so that a regeneration answered after another record came is dropped.
    int m_fill = 0;
    bool m_regenerating = false;

    QList<QTextEdit*> m_aspectEdits;
    QList<ImagePreviewItem2*> m_refTiles;
    DarkComboBox* m_model = nullptr;
    DarkComboBox* m_quality = nullptr;
    DarkComboBox* m_ratio = nullptr;
    QPushButton* m_regen = nullptr;
    QPushButton* m_generate = nullptr;
    QPushButton* m_upload = nullptr;
    QLabel* m_regenError = nullptr;
    QVBoxLayout* m_fields = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QHBoxLayout* m_refRow = nullptr;
    QTimer* m_spinTimer = nullptr;
    int m_spinAngle = 0;
    /// The language model's calls, awaited away from this thread.
    CloudWaits m_waits{this};
};
