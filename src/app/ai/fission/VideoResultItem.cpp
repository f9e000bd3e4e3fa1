/*
 * Shows one result as a row: the input images and time text on the left, the prompt above the
 * video on the right. The item forwards its setters to these parts and refits the prompt's height
 * whenever the text or the row's size changes, or the row is shown.
 */
#include "ai/fission/VideoResultItem.h"

#include "kit/Theme.h"
#include "services/U7FileUtilityDialogs.h"

#include <QHBoxLayout>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QSize kVideoMin{240, 320};
constexpr QSize kVideoMax{600, 450};

} // namespace

FissionResultVideo::FissionResultVideo(QWidget* parent) : ImageResultImage(parent)
{
    setObjectName("fissionResultVideo");
    // Lets a layout ask for a height that follows from the width, within the size limits the item
    // sets.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Theme::SetStyle(this, "#fissionResultVideo { border-radius: 6px; }");
}

void FissionResultVideo::Download()
{
    // Without an address there is nothing to download, so the call does nothing.
    if (!videoUrl().isEmpty())
        U7FileUtility::DownloadVideoFile(this, videoUrl());
}

VideoResultItem::VideoResultItem(QWidget* parent)
    : QWidget(parent),
      m_inputs(new ResultInputColumn(this)),
      m_prompt(new QTextEdit(this)),
      m_video(new FissionResultVideo(this))
{
    QHBoxLayout* row = MakeResultRow(this, "videoResultItem");

    row->addWidget(m_inputs, 0, Qt::AlignTop);

    QWidget* right = MakePromptColumn(this, m_prompt);
    m_video->setParent(right);
    m_video->setMinimumSize(kVideoMin);
    m_video->setMaximumSize(kVideoMax);
    // The cast is unchecked: MakePromptColumn() must go on returning a widget with a vertical box
    // layout. The stretch gives the video the spare height.
    static_cast<QVBoxLayout*>(right->layout())->addWidget(m_video, 1);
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
    // Fitted once control is back in the event loop; with the item as context, the call is dropped
    // if the item is deleted first.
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
    // A new width wraps the prompt differently and so changes the height it needs.
    FitPrompt();
}

void VideoResultItem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FitPrompt();
}

void VideoResultItem::FitPrompt()
{
    FitPromptHeight(m_prompt);
}
