/*
 * Turns text or text files, a voice and style words into orders for speech. A press of the process
 * button enters onProcess, which checks the input, obtains a login token and gathers the contents.
 * Submit then turns the page to the results and hands the result list two functions, one that
 * makes the request and one that takes its answer. The form holds the process button from Submit
 * until that answer arrives. The outer page builds the form and the list and joins them with
 * SubmitThrough, without which a press sends no request.
 */
#include "resources/ai/PageMusicAiVoiceWidget.h"

#include "PlatformOpen.h"

#include "api/CallOutcome.h"
#include "foundation/U7FileUtility.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ai/AiVoiceResultWidget.h"
#include "services/UsageStatisticsUtil.h"
#include "shell/Features.h"
#include "shell/PageSubType.h"
#include "shell/U7VideoApp.h"
#include "shell/U7VoiceActing.h"
#include "shell/controls/U7FixedPushButton.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7ScrollArea.h"
#include "shell/controls/U7TextEdit.h"
#include "shell/controls/VoiceListWidget.h"

#include <QBoxLayout>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// The two mode styles differ only in border and background colour, so switching modes leaves the
// size and font of the buttons unchanged.
constexpr char kChosenModeStyle[] = "QPushButton { border: 1px solid @accent; background: @accent; color: @text;"
                                    " border-radius: 4px; font-size: 12px; }";
constexpr char kOtherModeStyle[] = "QPushButton { border: 1px solid @line; background: @panel; color: @text;"
                                   " border-radius: 4px; font-size: 12px; }";

} // namespace

void RegisterDubbingPage()
{
    // A page registered earlier for this type stays in place, so calling this twice is harmless.
    // The factory ignores the parent it is offered and creates the page without one.
    if (!Features::Pages<PageSubType>::Has(PageSubType::AIBubbling_Audio))
        Features::Pages<PageSubType>::Register(PageSubType::AIBubbling_Audio,
                                               [](QWidget*) { return new PageMusicAiVoiceWidget(); });
}

PageMusicAiVoiceSubWidget::PageMusicAiVoiceSubWidget(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    // This has to come first: SetupContentUI creates the widgets that the connections below use
    // and fills m_styleForm, which m_style then works on through a pointer. Since m_style is
    // declared after m_styleForm, it is also destroyed before it.
    SetupUI(SetupContentUI(), tr("开始生成"));
    m_style = std::make_unique<AIVoiceAdvanceSetting>(&m_styleForm);
    connect(m_textModeButton, &QPushButton::clicked, this, &PageMusicAiVoiceSubWidget::onSwitchTextMode);
    connect(m_batchModeButton, &QPushButton::clicked, this, &PageMusicAiVoiceSubWidget::onSwitchBatchMode);
    connect(m_text, &QTextEdit::textChanged, this, &PageMusicAiVoiceSubWidget::onTextChanged);
    connect(m_addFile, &QPushButton::clicked, this, &PageMusicAiVoiceSubWidget::onAddFile);
    if (ProcessButton())
        connect(ProcessButton(), &QPushButton::clicked, this, &PageMusicAiVoiceSubWidget::onProcess);
    U7VoiceActing::GetU7VoiceActing()->GetVoiceList(false);
    U7VoiceActing::GetU7VoiceActing()->GetVoiceList(true);
    // SetupContentUI leaves the buttons and labels without text, and both modes' widgets unhidden.
    // This call supplies the texts, and the next one picks text mode and hides what belongs to
    // batch mode.
    retranslateUi();
    onSwitchTextMode();
}

PageMusicAiVoiceSubWidget::~PageMusicAiVoiceSubWidget() = default;

