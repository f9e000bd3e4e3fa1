#pragma once

#include "shell/controls/PropertyContentWidgetBase.h"

class ImageWidget;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class VideoTransSubInitPage;

/// The head of the second step of the translation wizards: the title with the proofreading button, the card of the
/// chosen video with its file name and language pair, and the prompt laid over the card. The controls are children of
/// the step that makes it, laid out in `column`, to which the step adds its own rows. GUI thread.
struct TranslationVideoHead {
    explicit TranslationVideoHead(QWidget* step);

    /// Shows a frame of the video and its file name.
    void SetVideoFile(const QString& path);
    /// The label reads source + "->" + target.
    void SetTranslateLang(const QString& source, const QString& target);
    /// Puts the text into the prompt, which grows to as many lines as the text needs at its width.
    void SetPrompt(const QString& text);

    QLabel* title;
    QPushButton* calibrate;
    ImageWidget* thumbnail;
    QLabel* name;
    QLabel* languages;
    /// Not in the column: it lies over the card, and is raised once the step has made its other controls.
    QLabel* prompt;
    QVBoxLayout* column;
};

/// What the video and the subtitle translation wizards share: a stack of the first step (the video and the two
/// languages) and the wizard's second step, the process row that goes from one to the other, and the confirmation
/// before going back. A subclass constructor calls `SetupUI(SetupContentUI(), ...)` and `ShowFirstStep`. GUI thread.
class TranslationWizardBase : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    explicit TranslationWizardBase(QWidget* parent = nullptr);

    void retranslateUi() override;

protected:
    /// The stack of the first step and `second`, which it adopts.
    QStackedWidget* MakeSteps(QWidget* second);
    bool OnFirstStep() const;
    void ShowFirstStep();
    /// Shows the second step, whose process button starts the work, with the way back.
    void ShowSecondStep();
    /// The video of the first step; empty, with the user told, when none is chosen.
    QString ChosenVideo();
    /// Takes the codes of the two chosen languages.
    void TakeLanguages();
    /// The display names of the codes taken.
    QString SourceName() const;
    QString TargetName() const;
    /// On the second step only: whether the user confirms going back, after which the first step shows.
    bool ConfirmBack();

    QStackedWidget* m_stack = nullptr;
    VideoTransSubInitPage* m_init = nullptr;
    QString m_sourceLang;
    QString m_targetLang;
};
