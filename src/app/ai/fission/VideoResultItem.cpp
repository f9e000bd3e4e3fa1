#include "ai/fission/VideoResultItem.h"

#include "foundation/U7FileUtility.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kMaxPromptWidth = 600;
constexpr QSize kVideoMin{240, 320};
constexpr QSize kVideoMax{600, 450};

} // namespace

FissionResultVideo::FissionResultVideo(QWidget* parent) : ImageResultImage(parent)
{
    setObjectName("fissionResultVideo");
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Theme::SetStyle(this, "#fissionResultVideo { border-radius: 6px; }");
}

void FissionResultVideo::Download()
{
    if (!videoUrl().isEmpty())
        U7FileUtility::DownloadVideoFile(this, videoUrl());
}

VideoResultItem::VideoResultItem(QWidget* parent)
    : QWidget(parent),
      m_inputs(new ResultInputColumn(this)),
      m_prompt(new QTextEdit(this)),
      m_video(new FissionResultVideo(this))
{
    setObjectName("videoResultItem");
    setAttribute(Qt::WA_StyledBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(400);
    Theme::SetStyle(this, R"(
        #videoResultItem { background: @well; }
        #timeLabel { color: @softText; font-size: 12px; }
        #promptText { background: transparent; border: none; color: @text; font-size: 12px; padding: 0; })");

    auto* row = new QHBoxLayout(this);
    row->setSpacing(20);
    row->setContentsMargins(20, 20, 20, 20);

    row->addWidget(m_inputs, 0, Qt::AlignTop);

    auto* right = new QWidget(this);
    right->setMinimumWidth(201);
    right->setMaximumWidth(611);
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setSpacing(20);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    m_prompt->setParent(right);
    m_prompt->setObjectName("promptText");
    m_prompt->setReadOnly(true);
    m_prompt->setMaximumWidth(kMaxPromptWidth);
    m_prompt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_prompt->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_video->setParent(right);
    m_video->setMinimumSize(kVideoMin);
    m_video->setMaximumSize(kVideoMax);
    rightColumn->addWidget(m_prompt);
    rightColumn->addWidget(m_video, 1);
    row->addWidget(right, 1);
    row->addStretch();
}

void VideoResultItem::setInputImages(const QList<QString>& paths)
{
    m_inputs->setInputImages(paths);
}

void VideoResultItem::setPrompt(const QString& text)
{
    m_prompt->setPlainText(text);
    QTimer::singleShot(0, this, &VideoResultItem::FitPrompt);
}

QString VideoResultItem::prompt() const
{
    return m_prompt->toPlainText();
}

void VideoResultItem::setTimeText(const QString& text)
{
    m_inputs->setTimeText(text);
}

QString VideoResultItem::timeText() const
{
    return m_inputs->timeText();
}

void VideoResultItem::setFailed(bool failed, const QString& text)
{
    m_video->setFailed(failed, text);
}

void VideoResultItem::setResultVideo(const QString& coverPath, const QString& videoUrl)
{
    m_video->SetImageFile(coverPath, videoUrl);
}

void VideoResultItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitPrompt();
}

void VideoResultItem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FitPrompt();
}

void VideoResultItem::FitPrompt()
{
    const int frame = m_prompt->frameWidth() * 2;
    int width = m_prompt->width() - frame;
    if (width < 1)
        width = m_prompt->maximumWidth() - frame;
    if (width < 1 && parentWidget())
        width = parentWidget()->width() - 40;
    if (width < 1)
        width = 580;
    m_prompt->document()->setTextWidth(width);
    const int height = static_cast<int>(m_prompt->document()->size().height()) + frame;
    m_prompt->setMinimumHeight(std::max(height, 30));
    m_prompt->setMaximumHeight(height <= 200 ? std::max(height, 30) : 300);
}
