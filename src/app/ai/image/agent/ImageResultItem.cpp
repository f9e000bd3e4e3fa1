/*
 * Shows each generation as a row whose calls go down to an area of tiles, and the area decides
 * which tile takes a picture or a failure. A tile with an empty local path counts as unfinished,
 * and that test steers both the filling and the preview. Clicks travel upwards as signals: a tile
 * opens the preview, and the preview or the row's button asks for the generation to be repeated.
 * The number of pictures has to be set before results arrive, since an area without tiles drops
 * them. The history separator works apart from this, on the column that holds the rows.
 */
#include "ai/image/agent/ImageResultItem.h"

#include "PlatformOpen.h"

#include "ai/image/widgets/ImageStackWidget.h"
#include "ai/image/widgets/OverlayWidget.h"
#include "ai/image/widgets/PicturePreviewWindow.h"
#include "ai/image/widgets/ThumbnailLoader.h"
#include "kit/Theme.h"
#include "services/U7FileUtilityDialogs.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/ImageWidget.h"

#include <QEvent>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kAgainWidth = 88;
constexpr int kAgainHeight = 32;

// One round of the mark takes 10 steps of 100 ms, a second in all: steps 0 to 5 show the first
// picture for 600 ms, steps 6 to 9 the second for 400 ms.
constexpr int kBlinkMs = 100;
constexpr int kBlinkSteps = 10;
constexpr int kBlinkSecondPicture = 6;
constexpr QSize kDownloadSize{26, 26};
/// The status text starts this far below the tile's middle, under the blinking picture, one line high at least.
constexpr int kStatusBelowMiddle = 27;
constexpr int kStatusLineHeight = 20;
/// Keeps a long status text off the tile's rounded edges.
constexpr int kStatusMargin = 8;
// Also the size assumed for an area that has none yet, and the upper bound for decoding a finished
// picture. The three tile sizes share the shape 4:3.
constexpr QSize kOneTileMax{600, 450};
constexpr QSize kTileMax{300, 225};
constexpr QSize kTileMin{200, 150};
constexpr QSize kInputSize{100, 60};
constexpr int kMaxPromptWidth = 600;
constexpr int kTileRadius = 6;

// The returned reference stays valid while the cache grows, because a std::map doesn't move its
// entries. The cache has no lock and holds pixmaps, so call this on the GUI thread only.
const QPixmap& Icon(const char* path)
{
    // Tiles blink ten times a second: each picture is read once.
    static std::map<QString, QPixmap> cache;
    auto [entry, added] = cache.try_emplace(path);
    // A picture that can't be read stays in the cache as a null pixmap and isn't tried again.
    if (added)
        entry->second = QPixmap::fromImage(QImageReader(platform::OpenForReading(path).get()).read());
    return entry->second;
}

/// The dark plate under a picture that is being made.
class GeneratingPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::kField);
        painter.drawRoundedRect(rect(), kTileRadius, kTileRadius);
    }
};

QPalette StatusPalette(bool failed)
{
    // An alpha of 153 out of 255 is 60 percent, for the red as for the white.
    QPalette palette;
    palette.setColor(QPalette::WindowText, failed ? QColor(255, 0, 0, 153) : QColor(255, 255, 255, 153));
    return palette;
}

QFont StatusFont(bool failed)
{
    QFont font;
    font.setPixelSize(12);
    if (failed)
        font.setWeight(QFont::ExtraBold);
    return font;
}

QString Now()
{
    // The text is fixed when it is made; a label keeps it until another one is set.
    return QObject::tr("今天 %1").arg(QTime::currentTime().toString("hh:mm"));
}

} // namespace