QWidget* PageMusicAiVoiceSubWidget::SetupContentUI()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto* modes = new QWidget(content);
    modes->setObjectName("widget_switch");
    modes->setFixedSize(160, 22);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins({});
    modeRow->setSpacing(0);
    m_textModeButton = new QPushButton(modes);
    m_textModeButton->setObjectName("mTextModeBtn");
    m_batchModeButton = new QPushButton(modes);
    m_batchModeButton->setObjectName("mBatchModeBtn");
    // Two buttons of 80 pixels with no spacing fill the 160 pixels of the switch exactly; a change
    // to one of these sizes needs the others changed too.
    for (QPushButton* button : {m_textModeButton, m_batchModeButton}) {
        button->setFixedSize(80, 22);
        button->setCursor(Qt::PointingHandCursor);
        modeRow->addWidget(button);
    }
    column->addWidget(modes);

    auto* header = new QHBoxLayout;
    m_counter = new QLabel(content);
    m_counter->setObjectName("editLabel");
    m_counter->setFixedSize(200, 30);
    m_batchLabel = new QLabel(content);
    m_batchLabel->setObjectName("mBatchLabel");
    m_batchLabel->setFixedSize(200, 30);
    for (QLabel* label : {m_counter, m_batchLabel}) {
        Theme::SetStyle(label, "color: @text; font-size: 12px;");
        header->addWidget(label);
    }
    header->addStretch(1);
    m_addFile = new U7FixedPushButton(content);
    m_addFile->setObjectName("mBatchAddBtn");
    m_addFile->setMinimumSize(80, 30);
    m_addFile->setMaximumSize(120, 30);
    m_addFile->setIcon(QIcon(":/icon/resources/icon/PlusMedia.png"));
    m_addFile->setIconSize({14, 14});
    Theme::SetStyle(m_addFile, "QPushButton { color: @softText; background: @field; font-size: 12px;"
                               " border: 1px solid @faintLine; border-radius: 5px; }");
    header->addWidget(m_addFile);
    column->addLayout(header);

    m_text = new U7TextEdit(content);
    m_text->setObjectName("textEdit");
    m_text->setFixedHeight(200);
    // Pasted formatting is dropped, in keeping with the rest of the form, which reads the field as
    // plain text.
    m_text->setAcceptRichText(false);
    column->addWidget(m_text);

    m_fileArea = new U7ScrollArea(content);
    m_fileArea->setObjectName("scrollArea");
    m_fileArea->setFixedHeight(200);
    m_fileArea->setWidgetResizable(true);
    m_fileArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::SetStyle(m_fileArea, "U7ScrollArea { background: @well; border: none; border-radius: 6px; }");
    auto* files = new QWidget(m_fileArea);
    files->setObjectName("layoutWidget");
    files->setAttribute(Qt::WA_TranslucentBackground);
    m_fileRows = new QVBoxLayout(files);
    m_fileRows->setSpacing(6);
    m_fileRows->setContentsMargins(12, 6, 12, 6);
    // The stretch stays the last item of the layout and pushes the file rows to the top.
    // AddFileRow counts on it when it works out where to insert.
    m_fileRows->addStretch(1);
    m_fileArea->setWidget(files);
    column->addWidget(m_fileArea);
    column->addSpacing(10);

    m_voices = new VoiceListWidget(content);
    m_voices->setObjectName("mVoiceListWidget");
    m_voices->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(m_voices);
    column->addSpacing(18);

    auto* style = new QWidget(content);
    style->setObjectName("advanceSettingWidget");
    m_styleForm.setupUi(style);
    column->addWidget(style);
    column->addStretch(1);
    return content;
}

void PageMusicAiVoiceSubWidget::retranslateUi()
{
    m_textModeButton->setText(tr("文本模式"));
    m_batchModeButton->setText(tr("批量模式"));
    m_batchLabel->setText(tr("待配音文件"));
    m_addFile->setText(tr("添加文件"));
    m_text->setPlaceholderText(tr("输入待配音文本，字数不超过%1字").arg(kTextLimit));
    // The counter's wording is translated as well, so it is rebuilt here although the text itself
    // has not changed.
    onTextChanged();
    m_styleForm.retranslateUi();
    m_voices->retranslateUi();
    if (ProcessButton())
        ProcessButton()->setText(tr("开始生成"));
}

void PageMusicAiVoiceSubWidget::ResetUI()
{
    // m_style is set only after SetupUI has returned in the constructor, so this must not be
    // called before then. The typed text, the file list and the mode are left as they are.
    m_style->ResetUI();
}

void PageMusicAiVoiceSubWidget::onSwitchTextMode()
{
    m_textMode = true;
    ShowMode();
}

void PageMusicAiVoiceSubWidget::onSwitchBatchMode()
{
    m_textMode = false;
    ShowMode();
}

