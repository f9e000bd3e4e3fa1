#pragma once

#include "kit/CloudWaits.h"
#include "resources/ResourcePageInterface.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QPointer>
#include <QVariant>

#include <array>
#include <vector>

class AII2VResultWidget;
class ClickableWidget;
class GenerationResultWidget;
class ImagePreviewItem2;
class LoadingWidget;
class PageI2VExampleWidget;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class U7TextEdit;

/// The form of the product video: up to 14 product pictures, a description that the text service or the prompt guide
/// may rewrite as a storyboard, the ratio and the length. Generating uploads the pictures one after another, then
/// submits one video; the result list follows it from there. GUI thread.
class PageAdvancedI2VSubWidget : public PropertyContentWidgetBase {
    Q_OBJECT
public:
    static constexpr int kMaxPictures = 14;

    explicit PageAdvancedI2VSubWidget(QWidget* parent = nullptr);
    ~PageAdvancedI2VSubWidget() override;

    /// The lengths offered, in seconds: the deployment's list, or 8 alone when it has none.
    static std::vector<int> VideoLengths();
    /// The list that hears the form's submissions and sends them.
    void SubmitThrough(GenerationResultWidget* results);

Q_SIGNALS:
    /// Just before a generation is submitted.
    void switchToResult();

protected:
    QWidget* SetupContentUI() override;
    void retranslateUi() override;

private:
    /// A choice of the option pages: a card with an optional icon, a title and a line below it.
    struct OptionCard {
        ClickableWidget* card = nullptr;
        QLabel* icon = nullptr;
        QLabel* title = nullptr;
        QLabel* description = nullptr;
    };

    void SetupRatioUI();
    void SetupLengthUI();
    void SetupCountUI();
    void SetupPromptUI();
    OptionCard MakeCard(QVBoxLayout* column, const QString& name, const QString& icon, bool boldTitle);

    void onUploadImage();
    void onProcess();
    void onRatioOptionClicked(int index);
    void onLengthOptionClicked(int index);
    void onCountButtonClicked(int count);
    void onPromptOptionClicked(int index);
    void onPromptOptimizeFinished(int code, const QString& text, const QVariant& result);
    void onDocumentUsed(const QString& text);

    void addFileList(const QList<QString>& paths);
    void removeTile(ImagePreviewItem2* tile);
    void DoGenerate(const QString& prompt);
    /// What a generation sends, as the form stood when it was pressed.
    struct Request {
        QString token;
        QString prompt;
        QString ratio;
        QString length;
    };
    /// Shows the results and submits the video, with the frame mode and the ids of the uploaded pictures.
    void Submit(const Request& request, const QString& frameMode, const QList<int>& referenceIds);
    void updateButtonStyle(QPushButton* selected);
    void updateRatioOptionStyle(int index, bool selected);
    void updateLengthOptionStyle(int index, bool selected);
    void updatePromptOptionStyle(int index, bool selected);
    int SelectedLength() const;

    QWidget* contentWidget = nullptr;
    QWidget* page_single = nullptr;
    QScrollArea* pictureRow = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    ClickableWidget* upload_image = nullptr;
    U7TextEdit* textEdit_single = nullptr;
    QPushButton* pushButton_ratio = nullptr;
    QPushButton* pushButton_length = nullptr;
    QPushButton* pushButton_count = nullptr;
    QPushButton* pushButton_prompt = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    std::array<QWidget*, 4> optionPages{};

    QButtonGroup* countGroup = nullptr;
    QPushButton* countButton = nullptr;
    std::array<OptionCard, 2> ratioCards;
    int selectedRatio = 0;
    std::vector<OptionCard> lengthCards; ///< The title is the length, the line below the quality.
    std::vector<int> lengths;
    int selectedLength = 0;
    std::array<OptionCard, 2> promptCards;
    int selectedPrompt = 0;
    QPointer<LoadingWidget> optimizing;
    std::vector<ImagePreviewItem2*> tiles; ///< In the order of upload.
    QPointer<GenerationResultWidget> m_results;
    /// Where the pictures go up, one after another, off the GUI thread.
    CloudWaits m_uploads{this};
};

/// The product video: its form, the examples to start from, and the videos made. Only the e-commerce edition has it.
class PageAdvancedI2VWidget : public PageAIWidgetBase, public ResourcePageInterface {
    Q_OBJECT
public:
    explicit PageAdvancedI2VWidget(QWidget* parent = nullptr);
    ~PageAdvancedI2VWidget() override;

    void clearPage() override {}
    void retranslateUi() override { PageAIWidgetBase::retranslateUi(); }

protected:
    void retranslateSubPageTitles() override;

private:
    void onSwitchToResult();

    PageAdvancedI2VSubWidget* m_form;
    PageI2VExampleWidget* m_examples;
    AII2VResultWidget* m_results;
};
