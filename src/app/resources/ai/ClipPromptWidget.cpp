/*
 * Keeps the shown storyboard text, the right to confirm it and the answers of the text service in
 * step. Every concept, handed in or newly written, goes through SetDocument(), which shows it and,
 * for a language other than Chinese, starts a translation that replaces the text later.
 * Regenerating runs a background task whose parsed answer is fed back into SetDocument(). Each of
 * the two waits has its own counter, so a late answer is known by its old number and dropped.
 */
#include "resources/ai/ClipPromptWidget.h"

#include "foundation/BackgroundTaskManager.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/LoadingWidget.h"
#include "shell/controls/U7TextEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr char kChinese[] = "zh";
// The @ names are not Qt style sheet syntax, so these strings have to go through Theme::SetStyle()
// and not straight to setStyleSheet().
constexpr auto kGreyButtonStyle = "QPushButton { background: @line; color: @text; font-size: 14px; "
                                  "border: 1px solid @cardEdge; border-radius: 6px; }"
                                  "QPushButton:hover { background: @raised; border-color: @groove; }"
                                  "QPushButton:pressed { background: @control; }";
constexpr auto kAccentButtonStyle = "QPushButton { background: @accent; color: @text; font-size: 14px; border: none; "
                                    "border-radius: 6px; }"
                                    "QPushButton:hover { background: @accentHover; }"
                                    "QPushButton:pressed { background: @accent; }"
                                    "QPushButton:disabled { background: @disabled; color: @choice; }";

QPushButton* Button(const QString& text, const char* name, const char* style)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFixedSize(100, 32);
    Theme::SetStyle(button, style);
    return button;
}

/// The concept with its texts translated, or nothing when either call fails or answers with the wrong count.
std::optional<OneDocPage> Translated(const OneDocPage& doc, const QString& language)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    // Six texts go out in a fixed order and the answers are read back by position, so this list
    // and the assignments below must change together.
    const QStringList fields = app->Translate(
        {doc.style, doc.scene, doc.subject, doc.lens, doc.lighting, doc.voiceover_style}, kChinese, language);
    if (fields.size() != 6)
        return std::nullopt;
    // The actions vary in number, so they go first and the two single texts last: with three
    // actions five texts are sent, answers 0 to 2 are the actions, 3 is the voiceover and 4 the
    // music. The size check keeps these positions in range.
    const QStringList rest =
        app->Translate(doc.actions + QStringList{doc.voiceover, doc.background_music}, kChinese, language);
    if (rest.size() != doc.actions.size() + 2)
        return std::nullopt;
    OneDocPage translated = doc;
    translated.style = fields[0];
    translated.scene = fields[1];
    translated.subject = fields[2];
    translated.lens = fields[3];
    translated.lighting = fields[4];
    translated.voiceover_style = fields[5];
    translated.actions = rest.mid(0, doc.actions.size());
    translated.voiceover = rest[rest.size() - 2];
    translated.background_music = rest.last();
    return translated;
}

} // namespace

ClipPromptWidget::ClipPromptWidget(QWidget* parent) : QWidget(parent)
{
    SetupUI();
}

