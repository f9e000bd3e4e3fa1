#pragma once

#include "properties/ClipPage.h"

#include <array>

class QButtonGroup;
class QLabel;
class QProgressBar;

/// The beauty page of video and sticker clips, which their hosts share: a face switch with 31 keyframed sliders in six
/// categories, a body switch with three, a reset for each half, and a status line of the beauty models. Every edit is
/// one undo step for all bound clips. GUI thread.
class VideoBeautyRetouchPropertySub : public ClipPage {
    Q_OBJECT

public:
    explicit VideoBeautyRetouchPropertySub(QWidget* parent = nullptr);

    /// Also asks for the models that are missing once a clip is bound, whether or not retouching is on.
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    int FaceCategory() const { return m_category; }

    /// Texts again, and the captions' widths of the language.
    void retranslateUi() override;

private:
    static constexpr int kCategoryCount = 6;

    QCheckBox* AddSwitchRow(const QString& name, const char* caption, const char* key, QWidget*& reset, bool body);
    void AddBeautyRow(QWidget* panel, std::size_t row);
    void ShowFaceCategory(int category);
    void UpdateEnabledState();
    void ResetRows(bool body);
    void OnBeautyReset() { ResetRows(false); }
    void OnBodyReset() { ResetRows(true); }
    void OnSwitched(bool on);
    void EnsureModels();
    void OnModelsProgress(int percent, const QString& text);
    void OnModelsReady(bool ok, const QString& message);

    QCheckBox* m_faceSwitch = nullptr;
    QCheckBox* m_bodySwitch = nullptr;
    QWidget* m_faceReset = nullptr;
    QWidget* m_bodyReset = nullptr;
    QButtonGroup* m_categories = nullptr;
    QWidget* m_categoryBar = nullptr;
    std::array<QWidget*, kCategoryCount> m_panels{};
    QWidget* m_bodyGroup = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    int m_category = 0;
    /// A download of the models has shown its progress since the page last asked for them.
    bool m_downloadShown = false;
};
