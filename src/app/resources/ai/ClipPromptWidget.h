#pragma once

#include "kit/CloudWaits.h"
#include "resources/ai/SceneDocDataUtil.h"
#include "resources/ai/TextService.h"

#include <QPointer>
#include <QWidget>

class LoadingWidget;
class QPushButton;
class U7TextEdit;

/// The prompt guide's prompt step: shows the chosen concept as its storyboard text, translated into the video's
/// language unless that is Chinese, and lets the user copy it, have a new concept written, or confirm it. Lives on the
/// GUI thread as a child of the guide.
class ClipPromptWidget : public QWidget {
    Q_OBJECT

public:
    explicit ClipPromptWidget(QWidget* parent = nullptr);

    /// Written by the guide when the user leaves its first step.
    ArticleInfo articleInfo;
    int silenceLimitMs = textservice::SilenceLimitMs();

    /// Shows the concept's text at once, as written; its translation, asked for on the page's worker, takes its place
    /// when it comes, whole or not at all, unless another concept has been shown meanwhile. Until the translation has
    /// come or failed, nothing can be confirmed.
    void SetDocument(const OneDocPage& doc);
    QString PromptText() const { return m_promptText; }

Q_SIGNALS:
    void docConfirmed(const QString& text);

private Q_SLOTS:
    void onDocConfirmed();
    void onRegenerate();

private:
    void onScriptGenerateFinished(int request, int code, const QString& message);
    void SetupUI();

    U7TextEdit* m_textEdit = nullptr;
    QPushButton* m_confirm = nullptr;
    QPointer<LoadingWidget> m_overlay;
    OneDocPage m_document; ///< As written, untranslated.
    QString m_promptText;
    int m_request = 0; ///< Counts regenerations; only the answer of the last one is used.
    int m_shown = 0;   ///< Counts the concepts shown; only the translation of the last one is used.
    CloudWaits m_waits{this};
};
