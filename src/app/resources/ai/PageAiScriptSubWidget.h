#pragma once

#include "shell/controls/PropertyContentWidgetBase.h"

#include <QList>

class CopyTextWidget;
class CopyTextWidget2;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class QVBoxLayout;
class TextEventStream;

/// The "标题脚本" page of the AI category: a prompt becomes either a video script, streamed by the text service with
/// its reasoning first, or a list of titles with an introduction each, from the cloud. The results are read-only
/// blocks with a copy button. GUI thread.
class PageAiScriptSubWidget : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    explicit PageAiScriptSubWidget(QWidget* parent = nullptr);

    QWidget* SetupContentUI() override;
    void retranslateUi() override;

private Q_SLOTS:
    void onProcess();
    void onTitleGenerationFinished(int code, const QString& message, const QList<QString>& titles,
                                   const QList<QString>& introductions);

private:
    void GenerateScript(const QString& prompt);
    void SetMode(bool script);
    void ShowFailure(const QString& text);
    /// Ends the request's blocks with a failure: after the answer so far, or in place of the waiting answer, below the
    /// reasoning that came.
    void EndWithFailure(const QString& text);

    CopyTextWidget2* addContentWidget(QList<QWidget*>& list, QVBoxLayout* layout, const QString& text);
    CopyTextWidget* addContentWidget(QList<QWidget*>& list, QVBoxLayout* layout, const QString& title,
                                     const QString& text);
    void clearAllWidgets(QList<QWidget*>& list, QVBoxLayout* layout);

    QStackedWidget* m_results = nullptr;
    QVBoxLayout* m_scriptLayout = nullptr;
    QVBoxLayout* m_titleLayout = nullptr;
    QList<QWidget*> m_scriptWidgets;
    QList<QWidget*> m_titleWidgets;
    QTextEdit* m_textEdit = nullptr;
    QPushButton* m_scriptButton = nullptr;
    QPushButton* m_titleButton = nullptr;
    QLabel* m_reasoningLabel = nullptr;
    QToolButton* m_expand = nullptr;
    CopyTextWidget2* m_reasoning = nullptr;
    CopyTextWidget2* m_answer = nullptr;
    TextEventStream* m_stream;
    bool m_firstAnswer = false;
    /// Some of the request's reasoning has come.
    bool m_reasoned = false;
};