// Shows one mode's widgets and hides the other's. Nothing is cleared, so typed text and added
// files are still there when the user switches back; onProcess looks at m_textMode to decide which
// of them to send.
void PageMusicAiVoiceSubWidget::ShowMode()
{
    Theme::SetStyle(m_textModeButton, m_textMode ? kChosenModeStyle : kOtherModeStyle);
    Theme::SetStyle(m_batchModeButton, m_textMode ? kOtherModeStyle : kChosenModeStyle);
    m_counter->setVisible(m_textMode);
    m_text->setVisible(m_textMode);
    m_batchLabel->setVisible(!m_textMode);
    m_addFile->setVisible(!m_textMode);
    m_fileArea->setVisible(!m_textMode);
}

void PageMusicAiVoiceSubWidget::onTextChanged()
{
    QString text = m_text->toPlainText();
    // Cuts the text back to the limit after the edit has happened: pasting 1600 characters leaves
    // the first 1500 and a counter of 1500/1500. The length is in UTF-16 units, so an emoji
    // outside the basic plane counts as two.
    if (text.size() > kTextLimit) {
        text.truncate(kTextLimit);
        // Without the blocker, setPlainText would emit textChanged and enter this method again.
        // Replacing the text also puts the cursor at the start, hence the move to the end, where
        // typing can go on.
        const QSignalBlocker block(m_text);
        m_text->setPlainText(text);
        m_text->moveCursor(QTextCursor::End);
    }
    m_counter->setText(tr("输入文本(%1/%2)").arg(text.size()).arg(kTextLimit));
}

void PageMusicAiVoiceSubWidget::onAddFile()
{
    const QStringList paths = Prompts::OpenFiles(this, tr("Select Voice Text File"), {}, tr("Text File(*.txt)"));
    QStringList tooLong;
    for (const QString& path : paths) {
        qDebug() << "voice text file:" << path;
        // A length of exactly 1500 is still accepted. Files over the limit are gathered and named
        // in one message after the loop, while the others from the same selection are added.
        if (U7FileUtility::getFileContentLength(path) > kTextLimit)
            tooLong << path;
        else
            AddFileRow(path);
    }
    if (!tooLong.isEmpty())
        Prompts::Information(this, tr("发现大文件"),
                             tr("不能上传超过%1字的文件: %2").arg(kTextLimit).arg(tooLong.join(",")));
}

void PageMusicAiVoiceSubWidget::AddFileRow(const QString& path)
{
    // Adds the row on screen and the path in m_files together; the two must stay in step, because
    // onProcess reads m_files and not the rows. The file's text is not kept here but read when the
    // user submits.
    auto* row = new QWidget(m_fileRows->parentWidget());
    row->setObjectName("fileRow");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins({});
    auto* icon = new QLabel(row);
    icon->setPixmap(QPixmap(":/icon/resources/icon/KHCFDC.png").scaled(32, 32, Qt::KeepAspectRatio));
    line->addWidget(icon);
    auto* name = new QLabel(path.section('/', -1), row);
    name->setObjectName("fileNameLabel");
    Theme::SetStyle(name, "color: @text; font-size: 12px;");
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(name, 1);
    line->addSpacing(40);
    auto* remove = new QPushButton(row);
    remove->setObjectName("fileDeleteButton");
    remove->setFlat(true);
    remove->setMaximumSize(32, 32);
    remove->setIcon(QIcon(":/icon/resources/icon/Cancel.png"));
    remove->setIconSize({32, 32});
    remove->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(remove, "QPushButton { border: none; background: transparent; }");
    line->addWidget(remove);
    // The last item is the stretch, so the row goes just before it: with two rows present the
    // count is 3 and the new row gets index 2, below both.
    m_fileRows->insertWidget(m_fileRows->count() - 1, row);
    m_files.append(path);
    connect(remove, &QPushButton::clicked, this, [this, row, path] {
        // Takes out a single entry, so if the file was added twice, the other row keeps its copy
        // in the list.
        m_files.removeOne(path);
        // Hiding closes the gap at once. The deletion is deferred because the clicked button is a
        // child of the row and is still emitting its signal.
        row->hide();
        row->deleteLater();
    });
}

