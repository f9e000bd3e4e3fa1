#pragma once

#include "resources/ResourcePageInterface.h"
#include "resources/ai/PageAIMusicGen.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QPointer>

class AiTextToAudioResultWidget;
class GenerationResultWidget;

/// The form of the music page: a song with lyrics or instrumental music, submitted as one job of two pieces. The
/// result list hears the submission's answer. GUI thread.
class PageT2MSubWidget : public PropertyContentWidgetBase {
    Q_OBJECT
public:
    explicit PageT2MSubWidget(QWidget* parent = nullptr);

    QWidget* SetupContentUI() override;
    void retranslateUi() override;
    /// Checks the form and submits it.
    void Process();
    /// The list that hears the form's submissions and sends them.
    void SubmitThrough(GenerationResultWidget* results);

Q_SIGNALS:
    void switchToResult();

private:
    void onSegmentBtnClicked(int index);

    Ui_PageAIMusicGenClass ui;
    PageAIMusicGenLyrics* m_songForm;
    PageAIMusicGenBGM* m_instrumentalForm;
    bool m_songMode = true;
    bool m_lyricsEnabled = true;
    QPointer<GenerationResultWidget> m_results;
};

/// The music page: the form, and the list of the user's music. One exists, which the categories that show it share.
class PageT2MWidget : public PageAIWidgetBase, public ResourcePageInterface {
    Q_OBJECT
public:
    explicit PageT2MWidget(QWidget* parent = nullptr);
    ~PageT2MWidget() override;

    /// The form keeps what was typed, wherever the page is shown.
    void clearPage() override {}
    void retranslateUi() override { PageAIWidgetBase::retranslateUi(); }
    void onSwitchToResult();

protected:
    void retranslateSubPageTitles() override;

private:
    PageT2MSubWidget* m_form;
    AiTextToAudioResultWidget* m_results;
};
