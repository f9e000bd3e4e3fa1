/*
 * Lets the user pick a cover from two sources, a frame of the draft or a picture file, and keeps a
 * choice for each so that switching tabs loses neither. The strip, the arrow keys, the browse
 * button and a drop each change one of the two images, and then ShowChoice brings the preview, the
 * visible pages and the select button in line with the active source. The strip's stills are
 * rendered shortly after the dialog is shown, through a ring buffer that the play thread fills.
 */
#include "editor/dialogs/CoverSelectDialog.h"

#include "editor/EditorServices.h"
#include "editor/dialogs/ImageSequenceWidget.h"
#include "kit/Labels.h"
#include "kit/LineEdit.h"
#include "kit/Prompts.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7PlayThread.h"
#include "shell/controls/DropableWidget.h"
#include "shell/controls/ImageWidget.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

using namespace editor;

namespace {

constexpr int kStripCells = 10;
constexpr QSize kButtonSize{82, 26};
constexpr auto kTabStyle = R"(
QPushButton { background: transparent; color: @softText; border: none; border-radius: 6px; }
QPushButton:checked { background: @hover; }
QPushButton:hover { background: @separator; }
)";

int FrameCount()
{
    return Cutter().GetTimeLength().getFrameNo();
}

} // namespace

// The order in which pages are added matters: ShowChoice addresses them by index, with 0 for the
// file's page and 1 for the frame's in both stacks. changeImage(0) has to come last, since it ends
// in ShowChoice, which uses the select button that MakeButtons creates.
CoverSelectDialog::CoverSelectDialog(QWidget* parent)
    : DialogBase(parent, Theme::kPanel),
      m_title(MakeLabel(tr("封面选择"), this, "@softText")),
      m_views(new QStackedWidget(this)),
      m_preview(new ImageWidget(this)),
      m_sources(new QStackedWidget(this)),
      m_strip(new ImageSequenceWidget(this))
{
    setFixedSize(720, 654);
    setFocusPolicy(Qt::StrongFocus);
    m_views->addWidget(MakeDropPage());
    m_views->addWidget(m_preview);
    m_strip->setObjectName("widget_sequence");
    m_strip->SetFrameCount(FrameCount());
    m_sources->setFixedHeight(46);
    m_sources->addWidget(MakePathRow());
    m_sources->addWidget(m_strip);
    connect(m_strip, &ImageSequenceWidget::timeChanged, this, &CoverSelectDialog::changeImage);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 14, 24, 17);
    column->setSpacing(20);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addWidget(m_views, 1);
    column->addLayout(MakeTabs());
    column->addWidget(m_sources);
    column->addLayout(MakeButtons());
    Cutter().StopIfPlaying();
    changeImage(0);
}

QString CoverSelectDialog::getImageFile() const
{
    return m_useFrame ? QString() : m_path->text();
}

void CoverSelectDialog::setLabel(const QString& title, const QString& location)
{
    m_title->setText(title);
    m_location->setText(location);
}

// The base class is not called, so Esc and Enter do nothing here. changeImage clamps the index,
// and the strip is then given the clamped value: Right on the last frame stays there.
void CoverSelectDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
        return;
    changeImage(m_frameIndex + (event->key() == Qt::Key_Right ? 1 : -1));
    m_strip->updateTime(m_frameIndex);
}

void CoverSelectDialog::showEvent(QShowEvent* event)
{
    DialogBase::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising, and need
    // no new stills. The delay lets the show finish first, because FillStrip blocks the GUI thread
    // while it waits.
    if (!event->spontaneous())
        QTimer::singleShot(50, this, &CoverSelectDialog::FillStrip);
}

QWidget* CoverSelectDialog::MakeDropPage()
{
    auto* page = new QWidget(this);
    auto* area = new DropableWidget(page);
    area->setObjectName("dropArea");
    area->setFixedSize(330, 220);
    area->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(area, "#dropArea { background: @field; border-radius: 14px; }");
    area->SetAcceptedSuffixes({"gif", "png", "jpg", "jpeg"});
    connect(area, &DropableWidget::clicked, this, &CoverSelectDialog::onSelectPicture);
    // Of several dropped files the first is taken; an empty list gives an empty path, which
    // setPictureImage ignores.
    connect(area, &DropableWidget::fileDroped, this,
            [this](const QStringList& files) { setPictureImage(files.value(0)); });

    auto* icon = new QLabel(area);
    icon->setPixmap(QPixmap(Theme::Icon("PictureLocation.png")));
    auto* content = new QVBoxLayout(area);
    content->setAlignment(Qt::AlignCenter);
    content->setSpacing(24);
    content->addWidget(icon, 0, Qt::AlignHCenter);
    content->addWidget(MakeLabel(tr("点击或将图片拖至此区域"), area, "@softText", 14), 0, Qt::AlignHCenter);
    (new QVBoxLayout(page))->addWidget(area, 0, Qt::AlignCenter);
    return page;
}

QWidget* CoverSelectDialog::MakePathRow()
{
    auto* page = new QWidget(this);
    m_location = MakeLabel(tr("封面地址"), page, "@softText");
    m_path = new LineEdit(page);
    m_path->setReadOnly(true);
    QPushButton* browse = MakeIconButton(Theme::Icon("Browse.png"), {26, 26}, page);
    browse->setObjectName("pushButton_browser");
    connect(browse, &QPushButton::clicked, this, &CoverSelectDialog::onSelectPicture);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins({});
    row->addWidget(m_location);
    row->addWidget(m_path, 1);
    row->addWidget(browse);
    return page;
}

