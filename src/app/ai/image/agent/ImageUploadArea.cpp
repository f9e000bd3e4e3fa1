/*
 * Gathers local picture paths from a drop or a file dialog and holds them as thumbnails. The empty
 * face filters files into its path list and signals; the outer box then hands that list to the
 * filled face, clears it and swaps the two. From then on the filled face holds the pictures, and
 * its changes come back through onMoreImages, which returns to the empty face when the count
 * reaches 0. The inner signals carry no data, so their receivers read the state from the face that
 * sent them.
 */
#include "ai/image/agent/ImageUploadArea.h"

#include "ai/image/widgets/UploadImageWidget.h"
#include "kit/FlowLayout.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/controls/ImagePreviewItem.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

namespace {

// The box keeps this height whichever face it shows, so a swap does not move what lies below it on
// the page.
constexpr int kAreaHeight = 280;
constexpr int kEmptyFaceHeight = 200;
constexpr QSize kThumbSize{90, 120};
constexpr QSize kSingleThumbSize{180, 240};
constexpr int kDefaultMaximum = 5;
constexpr char kPickFilter[] = "*.png *.jpg *.jpeg";

// Entries must be lower case, because Collect lowers a file's suffix before it looks it up here.
const QStringList& DropSuffixes()
{
    static const QStringList suffixes{"jpg", "jpeg", "png", "gif"};
    return suffixes;
}

void SayTooMany(QWidget* parent, const QString& text)
{
    Prompts::Information(parent, QObject::tr("图片超出上限"), text);
}

QLabel* MakeText(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ImageUploadAreaNoImage::ImageUploadAreaNoImage(QWidget* parent) : DropableWidget(parent)
{
    setObjectName("uploadAreaEmpty");
    // Qt paints a style sheet's background on a QWidget subclass only with this attribute; without
    // it the panel colour and dashed border could be missing.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kEmptyFaceHeight);
    setAcceptDrops(true);
    SetAcceptedSuffixes(DropSuffixes());
    Theme::SetStyle(this, R"(
        #uploadAreaEmpty { background: @panel; border: 2px dashed @outline; border-radius: 8px; }
        #uploadAreaEmpty:hover { border-color: @raised; }
        #uploadInvite { color: @uploadInvite; font-size: 14px; background: transparent; border: none; }
        #uploadHint { color: @idleText; font-size: 12px; background: transparent; border: none; })");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        QPixmap(":/icon/resources/icon/upload.png").scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    Theme::SetStyle(icon, "background: transparent; border: none;");
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(MakeText(tr("点击或拖拽图片到此处"), "uploadInvite", this));
    column->addWidget(MakeText(tr("支持JPG、JPEG、PNG,单张最大 10MB"), "uploadHint", this));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    auto* choose = new QPushButton(tr("选择文件"), this);
    choose->setObjectName("pushButton_select_file");
    choose->setCursor(Qt::PointingHandCursor);
    row->addWidget(choose);
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    connect(choose, &QPushButton::clicked, this, &ImageUploadAreaNoImage::onSelectFile);
}

void ImageUploadAreaNoImage::Collect(const QStringList& files)
{
    // The limit counts the pictures taken so far, not the files looked at: 30 files of which 12
    // are suitable give 12 paths, 30 suitable ones give 20. Unsuitable files are left out without
    // a message.
    for (const QString& file : files) {
        if (m_paths.size() >= kDropLimit)
            break;
        // The suffix is what follows the last dot, so "a.b.PNG" counts as png. A file of exactly
        // 10485760 bytes still passes; one byte more does not.
        const QFileInfo info(file);
        if (DropSuffixes().contains(info.suffix().toLower()) && info.size() <= kMaxFileBytes)
            m_paths.append(file);
    }
}

void ImageUploadAreaNoImage::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Web addresses dragged from a browser have no local path and are passed over.
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    // Kept so that a refused drop can be undone as a whole. With a maximum of 5, seven suitable
    // pictures are all collected first, then the old list is put back.
    const QStringList before = m_paths;
    Collect(files);
    // A drop that brings more than the box holds is refused whole, as a pick of too many is.
    if (m_dropMaximum > 0 && m_paths.size() > m_dropMaximum) {
        m_paths = before;
        SayTooMany(this, tr("上传图片总数量不能超过%1张").arg(m_dropMaximum));
    }
    // Sent after a refusal too; onInitImages ignores it while the path list is empty, so the empty
    // face stays.
    Q_EMIT imagesChanged();
    event->acceptProposedAction();
}

void ImageUploadAreaNoImage::onSelectFile()
{
    // A cancelled dialog gives an empty list, which passes the check below and ends in
    // onInitImages without effect.
    const QStringList chosen = U7FileTimeUtil::selectImages(this, kPickFilter);
    if (chosen.size() > kPickLimit) {
        SayTooMany(this, tr("上传图片总数量不能超过%1张").arg(kPickLimit));
        return;
    }
    Collect(chosen);
    Q_EMIT imagesChanged();
}

// The mode decides which children exist: mode 1 has only m_single, mode 0 only the flow layout and
// its adding tile. The pointers of the other mode stay null, so each method that uses them must
// branch on the mode or test the pointer first.
ImageUploadAreaWithImage::ImageUploadAreaWithImage(int mode, QWidget* parent)
    : DropableWidget(parent), m_mode(mode), m_maximum(mode == 1 ? 1 : kDefaultMaximum)
{
    setObjectName("uploadAreaFilled");
    setAttribute(Qt::WA_StyledBackground);
    SetAcceptedSuffixes({"jpg", "jpeg", "png"});
    Theme::SetStyle(this,
                    "#uploadAreaFilled { background: @control; border: 1px solid @outline; border-radius: 8px; }");

    if (m_mode == 1) {
        auto* row = new QHBoxLayout(this);
        m_single = new ImagePreviewItem2(this);
        m_single->setFixedSize(kSingleThumbSize);
        m_single->Resize(kSingleThumbSize.width(), kSingleThumbSize.height());
        row->addStretch();
        row->addWidget(m_single);
        row->addStretch();
        connect(m_single, &ImagePreviewItem2::imageChanged, this, [this](const QString& path) {
            // An empty path means the picture was deleted. A replacement leaves the count at 1, so
            // it is not signalled.
            if (path.isEmpty()) {
                m_single->SetImageFile({});
                Q_EMIT imagesChanged();
            }
        });
        return;
    }
    m_flow = new FlowLayout(this);
    m_flow->setContentsMargins(10, 10, 10, 10);
    m_addTile = new UploadImageWidget(this);
    m_addTile->setObjectName("widget_add_image");
    m_flow->addWidget(m_addTile);
    connect(m_addTile, &UploadImageWidget::clicked, this, &ImageUploadAreaWithImage::onUploadImage);
}

void ImageUploadAreaWithImage::setImages(const QList<QString>& paths)
{
    if (m_mode == 1) {
        if (!paths.isEmpty())
            m_single->SetImageFile(paths.first());
        return;
    }
    for (const QString& path : paths) {
        auto* item = new ImagePreviewItem2(this);
        item->setFixedSize(kThumbSize);
        item->Resize(kThumbSize.width(), kThumbSize.height());
        item->SetImageFile(path);
        // Inserting at the number of thumbnails keeps the adding tile last: with two thumbnails at
        // 0 and 1 and the tile at 2, the new one takes 2 and the tile moves to 3.
        m_flow->insertWidget(static_cast<int>(m_items.size()), item);
        m_items.append(item);
        connect(item, &ImagePreviewItem2::imageChanged, this, [this, item](const QString& chosen) {
            // A new path replaced the picture inside the thumbnail; only a delete changes the count.
            if (chosen.isEmpty())
                Remove(item);
        });
    }
    // With a maximum of 5 the fifth thumbnail hides the tile; Remove and clearImage show it again.
    if (m_items.size() == m_maximum)
        m_addTile->hide();
}

// Runs inside the item's own signal, so the item may only be deleted later and is hidden until
// then. It leaves m_items before imagesChanged is sent, because the box reads the new count at
// once.
void ImageUploadAreaWithImage::Remove(ImagePreviewItem2* item)
{
    m_items.removeOne(item);
    m_flow->removeWidget(item);
    item->hide();
    item->deleteLater();
    ShowAddTile();
    Q_EMIT imagesChanged();
}

void ImageUploadAreaWithImage::ShowAddTile()
{
    if (m_addTile)
        m_addTile->show();
}

void ImageUploadAreaWithImage::clearImage()
{
    if (m_mode == 1) {
        m_single->SetImageFile({});
        Q_EMIT imagesChanged();
        return;
    }
    // The thumbnails go without a signal of their own; one imagesChanged follows when the list is
    // empty, so the box swaps faces once.
    for (ImagePreviewItem2* item : std::as_const(m_items)) {
        m_flow->removeWidget(item);
        item->hide();
        item->setParent(nullptr);
        item->deleteLater();
    }
    m_items.clear();
    ShowAddTile();
    Q_EMIT imagesChanged();
}

QList<QString> ImageUploadAreaWithImage::getImages() const
{
    if (m_mode == 1)
        return m_single->ImageFile().isEmpty() ? QList<QString>() : QList<QString>{m_single->ImageFile()};
    QList<QString> paths;
    for (const ImagePreviewItem2* item : m_items)
        paths.append(item->ImageFile());
    return paths;
}

int ImageUploadAreaWithImage::getImageCount() const
{
    if (m_mode == 1)
        return m_single->ImageFile().isEmpty() ? 0 : 1;
    return static_cast<int>(m_items.size());
}

void ImageUploadAreaWithImage::setMaxImageCount(int count)
{
    if (m_mode == 1)
        return;
    m_maximum = count;
    // Lowering the maximum removes no pictures; it only hides the tile when the new maximum is
    // already reached.
    m_addTile->setVisible(m_items.size() < m_maximum);
}

void ImageUploadAreaWithImage::onUploadImage()
{
    const QStringList chosen = U7FileTimeUtil::selectImages(this, kPickFilter);
    if (chosen.isEmpty())
        return;
    const int existing = getImageCount();
    // A pick that does not fit is refused whole: with 3 of 5 shown, three more make 6 and none is
    // added, while two more make 5 and are.
    if (existing + chosen.size() > m_maximum) {
        SayTooMany(this, tr("上传图片总数量不能超过%1张。已有图片%2张，新上传图片%3张")
                             .arg(m_maximum)
                             .arg(existing)
                             .arg(chosen.size()));
        return;
    }
    setImages(chosen);
    Q_EMIT imagesChanged();
}

ImageUploadArea::ImageUploadArea(int mode, QWidget* parent)
    : QWidget(parent), m_empty(new ImageUploadAreaNoImage(this)), m_filled(new ImageUploadAreaWithImage(mode, this))
{
    setFixedHeight(kAreaHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_empty);
    column->addWidget(m_filled);
    m_filled->hide();
    // The one-picture box keeps the drop maximum at 0, so a drop of several is accepted and
    // setImages shows the first.
    if (mode == 0)
        m_empty->setDropMaximum(m_filled->maxImageCount());
    connect(m_empty, &ImageUploadAreaNoImage::imagesChanged, this, &ImageUploadArea::onInitImages);
    connect(m_filled, &ImageUploadAreaWithImage::imagesChanged, this, &ImageUploadArea::onMoreImages);
}

QList<QString> ImageUploadArea::getImages() const
{
    // isVisibleTo asks whether the face would show if the box did. Plain isVisible would be false
    // while the box's tab is in the background, and the pictures would seem to be gone.
    return m_filled->isVisibleTo(this) ? m_filled->getImages() : QList<QString>();
}

int ImageUploadArea::getImageCount() const
{
    return m_filled->isVisibleTo(this) ? m_filled->getImageCount() : 0;
}

void ImageUploadArea::setImages(const QList<QString>& paths)
{
    m_empty->hide();
    m_filled->setImages(paths);
    m_empty->clearImages();
    m_filled->show();
}

void ImageUploadArea::clear()
{
    // The filled face's signal does the rest: onMoreImages finds 0 pictures, shows the empty face
    // and reports the count.
    m_filled->clearImage();
}

void ImageUploadArea::setMaxImageCount(int count)
{
    m_filled->setMaxImageCount(count);
    // The one-picture face ignores the call and keeps 1, so a count of 3 does not reach the drop
    // check there.
    if (m_filled->maxImageCount() == count)
        m_empty->setDropMaximum(count);
}

void ImageUploadArea::onInitImages()
{
    if (m_empty->paths().isEmpty())
        return;
    m_empty->hide();
    m_filled->setImages(m_empty->paths());
    // Must follow the hand-over above. Paths left here would be added again with the next drop
    // after the box is emptied.
    m_empty->clearImages();
    m_filled->show();
    // Sent only once the filled face is shown, since getImages returns nothing before that.
    Q_EMIT imageCountChanged(m_filled->getImageCount());
}

void ImageUploadArea::onMoreImages()
{
    const int count = m_filled->getImageCount();
    if (count == 0) {
        m_filled->hide();
        m_empty->show();
    }
    Q_EMIT imageCountChanged(count);
}