void ClipPromptWidget::SetupUI()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget;
    outer->addWidget(container);
    auto* layout = new QVBoxLayout(container);
    layout->setSpacing(12);
    layout->setContentsMargins(8, 8, 8, 8);

    auto* title = new QLabel(tr("提示词"));
    title->setFixedHeight(32);
    Theme::SetStyle(title, "QLabel { color: @text; font-size: 16px; font-weight: bold; background: transparent; "
                           "border: none; }");
    layout->addWidget(title);

    m_textEdit = new U7TextEdit;
    m_textEdit->setObjectName("promptText");
    m_textEdit->setReadOnly(true);
    m_textEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_textEdit->setMinimumSize(0, 60);
    Theme::SetStyle(m_textEdit, "QTextEdit { background: @well; border: 1px solid @line; border-radius: 6px; "
                                "color: @text; font-size: 14px; padding: 16px; }");
    layout->addWidget(m_textEdit, 1);

    layout->addSpacing(6);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(12);
    auto* copy = Button(tr("复制"), "copyButton", kGreyButtonStyle);
    auto* regenerate = Button(tr("重新生成"), "regenerateButton", kAccentButtonStyle);
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_textEdit->toPlainText()); });
    connect(regenerate, &QPushButton::clicked, this, &ClipPromptWidget::onRegenerate);
    tools->addWidget(copy);
    tools->addWidget(regenerate);
    tools->addStretch();
    layout->addLayout(tools);

    auto* confirmRow = new QHBoxLayout;
    confirmRow->setSpacing(12);
    confirmRow->addStretch();
    m_confirm = Button(tr("确认使用"), "confirmButton", kAccentButtonStyle);
    connect(m_confirm, &QPushButton::clicked, this, &ClipPromptWidget::onDocConfirmed);
    confirmRow->addWidget(m_confirm);
    layout->addLayout(confirmRow);
}

void ClipPromptWidget::SetDocument(const OneDocPage& doc)
{
    m_document = doc;
    // Taking a new number here makes a translation still under way for the previous concept out of
    // date.
    const int shown = ++m_shown;
    m_promptText = SceneDocDataUtil::DocumentToStr(doc);
    m_textEdit->setPlainText(m_promptText);
    const bool translates = articleInfo.videoLanguage != kChinese;
    // The text to confirm is the translated one; only a failed translation leaves the one as written.
    m_confirm->setEnabled(!translates);
    if (!translates)
        return;
    // The worker gets copies of the concept and the language, as articleInfo may be rewritten
    // while the translation runs.
    m_waits.Run([doc, language = articleInfo.videoLanguage] { return Translated(doc, language); },
                [this, shown](const std::optional<OneDocPage>& translated) {
                    // If concept 1 is still being translated when concept 2 is shown, its answer
                    // carries 1 while m_shown is 2. It must return before the button is enabled,
                    // because concept 2 still waits for its own translation.
                    if (shown != m_shown)
                        return;
                    m_confirm->setEnabled(true);
                    if (!translated)
                        return;
                    m_promptText = SceneDocDataUtil::DocumentToStr(*translated);
                    m_textEdit->setPlainText(m_promptText);
                });
}

void ClipPromptWidget::onRegenerate()
{
    // A second press during a wait keeps the overlay already there and only adds a newer request.
    if (!m_overlay) {
        m_overlay = new LoadingWidget(tr("重现生成中..."), m_textEdit);
        m_overlay->setGeometry(0, 0, m_textEdit->width(), m_textEdit->height());
        m_overlay->raise();
        m_overlay->show();
    }
    auto* task = new ScriptGenerationTask({});
    task->prompt = SceneDocDataUtil::ComposePrompt(articleInfo);
    task->silenceLimitMs = silenceLimitMs;
    // Connected before the task starts, so that a quick failure is heard too.
    connect(task, &BackgroundTask::taskFinished, this,
            [this, request = ++m_request](int code, const QString& message, const QVariant&) {
                onScriptGenerateFinished(request, code, message);
            });
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void ClipPromptWidget::onScriptGenerateFinished(int request, int code, const QString& message)
{
    // This comes before the overlay is removed: after two quick presses the first answer is
    // dropped here, and the overlay stays until the second one arrives.
    if (request != m_request)
        return;
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    OneDocPage document;
    // A failed or unreadable answer leaves the previous text and the state of the confirm button
    // as they were; the overlay is already gone, so the user can try again.
    if (code != 0 || !SceneDocDataUtil::ParseDocumentStr(message, document))
        return;
    SetDocument(document);
}

void ClipPromptWidget::onDocConfirmed()
{
    // A direct call of the slot is held back like a click. isEnabled() also reads false while a
    // parent widget is disabled.
    if (!m_confirm->isEnabled())
        return;
    Q_EMIT docConfirmed(m_promptText);
}
