/*
 * Runs picture tiles whose buttons appear under the pointer. The base class owns the picture and
 * the buttons and calls the virtual `Change` and `Delete`, with which each kind of tile decides
 * what a press does; `imageChanged` reports the outcome. `ImagePreviewItem2` handles a video
 * instead of a picture as soon as `m_videoFile` holds a value, even an empty one.
 */
#include "shell/controls/ImagePreviewItem.h"

#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "media/U7videoUtility.h"
#include "media/VideoFileLimit.h"
#include "shell/controls/U7FixedPushButton.h"

namespace {

constexpr QSize kTileSize{130, 130};

} // namespace

PreviewTile::PreviewTile(QWidget* parent)
    : QWidget(parent),
      m_picture(new ImageWidget(this)),
      m_change(MakeIconButton(Theme::Icon("ChangeImage.png"), {32, 32}, m_picture)),
      m_delete(MakeIconButton(Theme::Icon("Dustbin.png"), {16, 16}, m_picture))
{
    resize(kTileSize);
    m_change->setObjectName("pushButton_change");
    m_delete->setObjectName("pushButton_del");
    // `Change` and `Delete` are pure virtual here, but they are called only on a click, when the
    // derived tile exists.
    connect(m_change, &QPushButton::clicked, this, &PreviewTile::Change);
    connect(m_delete, &QPushButton::clicked, this, &PreviewTile::Delete);
    SetHovered(false);
}

bool PreviewTile::SetImageFile(const QString& path)
{
    m_imageFile = path;
    m_picture->SetImage(path);
    return true;
}

void PreviewTile::SetImageBorderRadius(int topLeft, int topRight, int bottomLeft, int bottomRight)
{
    m_picture->SetImageBorderRadius(topLeft, topRight, bottomLeft, bottomRight);
}

void PreviewTile::ChoosePicture(const QString& title, const QString& filter)
{
    const QString path = Prompts::OpenFile(this, title, {}, filter);
    // A cancelled dialog gives an empty path, which must not pass for the empty file that means
    // "delete".
    if (path.isEmpty())
        return;
    SetImageFile(path);
    Q_EMIT imageChanged(path);
}

void PreviewTile::resizeEvent(QResizeEvent* /*event*/)
{
    m_picture->setGeometry(rect());
    // In a tile of 130 the centre is 64 and that of a 32 wide button is 15, so the button goes to
    // 49.
    m_change->move(rect().center() - m_change->rect().center());
    m_delete->move(width() - 26, 10);
}

void PreviewTile::SetHovered(bool hovered)
{
    SetSelected(hovered);
    m_change->setVisible(hovered);
    m_delete->setVisible(hovered);
    // Where tiles overlap, the one under the pointer comes to the front with its buttons.
    if (hovered)
        raise();
}

ImagePreviewItem::ImagePreviewItem(QWidget* parent) : PreviewTile(parent)
{
    setFixedSize(kTileSize);
}

void ImagePreviewItem::Change()
{
    ChoosePicture(tr("Select picture"), tr("Image File(*.png *.jpg *.jpeg *.bmp)"));
}

void ImagePreviewItem::Delete()
{
    Q_EMIT imageChanged({});
}

ImagePreviewItem2::ImagePreviewItem2(QWidget* parent) : PreviewTile(parent)
{
    connect(&Picture(), &ImageWidget::clicked, this, [this] {
        if (selectable)
            Q_EMIT imageSelected(m_videoFile.value_or(ImageFile()));
    });
}

bool ImagePreviewItem2::SetVideoFile(const QString& path)
{
    m_videoFile = path;
    QImage frame;
    std::int64_t durationMs = 0;
    // An empty path skips the decoding and sets the null frame, which clears the tile.
    if (path.isEmpty() || U7videoUtility::GetFrameData(path, durationMs, frame))
        Picture().SetImage(frame);
    return true;
}

void ImagePreviewItem2::Change()
{
    // Cancelled and rejected choices return to this method too, so the closing signal follows in
    // each case.
    Q_EMIT duringSelectImage(true);
    if (m_videoFile)
        ChooseVideo();
    else
        ChoosePicture(tr("选择图像"), tr("图像文件(*.png *.jpg *.jpeg *.bmp)"));
    Q_EMIT duringSelectImage(false);
}

void ImagePreviewItem2::ChooseVideo()
{
    const QString path = Prompts::OpenFile(this, tr("选择视频"), {}, tr("视频文件(*.mp4 *.avi *.mkv *.wmv *.mov)"));
    // The limits are checked before anything is stored, so a rejected video leaves the tile as it
    // was.
    if (path.isEmpty() || !U7FileUtility::CheckVideoFileLimit(this, path, maxVideoSizeMB, maxVideoSeconds))
        return;
    SetVideoFile(path);
    Q_EMIT imageChanged(path);
}

void ImagePreviewItem2::Delete()
{
    // `m_videoFile` becomes empty but keeps holding a value, so the next "change" asks for a video
    // again.
    if (m_videoFile)
        SetVideoFile({});
    else
        SetImageFile({});
    Q_EMIT imageChanged({});
}
