/*
 * Provides a form and a list of results as two sub-pages, while a subclass supplies the texts and
 * choices in a Description and the job in MakeTask. The upload widget's videoChanged signal
 * governs the start button. Start checks the output folder, obtains the task, connects it to the
 * results, registers it and then turns to the list.
 */
#include "resources/VideoToolPage.h"

#include "foundation/BackgroundTaskManager.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/LineEdit.h"
#include "kit/Prompts.h"
#include "resources/ai/LocalResultWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/U7ScrollArea.h"
#include "shell/controls/UploadFileWidget.h"

#include <QDir>
#include <QGridLayout>
#include <QStandardPaths>

// MakeForm lays out the input widgets, so m_form must stay declared after them: members are
// initialised in the order of their declaration.
VideoToolPage::VideoToolPage(Description description, QWidget* parent)
    : PageAIWidgetBase(parent),
      m_description(std::move(description)),
      m_video(new UploadFileWidget(this)),
      m_choiceLabel(MakeLabel({}, this, "@softText")),
      m_choice(new DarkComboBox(this)),
      m_folderLabel(MakeLabel({}, this, "@softText")),
      m_folder(new LineEdit(this)),
      m_browse(new PushButton(this)),
      m_start(new PrimaryPushButton(this)),
      m_form(MakeForm()),
      m_results(new LocalResultWidget(this))
{
    for (const char* choice : m_description.choices)
        m_choice->addItem(tr(choice));
    m_choice->setCurrentIndex(m_description.defaultChoice);
    m_folder->setReadOnly(true);
    m_folder->setText(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    m_start->setEnabled(false);
    // An empty path disables the button again, so a click cannot start a job without a video.
    connect(m_video, &UploadFileWidget::videoChanged, m_start,
            [this](const QString& file) { m_start->setEnabled(!file.isEmpty()); });
    connect(m_browse, &QPushButton::clicked, this, &VideoToolPage::ChooseFolder);
    connect(m_start, &QPushButton::clicked, this, &VideoToolPage::Start);

    AddSubPage({}, m_form);
    AddSubPage({}, m_results);
    // Both sub-pages must exist by now, as titles are set for 0 and 1. The class is named because
    // a virtual call from a constructor would not reach a subclass's override anyway.
    VideoToolPage::retranslateSubPageTitles();
}

QWidget* VideoToolPage::MakeForm()
{
    auto* fields = new QWidget;
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(12, 4, 12, 12);
    grid->setSpacing(10);
    grid->addWidget(m_video, 0, 0, 1, 3);
    grid->addWidget(m_choiceLabel, 1, 0);
    grid->addWidget(m_choice, 1, 1, 1, 2);
    grid->addWidget(m_folderLabel, 2, 0);
    grid->addWidget(m_folder, 2, 1);
    grid->addWidget(m_browse, 2, 2);
    grid->addWidget(m_start, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // The empty row 4 takes the spare height, which keeps the fields together at the top.
    grid->setRowStretch(4, 1);

    auto* form = new U7ScrollArea(this);
    form->setFrameShape(QFrame::NoFrame);
    form->setWidgetResizable(true);
    form->setWidget(fields);
    // This has to follow setWidget, which turns the automatic background of its widget on.
    fields->setAutoFillBackground(false);
    form->viewport()->setAutoFillBackground(false);
    return form;
}

void VideoToolPage::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr(m_description.title));
    setSubPageTitle(1, tr("生成结果"));
    m_video->retranslateUi();
    m_choiceLabel->setText(tr(m_description.choiceLabel));
    // Texts are replaced in place, so the chosen index survives a change of language. Items and
    // choices must keep the same order.
    for (int i = 0; i < m_choice->count(); ++i)
        m_choice->setItemText(i, tr(m_description.choices[i]));
    m_folderLabel->setText(tr("保存至"));
    m_browse->setText(tr("浏览"));
    m_start->setText(tr("开始"));
}

void VideoToolPage::SetVideoFile(const QString& path)
{
    m_video->setVideoFile(path);
    SwitchToSubPage(m_form);
}

void VideoToolPage::ChooseFolder()
{
    if (const QString folder = Prompts::Folder(this, tr("保存至"), m_folder->text()); !folder.isEmpty())
        m_folder->setText(folder);
}

void VideoToolPage::Start()
{
    const QString folder = m_folder->text();
    // mkpath also succeeds for a folder that already exists, even a read-only one, so writability
    // is checked separately.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
        Prompts::Warning(this, tr(m_description.title), tr("无法写入该文件夹：") + folder);
        return;
    }
    // The choice is passed as its position in the description's choices, so it does not depend on
    // the language.
    BackgroundTask* task = MakeTask(m_video->getUploadedFile(), folder, m_choice->currentIndex());
    // Before it starts, so that no report is missed.
    m_results->onTransferTask(task);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
    SwitchToSubPage(m_results);
}