QLayout* CoverSelectDialog::MakeTabs()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch();
    for (const bool useFrame : {true, false}) {
        auto* tab = new U7FixedPushButton(useFrame ? tr("视频帧") : tr("本地"), this);
        tab->setObjectName(useFrame ? "button_video" : "button_local");
        tab->setFixedSize(94, 26);
        // The tabs and the bottom buttons take no focus, so a click on them does not draw the
        // arrow keys away from the dialog.
        tab->setFocusPolicy(Qt::NoFocus);
        tab->setCheckable(true);
        tab->setAutoExclusive(true);
        tab->setChecked(useFrame);
        Theme::SetStyle(tab, kTabStyle);
        // `clicked` answers to the user alone, not to setChecked, so the tab checked here has to
        // agree with the initial value of m_useFrame.
        connect(tab, &QPushButton::clicked, this, [this, useFrame] { UseFrame(useFrame); });
        row->addWidget(tab);
    }
    row->addStretch();
    return row;
}

QLayout* CoverSelectDialog::MakeButtons()
{
    auto* cancel = new PushButton(tr("取消"), this);
    cancel->setObjectName("button_cancel");
    m_select = new PrimaryPushButton(tr("选择"), this);
    m_select->setObjectName("button_select");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_select, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    // The list needs one element type, hence the cast of `cancel` to the type of m_select.
    for (QPushButton* button : {static_cast<QPushButton*>(cancel), m_select}) {
        button->setMinimumSize(kButtonSize);
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
    }
    return row;
}

// Divides the draft into up to ten cells and gives each one still. It needs m_frame, set by the
// constructor, for the size of the stills; with an empty draft, no frame or no play thread the
// strip stays as it is.
void CoverSelectDialog::FillStrip()
{
    const int length = FrameCount();
    const int cells = std::min(length, kStripCells);
    if (cells == 0 || m_frame.isNull() || !Cutter().GetPlayThread())
        return;
    const QSize size = m_frame.size();
    // The series puts a whole number of frames between its stills, rounded down, so that it draws up to twice as many
    // as asked, less one: the ring holds them all, and each cell takes the first still of the frames it stands for.
    const auto ring = std::make_shared<ImageRingBuffer>(2 * cells - 1, std::size_t{4} * size.width() * size.height());
    Cutter().RenderImages(cells, ring);
    // The loop below stops as soon as the ring is empty, so the rendering has to be over before it
    // reads.
    Cutter().GetPlayThread()->WaitForRequests();
    std::vector<QImage> frames;
    U7Time time;
    const std::uint8_t* pixels = nullptr;
    for (int cell = 0; cell < cells; ++cell) {
        // Each cell stands for the frames from `first` up to but without `end`, both rounded up.
        // With 25 frames in 10 cells the stills are 2 frames apart: cell 1 covers frames 3 and 4,
        // so still 2 is dropped and still 4 taken; cell 2 covers 5 to 7 and takes still 6.
        const int first = (cell * length + cells - 1) / cells;
        const int end = ((cell + 1) * length + cells - 1) / cells;
        while (ring->PeekOldest(time) && time.getFrameNo() < first)
            ring->Pop(time, pixels);
        // A series that stopped early leaves the cells after its last still empty.
        if (!ring->PeekOldest(time) || time.getFrameNo() >= end || !ring->Pop(time, pixels))
            break;
        // The QImage only wraps the ring's memory, so copy() is needed for a still that outlives
        // the ring.
        frames.push_back(QImage(pixels, size.width(), size.height(), QImage::Format_RGBA8888).copy());
    }
    // A stacked widget lays out just its current page, so the strip is sized by hand in case the
    // file's page is in front.
    m_strip->resize(m_sources->size());
    m_strip->setImages(frames, cells);
}

void CoverSelectDialog::changeImage(int frame)
{
    // With an empty draft the upper bound is -1; taking the maximum last still gives 0, where
    // std::clamp would be undefined for such bounds.
    m_frameIndex = std::max(std::min(frame, FrameCount() - 1), 0);
    m_frame = Cutter().GetThumbnail(U7Time::FromFrame(m_frameIndex));
    ShowChoice();
}

void CoverSelectDialog::onSelectPicture()
{
    setPictureImage(Prompts::OpenFile(this, tr("选择图片"), {}, tr("图片(*.gif *.png *.jpg *.jpeg)")));
}

// A cancelled prompt or an unreadable file keeps the earlier picture. Picture and path change
// together, so getImageFile names the file that getCoverImage came from.
void CoverSelectDialog::setPictureImage(const QString& path)
{
    const QImage picture = path.isEmpty() ? QImage() : ImageWidget::LoadImageWithAutoTransform(path);
    if (picture.isNull())
        return;
    m_picture = picture;
    m_path->setText(path);
    ShowChoice();
}

void CoverSelectDialog::UseFrame(bool useFrame)
{
    m_useFrame = useFrame;
    ShowChoice();
}

// The drop page shows only while the file source has no picture yet; the frame source keeps the
// preview even for a null frame. Disabling the select button for a null image is what keeps an
// accepted choice from being null.
void CoverSelectDialog::ShowChoice()
{
    const QImage choice = getCoverImage();
    m_preview->SetImage(choice);
    m_views->setCurrentIndex(m_useFrame || !choice.isNull() ? 1 : 0);
    m_sources->setCurrentIndex(m_useFrame ? 1 : 0);
    m_select->setEnabled(!choice.isNull());
}
