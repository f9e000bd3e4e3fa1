#pragma once

#include "resources/ResourcePageInterface.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QPointer>

class AiDrawingResultWidget;
class DarkComboBox;
class GenerationResultWidget;
class QLabel;
class QPushButton;
class U7TextEdit;

/// The controls of the basic picture form, made by `setupUi` on a widget of the owner's.
class Ui_aiDrawnWidget {
public:
    U7TextEdit* textEdit = nullptr;
    QLabel* labelStyle = nullptr;
    QPushButton* RealisticStyleButton = nullptr;
    QPushButton* AnimeStyleButton = nullptr;
    QPushButton* HandPaintButton = nullptr;
    QLabel* labelQuality = nullptr;
    DarkComboBox* comboBox_ImageQuality = nullptr;
    QLabel* labelSize = nullptr;
    DarkComboBox* comboBox_ImageSize = nullptr;
    QLabel* label_model = nullptr;
    DarkComboBox* comboBox_modelName = nullptr;
    QLabel* labelCount = nullptr;
    DarkComboBox* comboBox_count = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

/// The basic picture form: a description, a style, a size and a count, submitted at once through the result list, which
/// hears the submission through the application's signal. GUI thread.
class AiDrawnWidget : public PropertyContentWidgetBase {
    Q_OBJECT
public:
    explicit AiDrawnWidget(QWidget* parent = nullptr);

    void ResetUI() override;
    void retranslateUi() override;
    QWidget* SetupContentUI() override;
    /// The list that hears the form's submissions and sends them.
    void SubmitThrough(GenerationResultWidget* results);

Q_SIGNALS:
    void switchToResult();

private:
    void onRealisticStyleButtonClicked() { ChooseStyle(0); }
    void onAnimeStyleButtonClicked() { ChooseStyle(1); }
    void onHandDrawnStyleButtonClicked() { ChooseStyle(2); }
    void onGenerateImageByTextButton();
    void ChooseStyle(int style);

    Ui_aiDrawnWidget ui;
    QString m_prompt;
    int m_style = 0;
    QPointer<GenerationResultWidget> m_results;
};

/// The basic picture page: the form and the list of results. Made by its type name. GUI thread.
class PageT2IWidget : public PageAIWidgetBase, public ResourcePageInterface {
    Q_OBJECT
public:
    explicit PageT2IWidget(QWidget* parent = nullptr);
    ~PageT2IWidget() override;

    void retranslateUi() override { PageAIWidgetBase::retranslateUi(); }
    void retranslateSubPageTitles() override;
    void clearPage() override {}

    AiDrawnWidget* form() const { return m_form; }
    AiDrawingResultWidget* results() const { return m_results; }

private:
    void onSwitchToResult();

    AiDrawnWidget* m_form;
    AiDrawingResultWidget* m_results;
};
