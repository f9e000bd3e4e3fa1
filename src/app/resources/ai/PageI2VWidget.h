#pragma once

#include "resources/ResourcePageInterface.h"
#include "resources/ai/MentionPopup.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QPointer>

#include <QVariant>

class AII2VResultWidget;
class ClickableWidget;
class DarkComboBox;
class GenerationResultWidget;
class ImagePreviewItem;
class NumberBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTextEdit;
class RefMaterialPanel;
class U7TextEdit;

/// The form of the video generation page: a prompt with reference media, or with a first and an optional last frame,
/// and the model, size, ratio and length. A request with pictures runs as a BackgroundI2VTask; one without is submitted
/// at once. GUI thread.
class PageI2VSubWidget : public PropertyContentWidgetBase {
    Q_OBJECT
public:
    explicit PageI2VSubWidget(QWidget* parent = nullptr);

    /// Chooses the first-frame mode with this picture as first frame and no last frame.
    void setImage(const QString& path);
    /// The list that hears the form's submissions and sends them.
    void SubmitThrough(GenerationResultWidget* results);

Q_SIGNALS:
    void switchToResult();

protected:
    QWidget* SetupContentUI() override;
    void retranslateUi() override;

private:
    void onSwitchRefMode();
    void onSwitchFirstLastMode();
    void onUploadSingleImage();
    void onUploadEndImage();
    void onChangeSingleImage(const QString& path);
    void onChangeEndImage(const QString& path);
    void onModelChanged(const QString& model);
    void onProcess();
    void onBackgroundTaskFinished(int code, const QString& message, const QVariant& result);

    QPointer<GenerationResultWidget> m_results;

    void switchMode();
    void updateModelOptions();
    void updateOptionsForModel(const QString& model);
    int currentDurationSeconds() const;
    QString ModelIdentifier() const;
    /// "图片3" for the third picture of the panel, whatever lies between.
    QString MentionLabel(int index) const;
    int MentionNumber(int index) const;
    /// The panel's media, as the "@" popup offers them.
    QList<MentionPopup::Candidate> MentionCandidates() const;
    void ShowFrame(ImagePreviewItem* preview, QLabel* caption, const QString& path);
    void StyleModeButtons();

    QWidget* contentWidget = nullptr;
    bool refMode = true;
    QString firstImagePath;
    QString endImagePath;
    MentionPopup* mentionPopup = nullptr;

    QPushButton* mRefModeBtn = nullptr;
    QPushButton* mFirstLastModeBtn = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    RefMaterialPanel* refMaterialPanel = nullptr;
    U7TextEdit* textEdit_single = nullptr;
    QTextEdit* textEdit_two = nullptr;
    ClickableWidget* widget_first = nullptr;
    ClickableWidget* widget_end = nullptr;
    ImagePreviewItem* widget_image_1 = nullptr;
    ImagePreviewItem* widget_image_2 = nullptr;
    QLabel* label_first = nullptr;
    QLabel* label_end = nullptr;
    QLabel* label_image_1 = nullptr;
    QLabel* label_image_2 = nullptr;
    QLabel* label_mode = nullptr;
    QLabel* label_size = nullptr;
    QLabel* label_ratio = nullptr;
    QLabel* label_length = nullptr;
    DarkComboBox* comboBox_mode = nullptr;
    DarkComboBox* comboBox_size = nullptr;
    DarkComboBox* comboBox_ratio = nullptr;
    DarkComboBox* comboBox_length = nullptr;
    QSlider* slider_length = nullptr;
    NumberBox* numberBox_length = nullptr;
};

/// The video generation page: the form and the list of what it has made. One exists per process; the categories that
/// show it share it.
class PageI2VWidget : public PageAIWidgetBase, public ResourcePageInterface {
    Q_OBJECT
public:
    explicit PageI2VWidget(QWidget* parent = nullptr);
    ~PageI2VWidget() override;

    void setImage(const QString& path);
    void clearPage() override {}
    void retranslateUi() override { PageAIWidgetBase::retranslateUi(); }

protected:
    void retranslateSubPageTitles() override;

private:
    void onSwitchToResult();

    PageI2VSubWidget* m_form;
    AII2VResultWidget* m_results;
};