// The picture and the generating panel are siblings that each fill the tile, one over the other.
// The download button is a child of the picture, so it appears and disappears with it. A tile
// starts out as waiting, which is why the timer runs from the constructor on.
ImageResultImage::ImageResultImage(QWidget* parent)
    : QWidget(parent),
      m_picture(new ImageWidget(this)),
      m_download(new ClickableLabel(m_picture)),
      m_generating(new GeneratingPanel(this)),
      m_blink(new QLabel(m_generating)),
      m_status(new QLabel(m_generating)),
      m_blinkTimer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_picture->setObjectName("resultPicture");
    m_picture->SetBorderRadius(6);
    m_picture->hide();
    m_download->setObjectName("m_downloadLabel");
    m_download->setCursor(Qt::PointingHandCursor);
    m_download->setFixedSize(kDownloadSize);
    m_download->setPixmap(Icon(":/icon/resources/icon/pictureAgent/Download0.png"));
    m_download->setScaledContents(true);
    m_download->installEventFilter(this);
    m_generating->setObjectName("generatingPanel");
    // Painted and coloured by hand: a style sheet per tile would cost a page of seventy of them a freeze.
    m_status->setPalette(StatusPalette(false));
    m_status->setFont(StatusFont(false));
    m_blink->setAlignment(Qt::AlignCenter);
    m_blink->setPixmap(Icon(":/icon/resources/icon/pictureAgent/Generating0.png"));
    m_status->setObjectName("statusLabel");
    m_status->setAlignment(Qt::AlignCenter);
    // A reason, such as that of a failed download, may be longer than the tile is wide.
    m_status->setWordWrap(true);
    connect(m_blinkTimer, &QTimer::timeout, this, &ImageResultImage::Blink);
    connect(m_picture, &ImageWidget::clicked, this, &ImageResultImage::imageClicked);
    connect(m_download, &ClickableLabel::clicked, this, [this] { Download(); });
    m_blinkTimer->start(kBlinkMs);
}

bool ImageResultImage::eventFilter(QObject* watched, QEvent* event)
{
    // Swaps the download icon while the mouse is over it. The event is passed on below, so the
    // label still handles it itself.
    if (watched == m_download && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        m_download->setPixmap(Icon(event->type() == QEvent::Enter
                                       ? ":/icon/resources/icon/pictureAgent/Download1.png"
                                       : ":/icon/resources/icon/pictureAgent/Download0.png"));
    }
    return QWidget::eventFilter(watched, event);
}

void ImageResultImage::Download()
{
    U7FileUtility::DownloadFile(this, m_localPath, m_url);
}

void ImageResultImage::Blink()
{
    // A tile out of sight, scrolled away or on a hidden page, changes nothing: a page holds many.
    if (visibleRegion().isEmpty())
        return;
    m_blink->setPixmap(Icon(m_blinkCount >= kBlinkSecondPicture
                                ? ":/icon/resources/icon/pictureAgent/Generating6.png"
                                : ":/icon/resources/icon/pictureAgent/Generating0.png"));
    m_blinkCount = (m_blinkCount + 1) % kBlinkSteps;
}

bool ImageResultImage::isBlinking() const
{
    return m_blinkTimer->isActive();
}

QString ImageResultImage::statusText() const
{
    return m_status->text();
}

void ImageResultImage::SetImageFile(const QString& localPath, const QString& url)
{
    // Stored before the picture is decoded: from here on the area no longer counts this tile as
    // unfinished, and the next result goes to another one.
    m_localPath = localPath;
    m_url = url;
    m_blinkTimer->stop();
    // Read on the loader's threads: a page of pictures would otherwise hold the window.
    ThumbnailLoader::Instance().Load(this, localPath, maximumSize().boundedTo(kOneTileMax),
                                     [this, localPath](const QImage& picture) {
                                         // Loads finish later and perhaps out of order; a result
                                         // for a path the tile no longer shows is dropped.
                                         if (m_localPath == localPath)
                                             m_picture->SetImage(picture);
                                     });
    // Has to come before LayOutChildren(), which chooses between picture and generating panel by
    // whether the picture is shown.
    m_picture->show();
    m_picture->raise();
    LayOutChildren();
}

