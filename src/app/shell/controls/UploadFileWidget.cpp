/*
 * Switches between two stacked panels, an invitation and the chosen video, and reports each
 * change. A video comes from a click on the invitation, a drop, or a caller, all through
 * setVideoFile; the tile can also report a change by itself. Both ways end in onChangeVideo, which
 * sets the name, picks the panel and emits videoChanged.
 */
#include "shell/controls/UploadFileWidget.h"

#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "shell/controls/DropableWidget.h"
#include "shell/controls/ImagePreviewItem.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStackedLayout>

namespace {

QString DraggedVideo(const QDropEvent& event)
{
    // Of several dragged files only the first match counts. value(0) turns an empty list into an
    // empty path, which the callers take as no video.
    return DraggedFiles(*event.mimeData(), {"mp4", "avi", "mov", "wmv", "flv", "mkv"}).value(0);
}

} // namespace

UploadFileWidget::UploadFileWidget(QWidget* parent)
    : QWidget(parent),
      m_areas(new QStackedLayout(this)),
      m_invitation(MakeLabel({}, this, "@softText")),
      m_tile(new ImagePreviewItem2(this)),
      m_fileName(MakeLabel({}, this, "@softText"))
{
    setFixedHeight(80);
    setAcceptDrops(true);

    auto* empty = new ClickableWidget(this);
    Theme::SetStyle(empty, "ClickableWidget { background: @field; border: 1px dashed @disabled; border-radius: 6px; }");
    QLabel* icon = MakeLabel({}, this);
    icon->setPixmap(QPixmap(Theme::Icon("UploadVideo.png")));
    auto* invitation = new QHBoxLayout(empty);
    invitation->setAlignment(Qt::AlignCenter);
    invitation->addWidget(icon);
    invitation->addWidget(m_invitation);
    // Added first, so this panel has index 0 and the chosen video's has 1; onChangeVideo relies on
    // that order.
    m_areas->addWidget(empty);

    auto* chosen = new QWidget(this);
    chosen->setObjectName("widget_single");
    // The selector by object name keeps the background to this panel and off the tile and label
    // inside it.
    Theme::SetStyle(chosen, "#widget_single { background: @field; border-radius: 6px; }");
    m_tile->setFixedSize(120, 80);
    m_tile->SetBorderRadius(6);
    // A long file name then does not widen the whole widget: the label takes just the room that
    // the tile leaves.
    m_fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(chosen);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_tile);
    row->addWidget(m_fileName, 1);
    m_areas->addWidget(chosen);

    connect(empty, &ClickableWidget::clicked, this, &UploadFileWidget::onUploadSingleVideo);
    connect(m_tile, &PreviewTile::imageChanged, this, &UploadFileWidget::onChangeVideo);
    retranslateUi();
}

void UploadFileWidget::setVideoFile(const QString& path)
{
    m_tile->SetVideoFile(path);
    // Called here directly, so the name, the panel and the signal follow whatever the tile itself
    // reports.
    onChangeVideo(path);
}

void UploadFileWidget::onChangeVideo(const QString& path)
{
    m_fileName->setText(QFileInfo(path).fileName());
    m_areas->setCurrentIndex(path.isEmpty() ? 0 : 1);
    Q_EMIT videoChanged(path);
}

QString UploadFileWidget::getUploadedFile() const
{
    return m_tile->isVisible() ? m_tile->VideoFile() : QString();
}

void UploadFileWidget::onUploadSingleVideo()
{
    const QString path =
        Prompts::OpenFile(this, tr("选择视频文件"), {}, tr("视频文件 (*.mp4 *.avi *.mov *.wmv *.flv *.mkv)"));
    // A cancelled dialog gives an empty path, which setVideoFile would take as an order to clear
    // the present video.
    if (!path.isEmpty())
        setVideoFile(path);
}

void UploadFileWidget::retranslateUi()
{
    m_invitation->setText(tr("拖拽/上传视频"));
}

void UploadFileWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here brings no dropEvent.
    if (!DraggedVideo(*event).isEmpty())
        event->acceptProposedAction();
}

void UploadFileWidget::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    // isFile turns away an empty path, which would clear the present video, and also a folder with
    // a name such as clip.mp4.
    if (const QString path = DraggedVideo(*event); QFileInfo(path).isFile())
        setVideoFile(path);
}
