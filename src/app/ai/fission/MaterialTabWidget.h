#pragma once

#include "ai/fission/FissionRecords.h"

#include <QWidget>

#include <utility>

class GoodsInfoForm;
class LoopingVideoPreviewWidget;
class QLabel;
class QLineEdit;
class QMediaPlayer;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QVideoSink;

/// The first step of the product-video wizard: the user chooses a span of a reference video and describes their
/// product; the start hands both on. Talks to the cloud only through the product form and keeps nothing on disk.
/// Child of the wizard; GUI thread.
class MaterialTabWidget : public QWidget {
    Q_OBJECT

public:
    explicit MaterialTabWidget(QWidget* parent = nullptr);

    GoodsInfoForm* goodsForm() const { return m_goodsForm; }

Q_SIGNALS:
    /// The reference video, its span in milliseconds from the start of the file, and the product.
    void startAnalyzeClicked(const QString& videoPath, const std::pair<quint64, quint64>& range,
                             const FissionGoodsInfo& goods);

protected:
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void onStartAnalyzeClicked();

private:
    void SetupUI();
    QWidget* CreateLeftPanel();
    QWidget* CreateRightPanel();
    QVBoxLayout* CreateSrcVideoUI(QWidget* parent);
    GoodsInfoForm* CreateGoodsInfoUI(QWidget* parent);
    void chooseVideo();
    void removeVideo();
    void togglePlay();
    void onPositionChanged(qint64 position);
    bool hasPreviewSpan() const { return m_previewSpan.second > m_previewSpan.first; }
    void setTimeLabel(qint64 position, qint64 length);

    QString m_videoPath;
    std::pair<quint64, quint64> m_range{0, 0};
    /// The span the preview keeps to; (0, 0) plays the whole file.
    std::pair<qint64, qint64> m_previewSpan{0, 0};
    bool m_samplesLoaded = false;

    GoodsInfoForm* m_goodsForm = nullptr;
    LoopingVideoPreviewWidget* m_samples[2] = {};
    QLineEdit* m_pathField = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_infoLabel = nullptr;
    QLabel* m_frame = nullptr;
    QMediaPlayer* m_player = nullptr;
    QVideoSink* m_sink = nullptr;
    QSlider* m_position = nullptr;
    QPushButton* m_play = nullptr;
    QLabel* m_time = nullptr;
    QPushButton* m_volume = nullptr;
    QSlider* m_volumeSlider = nullptr;
};
