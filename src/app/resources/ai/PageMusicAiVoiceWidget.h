#pragma once

#include "resources/ResourcePageInterface.h"
#include "resources/ai/AIVoiceAdvanceSetting.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QPointer>

#include <memory>

class AiVoiceResultWidget;
class GenerationResultWidget;
class QLabel;
class QPushButton;
class QVBoxLayout;
class U7ScrollArea;
class U7TextEdit;
class VoiceListWidget;

/// Makes the dubbing page known to the panels, unless another is registered.
void RegisterDubbingPage();

/// The form of the dubbing page: a text of at most 1500 characters, or several text files of that size each; a voice;
/// and style words that become the prompt. "开始生成" shows the results and has every text spoken; a refusal is shown
/// over the page. GUI thread.
class PageMusicAiVoiceSubWidget : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    static constexpr int kTextLimit = 1500;

    explicit PageMusicAiVoiceSubWidget(QWidget* parent = nullptr);
    ~PageMusicAiVoiceSubWidget() override;

    QWidget* SetupContentUI() override;
    void retranslateUi() override;
    void ResetUI() override;
    /// The list that hears the form's submissions and sends them.
    void SubmitThrough(GenerationResultWidget* results);

Q_SIGNALS:
    void switchToResult();

private:
    void onSwitchTextMode();
    void onSwitchBatchMode();
    void onTextChanged();
    void onAddFile();
    void onProcess();
    void ShowMode();
    void AddFileRow(const QString& path);
    /// Submits the contents, or says why that failed.
    void Submit(const QString& token, const QList<QString>& contents, const char* usageEvent);

    bool m_textMode = true;
    QPushButton* m_textModeButton = nullptr;
    QPushButton* m_batchModeButton = nullptr;
    QLabel* m_counter = nullptr;
    U7TextEdit* m_text = nullptr;
    QLabel* m_batchLabel = nullptr;
    QPushButton* m_addFile = nullptr;
    U7ScrollArea* m_fileArea = nullptr;
    QVBoxLayout* m_fileRows = nullptr;
    VoiceListWidget* m_voices = nullptr;
    Ui_AIVoiceAdvanceSettingPropety m_styleForm;
    std::unique_ptr<AIVoiceAdvanceSetting> m_style;
    /// Absolute paths, in the order added; a file added twice is there twice.
    QList<QString> m_files;
    QPointer<GenerationResultWidget> m_results;
    /// Holds the process button while a submission is out; let go of on the GUI thread only.
    std::shared_ptr<void> m_submitting;
};

/// The dubbing page of the resource panel, one for the categories that show it: the form "智能配音" and the user's
/// results "生成结果". GUI thread.
class PageMusicAiVoiceWidget : public PageAIWidgetBase, public ResourcePageInterface {
    Q_OBJECT

public:
    explicit PageMusicAiVoiceWidget(QWidget* parent = nullptr);
    ~PageMusicAiVoiceWidget() override;

    Q_INVOKABLE void onSwitchToResult();

protected:
    void retranslateSubPageTitles() override;

private:
    PageMusicAiVoiceSubWidget* m_form;
    AiVoiceResultWidget* m_results;
};