void PageMusicAiVoiceSubWidget::onProcess()
{
    if (!AcceptProcessClick())
        return;
    // The voice and the input are checked before the token is requested, so a user with nothing to
    // submit is not asked to log in. An id of zero or less counts as no choice.
    if (m_voices->GetSelectedVoice() <= 0) {
        Prompts::Information(this, tr("请选择音色"), tr("请选择配音的音色"));
        return;
    }
    if (m_textMode) {
        const QString text = m_text->toPlainText();
        if (text.isEmpty()) {
            Prompts::Information(this, tr("提示"), tr("请输入文本"));
            return;
        }
        const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(this);
        // The whole text travels as a list with one entry, which lets both modes share Submit. An
        // empty token ends the attempt without a message from here.
        if (!token.isEmpty())
            Submit(token, {text}, "AIVoicePropertySub::ProcessButton:@Clicked");
        return;
    }
    if (m_files.isEmpty()) {
        Prompts::Information(this, tr("提示"), tr("请上传文本文件"));
        return;
    }
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(this);
    if (token.isEmpty())
        return;
    QList<QString> contents;
    QStringList unreadable;
    // Each file that can be read becomes one entry, decoded as UTF-8, in the order of m_files.
    for (const QString& path : m_files) {
        QFile file(path);
        if (platform::OpenForReading(file))
            contents << QString::fromUtf8(file.readAll());
        else
            unreadable << QFileInfo(path).fileName();
    }
    // Sending nothing would leave the results waiting for a generation that was never asked for.
    if (contents.isEmpty()) {
        Prompts::Warning(this, tr("智能配音"), tr("无法读取文件: %1").arg(unreadable.join(",")));
        return;
    }
    Submit(token, contents, "AIBatchVoicePropertySub::ProcessButton:@Clicked");
}

void PageMusicAiVoiceSubWidget::Submit(const QString& token, const QList<QString>& contents, const char* usageEvent)
{
    // Held until the service has answered: a press meanwhile would submit the text twice.
    m_submitting = HoldProcess();
    Q_EMIT switchToResult();
    if (!m_results)
        return;
    UsageStatisticsUtil::GetInstance().submitUseData(usageEvent);
    // The problem for the user, empty when the speech was ordered, and the call's code.
    using Ordered = std::pair<QString, int>;
    // The voice and the prompt are read from the widgets now and captured by value, so the request
    // function touches no widget whenever it runs. The hold on the button is not captured there
    // either, since it must be released on the GUI thread.
    m_results->Submit(
        [token, contents, voice = m_voices->GetSelectedVoice(), prompt = m_styleForm.prompt->text()] {
            int code = 0;
            QString problem =
                U7VoiceActing::GetU7VoiceActing()->RequestMediaFromText(token, contents, voice, prompt, &code);
            return Ordered(std::move(problem), code);
        },
        [self = QPointer(this)](const Ordered& ordered) {
            // The form may have been destroyed before the answer came; its hold went with it, so
            // nothing is left to do.
            if (!self)
                return;
            // Released before the outcome is examined, so that the button comes back after a
            // success, a refusal and an expired login alike.
            self->m_submitting.reset();
            // An expired login is told and offered again by the application itself.
            const auto& [problem, code] = ordered;
            if (problem.isEmpty() || cloud::IsLoginExpired(code))
                return;
            Prompts::Warning(self, tr("智能配音"), tr("配音提交失败：%1").arg(problem));
        });
}

void PageMusicAiVoiceSubWidget::SubmitThrough(GenerationResultWidget* results)
{
    m_results = results;
}

PageMusicAiVoiceWidget::PageMusicAiVoiceWidget(QWidget* parent)
    : PageAIWidgetBase(parent), m_form(new PageMusicAiVoiceSubWidget), m_results(new AiVoiceResultWidget)
{
    AddSubPage(tr("智能配音"), m_form);
    AddSubPage(tr("生成结果"), m_results);
    m_form->SubmitThrough(m_results);
    connect(m_form, &PageMusicAiVoiceSubWidget::switchToResult, this, &PageMusicAiVoiceWidget::onSwitchToResult);
}

PageMusicAiVoiceWidget::~PageMusicAiVoiceWidget()
{
    // The body runs before the base class destructors, at a point where the list can still be
    // called.
    m_results->ClearResult();
}

void PageMusicAiVoiceWidget::onSwitchToResult()
{
    SwitchToSubPage(m_results);
}

void PageMusicAiVoiceWidget::retranslateSubPageTitles()
{
    // The indexes follow the order of the AddSubPage calls in the constructor: 0 is the form, 1
    // the results.
    setSubPageTitle(0, tr("智能配音"));
    setSubPageTitle(1, tr("生成结果"));
}
