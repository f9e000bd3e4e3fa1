#pragma once

#include "kit/FramelessWindows.h"
#include "resources/ai/SceneDocDataUtil.h"

#include <QPointer>

#include <array>

class ClipDocumentWidget;
class ClipPromptWidget;
class DarkComboBox;
class LoadingWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QTextEdit;
struct ArticleImageInfo;

/// The prompt guide of the product-video page: the product's core facts (filled from a product picture when one is
/// given), then three concepts to choose from, then the chosen concept as prompt text to confirm. Made by the page on
/// the GUI thread; deletes itself on close. `documentConfirmed` comes once, just before it closes.
class PromptGuideDialog : public FramelessDialog {
    Q_OBJECT

public:
    static constexpr int kStepCount = 3;

    explicit PromptGuideDialog(QWidget* parent = nullptr);

    /// Set by the opener before the dialog is shown.
    QString imagePath;
    int videoLength = 10;

    ClipDocumentWidget* documentList() const { return m_documents; }
    ClipPromptWidget* promptPage() const { return m_prompt; }

Q_SIGNALS:
    void documentConfirmed(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void onImageInfoFinished(int code, const QString& msg, const ArticleImageInfo& info);
    void onDocumentSelected(const OneDocPage& doc);
    void onDocumentConfirmed(const QString& text);

private:
    void SetupStepBar(QVBoxLayout* layout);
    QWidget* SetupInfoPage();
    void updateStepStyle(int index, bool active);
    void ShowStep(int index);
    void onNext();

    QWidget* m_container = nullptr;
    std::array<QPushButton*, kStepCount> m_stepButtons{};
    std::array<QLabel*, kStepCount> m_stepNumbers{};
    std::array<QLabel*, kStepCount> m_stepTexts{};
    std::array<bool, kStepCount> m_reachable{true, false, false};
    QStackedWidget* m_stack = nullptr;
    QWidget* m_infoPage = nullptr;
    ClipDocumentWidget* m_documents = nullptr;
    ClipPromptWidget* m_prompt = nullptr;
    QPointer<LoadingWidget> m_waiting;
    QLineEdit* m_productName = nullptr;
    QLineEdit* m_productCategory = nullptr;
    QTextEdit* m_sellingPoints = nullptr;
    QLineEdit* m_targetAudience = nullptr;
    DarkComboBox* m_salesRegion = nullptr;
    DarkComboBox* m_videoLanguage = nullptr;
    DarkComboBox* m_videoType = nullptr;
    bool m_recognised = false; ///< Whether the picture has been sent, so that a second show sends it no more.
};
