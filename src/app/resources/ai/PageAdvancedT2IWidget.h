#pragma once

#include "kit/CloudWaits.h"
#include "resources/ResourcePageInterface.h"
#include "resources/ai/MentionPopup.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QList>
#include <QString>

class AdvancedT2IResultWidget;
class BackgroundT2ITask;
class ClickableLabel;
class DarkComboBox;
class ImagePreviewItem2;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class U7TextEdit;

/// The form of the advanced picture page: a prompt with up to five reference pictures, a model, a style preset, a
/// ratio and a number of pictures. Each request runs as a BackgroundT2ITask that the result list hears first. GUI
/// thread.
class PageAdvancedT2ISubWidget : public PropertyContentWidgetBase {
    Q_OBJECT
public:
    /// One style preset. Only the name is used: it goes into the prompt.
    struct StylePromptInfo {
        QString name;
        QString second;
        QString subject;
        QString positive;
        QString negative;
    };

    /// The model choice whose pictures come from text alone.
    static constexpr int kOwnModel = 2;
    static constexpr int kReferenceLimit = 5;

    explicit PageAdvancedT2ISubWidget(QWidget* parent = nullptr);

    void retranslateUi() override;
    QWidget* SetupContentUI() override;

    /// The translation of the row's stored name; empty outside the table.
    QString styleDisplayName(int row) const;
    QString styleButtonCaption(int row) const;
    int selectedStyle() const { return m_selectedStyle; }

Q_SIGNALS:
    void transferTask(BackgroundT2ITask* task);
    void switchToResult();

private:
    void onModelChanged(int index);
    void onUploadImage();
    void onStyleClicked(int row);
    void onProcess();
    void RemoveReference(ImagePreviewItem2* tile);
    void onTransPrompt();
    void onParseImage();
    void onImageToPromptFinished(int code, const QString& message, const QString& prompt);
    /// A refused login answers the analysis with no result: the prompt box must not stay busy.
    void onAnalysisRefused(int code);
    void genPrompt();

    QWidget* SetupPromptUI();
    void SetupRefMentionPopup();
    void retranslateComboOptions();
    bool refMentionEnabled() const { return !IsOwnModel(); }
    /// The reference pictures, as the "@" popup offers them.
    QList<MentionPopup::Candidate> MentionCandidates() const;

    QWidget* SetupRatioUI();
    QWidget* SetupStyleUI();
    void updateButtonStyle(QPushButton* button);
    bool IsOwnModel() const;
    QList<QString> ReferencePaths() const;

    QList<StylePromptInfo> m_styles;
    int m_selectedStyle = 0;
    QList<ClickableLabel*> m_stylePictures;
    QList<QLabel*> m_styleNames;
    ClickableLabel* m_styleTile = nullptr;
    QLabel* m_styleCaption = nullptr;

    U7TextEdit* m_prompt = nullptr;
    DarkComboBox* m_model = nullptr;
    QLabel* m_modelLabel = nullptr;
    QPushButton* m_upload = nullptr;
    QHBoxLayout* m_referenceRow = nullptr;
    QList<ImagePreviewItem2*> m_references;

    QList<QPushButton*> m_tabs;
    QStackedWidget* m_tabPages = nullptr;
    QLabel* m_qualityLabel = nullptr;
    QPushButton* m_standard = nullptr;
    QPushButton* m_high = nullptr;
    QLabel* m_ratioLabel = nullptr;
    QButtonGroup* m_ratios = nullptr;
    QLabel* m_countLabel = nullptr;
    DarkComboBox* m_count = nullptr;
    bool m_ownModelNoticePending = true;

    QPushButton* m_parse = nullptr;
    QPushButton* m_translate = nullptr;
    /// The prompt as it was before an analysis, put back when none comes.
    QString m_promptBeforeAnalysis;
    bool m_analysing = false;

    QList<QLabel*> m_guideLabels;
    QLineEdit* m_subject = nullptr;
    QLineEdit* m_scene = nullptr;
    QLineEdit* m_mood = nullptr;
    DarkComboBox* m_camera = nullptr;
    DarkComboBox* m_shot = nullptr;
    DarkComboBox* m_view = nullptr;
    QPushButton* m_compose = nullptr;

    MentionPopup* m_mentionPopup = nullptr;
    /// Where the prompt's translations wait for the service, off the GUI thread.
    CloudWaits m_translations{this};

    /// The number of the next request's id, shared by every page of the run.
    static int mGenId;
};

/// The advanced picture page of the resource panel: the form and the list of results, one page per run that the
/// categories showing it share. GUI thread.
class PageAdvancedT2IWidget : public PageAIWidgetBase, public ResourcePageInterface {
    Q_OBJECT
public:
    explicit PageAdvancedT2IWidget(QWidget* parent = nullptr);
    ~PageAdvancedT2IWidget() override;

    void retranslateUi() override { PageAIWidgetBase::retranslateUi(); }
    void retranslateSubPageTitles() override;
    /// The page keeps its form and results when the panel resets.
    void clearPage() override {}

    PageAdvancedT2ISubWidget* content() const { return m_content; }
    AdvancedT2IResultWidget* results() const { return m_results; }

private:
    void onSwitchToResult();

    PageAdvancedT2ISubWidget* m_content;
    AdvancedT2IResultWidget* m_results;
};