void ImageResultImage::setFailed(bool failed, const QString& text)
{
    // Failing goes one way: a later call with `failed` false changes the text but brings back
    // neither the blinking nor the pale colour.
    if (failed) {
        m_failed = true;
        m_blinkTimer->stop();
        m_blink->hide();
        m_status->setPalette(StatusPalette(true));
        m_status->setFont(StatusFont(true));
    }
    m_status->setText(text.isEmpty() ? tr("生成识别，未知原因") : text);
    // The new text may wrap to another number of lines, so its place is worked out again.
    LayOutChildren();
}

void ImageResultImage::resizeEvent(QResizeEvent* /*event*/)
{
    LayOutChildren();
}

void ImageResultImage::showEvent(QShowEvent* /*event*/)
{
    // Put off until control is back in the event loop, when the layouts have had a chance to give
    // the tile its size. The tile is the timer's context, so nothing runs if it is deleted first.
    QTimer::singleShot(0, this, &ImageResultImage::LayOutChildren);
}

void ImageResultImage::LayOutChildren()
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    m_picture->resize(w, h);
    // isVisibleTo() asks whether the picture would show if the tile did, so the choice is also
    // right while the tile itself is still hidden.
    if (m_picture->isVisibleTo(this)) {
        m_picture->setGeometry(0, 0, w, h);
        // 34 is the button's 26 px plus a margin of 8: in a tile 300 px wide it spans 266 to 292.
        m_download->setGeometry(w - 34, 8, kDownloadSize.width(), kDownloadSize.height());
        m_picture->raise();
        return;
    }
    m_generating->setGeometry(0, 0, w, h);
    m_generating->raise();
    m_blink->setGeometry(0, 0, w, h);
    // A text of several lines grows towards the tile's bottom, and upwards once it would pass it.
    const int textWidth = std::max(1, w - 2 * kStatusMargin);
    const int textHeight = std::max(kStatusLineHeight, m_status->heightForWidth(textWidth));
    // In a tile 225 px high the text would start at 112 + 27 = 139. One line of 20 px stays there;
    // a text of 100 px moves up to 125 so that it ends at the bottom edge; one of 240 px starts at
    // 0 and is cut off below.
    const int top = std::max(0, std::min(h / 2 + kStatusBelowMiddle, h - textHeight));
    m_status->setGeometry(kStatusMargin, top, textWidth, textHeight);
}

ImageResultImageArea::ImageResultImageArea(QWidget* parent)
    : QWidget(parent), m_overlay(std::make_unique<OverlayWidgetController>()), m_grid(new QGridLayout(this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_grid->setSpacing(8);
    m_grid->setContentsMargins(0, 0, 0, 0);
}

// Defined here and not in the header, where OverlayWidgetController is only declared: the
// unique_ptr needs the complete type to delete it.
ImageResultImageArea::~ImageResultImageArea() = default;

void ImageResultImageArea::PreviewImage(int index)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    QList<QString> paths;
    QList<QString> urls;
    // The preview gets only finished pictures, so the clicked index shrinks by one for each
    // unfinished tile before it. With tiles 0 and 2 finished and 1 waiting, a click on 2 opens
    // position 1 of the list.
    int shown = index;
    for (int position = 0; position < m_tiles.size(); ++position) {
        const ImageResultImage* tile = m_tiles[position];
        if (!tile->localPath().isEmpty() && !tile->url().isEmpty()) {
            paths.append(tile->localPath());
            urls.append(tile->url());
        } else if (position < index) {
            --shown;
        }
    }
    RunPicturePreview(*m_overlay, this, paths, urls, shown, [this] { Q_EMIT regenerate(); });
}

