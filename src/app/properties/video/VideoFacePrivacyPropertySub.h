#pragma once

#include "properties/PropertyBatchApply.h"

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class CaptionRow;
class DarkComboBox;
class PropertyRow;
class QCheckBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class U7TrackClip;
struct U7FacePrivacyParams;

/// The face privacy section of the transform page of videos and stickers: a switch that has the clip's faces found
/// (fetching the face models first when they are missing), the faces found as tiles to tick, and the style,
/// strength or opacity, feather and invert of their covering. The analysis belongs to the engine; the section starts
/// it, shows how it stands and writes the clip's settings, each write one undo step. It holds the bound clip by its
/// id and looks it up again before each use. GUI thread; owned by the transform page.
class VideoFacePrivacyPropertySub : public QWidget {
    Q_OBJECT

public:
    explicit VideoFacePrivacyPropertySub(QWidget* parent = nullptr);
    ~VideoFacePrivacyPropertySub() override;

    /// The single bound clip, or null when there is none or several.
    void UpdateClipProperty(U7TrackClip* clip);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FaceTile {
        int id;
        QPushButton* button;
        QLabel* badge;
    };

    void SetupContentUI();
    void AddStyleRow(QWidget* panel);
    void AddSliderRows(QWidget* panel);
    void AddInvertRow(QWidget* panel);
    void AddFaceArea(QWidget* panel);

    void OnEnableChanged();
    void OnStyleChanged(int index);
    void OnInvertChanged();
    void OnFaceToggled(bool checked);
    void OnToggleFaceExpand();
    void OnReanalyze();
    void OnAnalyzeFinished(const QString& clipId, bool ok);
    void OnAnalyzeProgress(const QString& clipId, int percent);
    void OnModelsProgress(int percent, const QString& text);
    void OnModelsReady(bool ok, const QString& message);
    void OnSliderEdited(bool strengthRow, double value, bool commit);

    void RefreshFromClip();
    void RefreshFaceList();
    void ClearFaceTiles();
    void CommitProperty(const std::string& key, const std::string& value);
    void CommitSelectedFaces();
    bool EnsureModelsThenAnalyze(bool force);
    void RequestAnalysis(bool force);
    bool IsSolidStyle() const;
    void SyncStrengthSliderValue();
    void UpdateEnabledState();
    void UpdateFaceAreaMode(bool empty);
    void UpdateFaceGridHeight();
    void UpdateStrengthRow();
    void ShowStatus(const QString& text, const char* colour);
    void ShowProgress(int percent);
    void retranslateUi();

    /// The bound clip if it is still in the scene, found again by its id; null otherwise.
    U7TrackClip* LiveClip() const;
    /// The bound clip's face privacy settings; null without a clip of a kind that has them.
    const U7FacePrivacyParams* Record() const;

    U7TrackClip* m_clip = nullptr;
    QString m_clipId;
    /// Why the last download of the models failed; empty once a download starts or succeeds.
    QString m_modelError;
    /// The clip whose request for the models failed with `m_modelError`; another clip's page does not show it.
    QString m_modelErrorClip;
    /// The clip for which this page asked for the models.
    QString m_modelRequestClip;

    QCheckBox* m_switch = nullptr;
    QWidget* m_options = nullptr;
    QLabel* m_styleCaption = nullptr;
    DarkComboBox* m_styles = nullptr;
    PropertyRow* m_strength = nullptr;
    PropertyRow* m_feather = nullptr;
    QWidget* m_invertRow = nullptr;
    QCheckBox* m_invert = nullptr;
    QLabel* m_invertCaption = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_emptyBox = nullptr;
    QLabel* m_emptyText = nullptr;
    QScrollArea* m_scroll = nullptr;
    QGridLayout* m_grid = nullptr;
    QPushButton* m_expand = nullptr;
    QPushButton* m_reanalyze = nullptr;

    std::vector<FaceTile> m_tiles;
    PropertyBatchApply m_batch;

    bool m_updating = false;
    bool m_expanded = false;
    bool m_waitingForModels = false;
    bool m_forcePending = false;
};