void ImageResultImageArea::setGenerateNum(int count)
{
    // The same number again changes nothing, so pictures already shown survive a repeated call.
    if (count < 1 || count > 4 || (m_tiles.size() == count && m_count == count))
        return;
    // This frees only the grid's layout items; the tiles are widgets of their own and are deleted
    // below.
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    // The tiles are deleted at once, so pointers taken from tiles() before a change of number must
    // not be used after it.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_count = count;
    for (int index = 0; index < count; ++index) {
        auto* tile = new ImageResultImage(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        policy.setHeightForWidth(true);
        tile->setSizePolicy(policy);
        tile->setMaximumSize(count == 1 ? kOneTileMax : kTileMax);
        tile->setMinimumSize(kTileMin);
        // The index can be captured for good, because tiles are never moved or removed singly,
        // only rebuilt together.
        connect(tile, &ImageResultImage::imageClicked, this, [this, index] { PreviewImage(index); });
        m_tiles.append(tile);
    }
    updateLayout();
}

void ImageResultImageArea::resizeEvent(QResizeEvent* /*event*/)
{
    updateLayout();
}

void ImageResultImageArea::updateLayout()
{
    if (m_tiles.isEmpty() || m_count == 0)
        return;
    double w = width();
    double h = height();
    // An area without a size yet is arranged as if it were 600 x 450; the next resize corrects
    // that.
    if (w < 1 || h < 1) {
        w = kOneTileMax.width();
        h = kOneTileMax.height();
    }
    const double ratio = w / h;
    // Tiles stand side by side only as far as the area's width holds them at their smallest; past that they go
    // one under the other, so that a narrow column never cuts them at its right.
    const int spacing = m_grid->horizontalSpacing();
    // The last tile in a row needs no gap after it, hence the spacing added to the width. With
    // tiles of at least 200 px and gaps of 8, a width of 408 gives 416 / 208 = 2, while 407 gives
    // 1.
    const int fit = std::max(1, (static_cast<int>(w) + spacing) / (kTileMin.width() + spacing));
    // The tiles keep their parent and state while the grid is emptied; only their places are
    // assigned anew.
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    const auto stack = [this] {
        for (int index = 0; index < m_tiles.size(); ++index)
            m_grid->addWidget(m_tiles[index], index, 0);
    };
    switch (m_tiles.size()) {
    case 1: m_grid->addWidget(m_tiles[0], 0, 0); break;
    case 2:
        m_grid->addWidget(m_tiles[0], 0, 0);
        // An area of 500 x 300 has the ratio 1.67 and room for two, so the tiles stand side by
        // side; at 500 x 400 the ratio is 1.25 and the second goes below.
        if (ratio > 1.5 && fit >= 2)
            m_grid->addWidget(m_tiles[1], 0, 1);
        else
            m_grid->addWidget(m_tiles[1], 1, 0);
        break;
    case 3:
        if (fit < 2) {
            stack();
            break;
        }
        m_grid->addWidget(m_tiles[0], 0, 0);
        m_grid->addWidget(m_tiles[1], 0, 1);
        // At 700 x 300 the ratio is 2.33 and three tiles fit, so they form one row. Otherwise the
        // third takes a second row and spans both columns.
        if (ratio > 2 && fit >= 3)
            m_grid->addWidget(m_tiles[2], 0, 2);
        else
            m_grid->addWidget(m_tiles[2], 1, 0, 1, 2);
        break;
    // setGenerateNum() admits 1 to 4, so this is the case of four: two rows of two, index 3
    // landing in row 1, column 1.
    default:
        if (fit < 2) {
            stack();
            break;
        }
        for (int index = 0; index < 4; ++index)
            m_grid->addWidget(m_tiles[index], index / 2, index % 2);
    }
    // The minimum height follows from the arrangement just made, so the layout around the area has
    // to ask for it again.
    updateGeometry();
}

QSize ImageResultImageArea::minimumSizeHint() const
{
    // The grid's own minimum width would be 408 px with two tiles side by side. Reported as it is,
    // it would keep the column from shrinking to the width at which the tiles get stacked.
    return {kTileMin.width(), m_grid->minimumSize().height()};
}

void ImageResultImageArea::addResultImage(const QString& localPath, const QString& url)
{
    // Only the path is tested, so a failed tile can still take a picture here. When every tile has
    // one, the picture is dropped.
    for (ImageResultImage* tile : std::as_const(m_tiles)) {
        if (tile->localPath().isEmpty()) {
            tile->SetImageFile(localPath, url);
            return;
        }
    }
}

void ImageResultImageArea::addResultImageAt(int index, const QString& localPath, const QString& url)
{
    // value() returns null for an index out of range, which then goes on to the search below. The
    // tile at the index takes its picture even after it has failed.
    if (ImageResultImage* tile = m_tiles.value(index); tile && tile->localPath().isEmpty()) {
        tile->SetImageFile(localPath, url);
        return;
    }
    // If tile 1 already has a picture, tile 0 has failed and tile 2 is waiting, a second picture
    // for index 1 goes to tile 2.
    for (ImageResultImage* tile : std::as_const(m_tiles)) {
        if (tile->localPath().isEmpty() && !tile->isFailed()) {
            tile->SetImageFile(localPath, url);
            return;
        }
    }
}

void ImageResultImageArea::setFailed(bool failed, const QString& text)
{
    // Finished tiles are left alone, so a generation that fails halfway keeps the pictures it has.
    // With `failed` false this sets a progress text on the others.
    for (ImageResultImage* tile : std::as_const(m_tiles)) {
        if (tile->localPath().isEmpty())
            tile->setFailed(failed, text);
    }
}

void ImageResultImageArea::setTileFailed(int index, bool failed, const QString& text)
{
    // An index out of range yields null and is ignored, as is a tile that has its picture.
    if (ImageResultImage* tile = m_tiles.value(index); tile && tile->localPath().isEmpty())
        tile->setFailed(failed, text);
}

QHBoxLayout* MakeResultRow(QWidget* row, const QString& name, const QString& moreStyle)
{
    row->setObjectName(name);
    // Without this attribute a subclass of QWidget doesn't paint the background its style sheet
    // gives it.
    row->setAttribute(Qt::WA_StyledBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    row->setMinimumHeight(400);
    // The name fills the selector and so has to equal the object name set above. It is put in
    // before `moreStyle` is appended, so a percent sign in the added rules is left as it is.
    Theme::SetStyle(row, QStringLiteral(R"(
        #%1 { background: @well; }
        #timeLabel { color: @softText; font-size: 12px; }
        #promptText { background: transparent; border: none; color: @text; font-size: 12px; padding: 0; })")
                                 .arg(name) +
                             moreStyle);
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(20);
    layout->setContentsMargins(20, 20, 20, 20);
    return layout;
}

QWidget* MakePromptColumn(QWidget* row, QTextEdit* prompt)
{
    auto* column = new QWidget(row);
    column->setMinimumWidth(201);
    column->setMaximumWidth(611);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // ImageResultItem casts this column's layout to QVBoxLayout to add its own parts, so the type
    // must stay.
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(20);
    layout->setContentsMargins(0, 0, 0, 0);
    prompt->setParent(column);
    prompt->setObjectName("promptText");
    prompt->setReadOnly(true);
    prompt->setMaximumWidth(kMaxPromptWidth);
    prompt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Breaks inside a word when it has to: with the horizontal scroll bar off, a long unbroken
    // string would otherwise run out of sight.
    prompt->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->addWidget(prompt);
    return column;
}

void FitPromptHeight(QTextEdit* prompt)
{
    // The frame takes its width on both sides; it is left out of the width the text wraps at and
    // added back to the height.
    const int frame = prompt->frameWidth() * 2;
    int width = prompt->width() - frame;
    // Before it is laid out, at the widest it may be.
    if (width < 1)
        width = prompt->maximumWidth() - frame;
    // The document has to know its width first, for only then does its size give the height of the
    // wrapped text.
    prompt->document()->setTextWidth(width);
    const int height = static_cast<int>(prompt->document()->size().height()) + frame;
    prompt->setMinimumHeight(std::max(height, 30));
    // For a short text both limits are equal, which fixes the height: 24 px becomes 30, and 150
    // stays 150.
    prompt->setMaximumHeight(height <= 200 ? std::max(height, 30) : 300);
}

// The single picture and the stack share the place under the time; both start hidden, and
// setInputImages() shows at most one of them.
ResultInputColumn::ResultInputColumn(QWidget* parent)
    : QWidget(parent),
      m_time(new QLabel(this)),
      m_stack(new ImageStackWidget(this, kInputSize.width(), kInputSize.height())),
      m_input(new ImageWidget(this))
{
    setFixedWidth(120);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignTop);
    m_time->setObjectName("timeLabel");
    m_time->setFixedSize(110, 34);
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_stack->setObjectName("inputStack");
    m_stack->popupDisabled = true;
    m_stack->hide();
    m_input->setObjectName("inputPicture");
    m_input->setFixedSize(kInputSize);
    m_input->hide();
    column->addWidget(m_time);
    column->addWidget(m_stack);
    column->addWidget(m_input);
    column->addStretch();
}

void ResultInputColumn::setInputImages(const QList<QString>& localPaths)
{
    if (localPaths.size() == 1) {
        m_stack->hide();
        // Read at once, on the calling thread, and asked for at 200 x 120, twice the size it is
        // shown at.
        m_input->SetImage(ThumbnailLoader::Read(localPaths.first(), kInputSize * 2));
        m_input->show();
        m_input->raise();
        // A picture shown while its row is laid out is painted once the row has its place.
        QTimer::singleShot(0, m_input, qOverload<>(&QWidget::update));
    } else {
        m_input->hide();
        // Cleared first, so a second call replaces the pictures. An empty list leaves both views
        // hidden.
        m_stack->clearImages();
        m_stack->setVisible(!localPaths.isEmpty());
        m_stack->addImages(localPaths);
    }
    // This overwrites any time set before, so a row rebuilt from an older generation needs
    // setTimeText() after this call.
    setTimeText(Now());
}

void ResultInputColumn::setTimeText(const QString& text)
{
    m_time->setText(text);
}

QString ResultInputColumn::timeText() const
{
    return m_time->text();
}

ImageResultItem::ImageResultItem(QWidget* parent)
    : QWidget(parent),
      m_inputs(new ResultInputColumn(this)),
      m_prompt(new QTextBrowser(this)),
      m_area(new ImageResultImageArea(this))
{
    QHBoxLayout* row = MakeResultRow(this, "imageResultItem", R"(
        #m_reGenerateBtn { background: @field; border: none; border-radius: 4px; color: rgba(255, 255, 255, 0.6);
                           font-size: 12px; text-align: left; padding-left: 4px; padding-right: 8px; }
        #m_reGenerateBtn:hover { background: @line; })");

    row->addWidget(m_inputs);

    QWidget* right = MakePromptColumn(this, m_prompt);
    // MakePromptColumn() returns a plain widget; the cast relies on it giving that widget a
    // QVBoxLayout.
    auto* rightColumn = static_cast<QVBoxLayout*>(right->layout());
    m_area->setParent(right);
    rightColumn->addWidget(m_area);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_again = new QPushButton(right);
    m_again->setObjectName("m_reGenerateBtn");
    m_again->setIcon(QIcon(":/icon/resources/icon/pictureAgent/ReGenerate0.png"));
    m_again->setIconSize({20, 20});
    // Comes after the object name and the icon, because the button's width is measured with the
    // padding that the style sheet ties to that name.
    retranslateUi();
    buttons->addWidget(m_again);
    rightColumn->addLayout(buttons);
    // The column grows up to its maximum width; what a wider row has left goes to the stretch at
    // the end.
    row->addWidget(right, 1);
    row->addStretch();

    connect(m_again, &QPushButton::clicked, this, &ImageResultItem::reGenerate);
    // Asking again from the preview ends in the same signal as the button, so the owner needs only
    // one connection.
    connect(m_area, &ImageResultImageArea::regenerate, this, &ImageResultItem::reGenerate);
}

void ImageResultItem::changeEvent(QEvent* event)
{
    // Sent by Qt when a translator is installed or removed. Only the button's caption is renewed;
    // the time keeps the language it was written in.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void ImageResultItem::retranslateUi()
{
    m_again->setText(tr("再次生成"));
    // As wide as its icon and caption need under the style sheet, never narrower than in Chinese, and not squeezed by
    // a narrow row.
    m_again->ensurePolished();
    m_again->setFixedSize(std::max(kAgainWidth, m_again->sizeHint().width()), kAgainHeight);
}

void ImageResultItem::setPrompt(const QString& text)
{
    m_prompt->setPlainText(text);
    // Waits for the event loop, since a row that was just made may not have its final width yet,
    // and the width decides how many lines the prompt takes.
    QTimer::singleShot(0, this, &ImageResultItem::FitPrompt);
}

QString ImageResultItem::prompt() const
{
    return m_prompt->toPlainText();
}

void ImageResultItem::setInputImages(const QList<QString>& localPaths)
{
    m_inputs->setInputImages(localPaths);
}

void ImageResultItem::setTimeText(const QString& text)
{
    m_inputs->setTimeText(text);
}

QString ImageResultItem::timeText() const
{
    return m_inputs->timeText();
}

void ImageResultItem::setGenerateNum(int count)
{
    m_area->setGenerateNum(count);
}

void ImageResultItem::setFailed(bool failed, const QString& text)
{
    m_area->setFailed(failed, text);
}

void ImageResultItem::setTileFailed(int index, bool failed, const QString& text)
{
    m_area->setTileFailed(index, failed, text);
}

void ImageResultItem::addResultImage(const QString& localPath, const QString& url)
{
    m_area->addResultImage(localPath, url);
}

void ImageResultItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Another width breaks the lines differently, so the height is fitted again. A hidden prompt
    // is skipped.
    if (m_prompt->isVisible())
        FitPrompt();
}

void ImageResultItem::FitPrompt()
{
    FitPromptHeight(m_prompt);
}

namespace {

QFrame* Line(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    Theme::SetStyle(line, "background: @idleText; border: none;");
    return line;
}

QWidget* MakeSeparator(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName("historySeparator");
    row->setFixedHeight(20);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setPixmap(QPixmap(":/icon/resources/icon/pictureAgent/Record.png").scaled(16, 16));
    auto* text = new QLabel(QObject::tr("以下为历史生成记录"), row);
    text->setFixedSize(108, 20);
    Theme::SetStyle(text, "color: @text; font-size: 12px;");
    // The two lines share the free width equally, which keeps the icon and the text between them
    // centred.
    layout->addWidget(Line(row), 1);
    layout->addWidget(icon);
    layout->addWidget(text);
    layout->addWidget(Line(row), 1);
    return row;
}

} // namespace

void HistorySeparator::Shown()
{
    // The separator is made once; later showings leave it where Hidden() put it.
    if (m_separator)
        return;
    // The rows' column must already be the layout of a widget, for that widget becomes the
    // separator's parent.
    m_separator = MakeSeparator(m_column->parentWidget());
    // Under the rows, above the closing stretch: also on an empty list, where it tells what the place below is for.
    const int count = m_column->count();
    // With three rows and the stretch the count is 4 and the separator goes in at 3, just before
    // the stretch. With the stretch alone it goes in at 0.
    const bool stretch = count > 0 && m_column->itemAt(count - 1)->spacerItem();
    m_column->insertWidget(stretch ? count - 1 : count, m_separator);
}

void HistorySeparator::Hidden()
{
    // Before the first showing there is nothing to move: rows started until then are placed above
    // the separator by Shown().
    if (!m_separator)
        return;
    // Takes the separator out of the layout without deleting it. From C, separator, B, A the
    // column becomes separator, C, B, A, and a row D inserted at the top later stands alone above
    // it.
    m_column->removeWidget(m_separator);
    m_column->insertWidget(0, m_separator);
}
