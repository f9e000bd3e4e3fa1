/*
 * Shows one picture of a list at a time in a frameless dialog. SetImages only stores the two
 * lists; SetCurImageIndex puts a picture on screen and sets the arrows, so it has to follow. The
 * arrows call it again with the neighbouring index, and the download button looks up both lists by
 * the current one. RunPicturePreview ties the dialog to a dimming sheet: it shows the sheet, runs
 * the dialog in a nested event loop and lets the dialog's destruction take the sheet away.
 */
#include "ai/image/widgets/PicturePreviewWindow.h"

#include "ai/image/widgets/OverlayWidget.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "services/U7FileUtilityDialogs.h"
#include "shell/controls/ImageWidget.h"

#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kSideWidth = 72;
constexpr QSize kArrowSize{32, 32};

// The window's style sheet selects the button by `name`, so a name changed in one place only loses
// the button its look.
QPushButton* ArrowButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(kArrowSize);
    button->setIconSize(kArrowSize);
    return button;
}

QPushButton* BottomButton(const QString& text, const char* name, const char* icon, QSize iconSize, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(120, 32);
    button->setIcon(QIcon(icon));
    button->setIconSize(iconSize);
    return button;
}

} // namespace

PicturePreviewWindow::PicturePreviewWindow(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_picture(new ImageWidget(this))
{
    setObjectName("PicturePreview");
    setWindowTitle(tr("图片预览"));
    resize(1100, 800);
    setAttribute(Qt::WA_TranslucentBackground);
    const QMargins margins = contentsMargins();
    // At least one pixel on each side stays free of child widgets: the rim that paintEvent leaves
    // out of its fill. Larger margins are kept.
    setContentsMargins(std::max(margins.left(), 1), std::max(margins.top(), 1), std::max(margins.right(), 1),
                       std::max(margins.bottom(), 1));
    Theme::SetStyle(this, R"(
        #PicturePreview { background: @window; }
        #pushButton_left, #pushButton_right { background: rgba(0, 0, 0, 0.6); border: none; }
        #pushButton_gen, #pushButton_download { color: @text; font-size: 12px; font-weight: 500; border-radius: 4px;
                                                border: none; }
        #pushButton_gen { background: @accentHover; }
        #pushButton_download { background: @accent; }
        #pushButton_close { background: transparent; border: none; })");

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    auto* left = new QWidget(this);
    left->setObjectName("area_left");
    left->setFixedWidth(kSideWidth);
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(6, 0, 24, 0);
    m_left = ArrowButton("pushButton_left", left);
    leftRow->addWidget(m_left);
    m_picture->setObjectName("area_picture");
    // A wide banner fitted to the height would lose its sides: the preview is where the whole picture is seen.
    m_picture->SetWholeMode();
    auto* right = new QWidget(this);
    right->setObjectName("area_right");
    right->setFixedWidth(kSideWidth);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(24, 0, 0, 6);
    m_right = ArrowButton("pushButton_right", right);
    rightRow->addWidget(m_right);
    top->addWidget(left, 1);
    top->addWidget(m_picture, 8);
    top->addWidget(right, 1);
    column->addLayout(top, 1);
    // Child of the picture and in no layout, so it floats over the picture at a fixed place that
    // does not follow a change of width.
    auto* close = new QPushButton(m_picture);
    close->setObjectName("pushButton_close");
    close->setFixedSize(28, 28);
    close->move(860, 10);
    close->setIcon(QIcon(":/icon/resources/icon/pictureAgent/Close.png"));

    auto* bottom = new QWidget(this);
    bottom->setObjectName("area_bottom");
    bottom->setFixedHeight(72);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setSpacing(20);
    bottomRow->setContentsMargins(0, 40, 0, 0);
    m_generate = BottomButton(tr("再次生成"), "pushButton_gen", ":/icon/resources/icon/pictureAgent/ReGenerate0.png",
                              {20, 20}, bottom);
    auto* download = BottomButton(tr("下载原件"), "pushButton_download",
                                  ":/icon/resources/icon/pictureAgent/Download.png", {14, 14}, bottom);
    bottomRow->addStretch();
    bottomRow->addWidget(m_generate);
    bottomRow->addWidget(download);
    bottomRow->addStretch();
    column->addWidget(bottom);

    connect(m_generate, &QPushButton::clicked, this, &PicturePreviewWindow::regenerate);
    // Both lists are read at the click, so the download goes with the picture on screen; value()
    // gives an empty string where a list is too short.
    connect(download, &QPushButton::clicked, this,
            [this] { U7FileUtility::DownloadFile(this, m_localPaths.value(m_index), m_urls.value(m_index)); });
    connect(m_left, &QPushButton::clicked, this, [this] { SetCurImageIndex(m_index - 1); });
    connect(m_right, &QPushButton::clicked, this, [this] { SetCurImageIndex(m_index + 1); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void PicturePreviewWindow::SetImages(const QList<QString>& localPaths, const QList<QString>& urls)
{
    m_localPaths = localPaths;
    m_urls = urls;
}

void PicturePreviewWindow::SetCurImageIndex(int index)
{
    const int count = static_cast<int>(m_localPaths.size());
    if (count == 0)
        return;
    // A negative index has a negative remainder in C++, hence the added count: of 5 pictures, -1
    // gives -1 + 5 = 4, the last one, and 7 gives 2 + 5 = 7, then 2.
    m_index = ((index % count) + count) % count;
    m_picture->SetImage(m_localPaths[m_index]);
    const bool several = count > 1;
    m_left->setVisible(several);
    m_right->setVisible(several);
    if (!several)
        return;
    // The arrows stop at the ends although the index itself would wrap: of 3 pictures, index 0
    // enables only the right arrow and index 2 only the left.
    const bool back = m_index > 0;
    const bool forward = m_index < count - 1;
    m_left->setEnabled(back);
    m_left->setIcon(QIcon(back ? ":/icon/resources/icon/pictureAgent/LeftEnable.png"
                               : ":/icon/resources/icon/pictureAgent/Left.png"));
    m_right->setEnabled(forward);
    m_right->setIcon(QIcon(forward ? ":/icon/resources/icon/pictureAgent/RightEnable.png"
                                   : ":/icon/resources/icon/pictureAgent/Right.png"));
}

void PicturePreviewWindow::HideGenerateBtn()
{
    m_generate->hide();
}

void PicturePreviewWindow::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), Theme::kWindow);
    U7UIUtility::PaintDialogLightFrame(painter, rect(), 6);
}

// Blocks the caller until the window closes, while the nested loop goes on handling events, so
// `regenerate` may run before this returns. With no pictures nothing opens, not even the sheet.
void RunPicturePreview(OverlayWidgetController& overlay, QWidget* over, const QList<QString>& localPaths,
                       const QList<QString>& urls, int index, const std::function<void()>& regenerate)
{
    if (localPaths.isEmpty())
        return;
    overlay.showOverlay(over);
    auto* window = new PicturePreviewWindow;
    window->setFixedSize(1100, 800);
    window->SetImages(localPaths, urls);
    window->SetCurImageIndex(index);
    if (regenerate)
        QObject::connect(window, &PicturePreviewWindow::regenerate, window, regenerate);
    else
        window->HideGenerateBtn();
    // Tied to the window's destruction rather than to the close button, so the sheet goes however
    // the window was closed. With the controller as receiver, the connection ends if the
    // controller is destroyed first.
    QObject::connect(window, &QObject::destroyed, &overlay, &OverlayWidgetController::hideOverlay);
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(true);
    window->show();
    if (overlay.overlay())
        overlay.overlay()->raise();
    // After the sheet, since both stay on top of other windows and the one raised last is to lie
    // above.
    window->raise();
    window->activateWindow();
    // QDialog::exec() deletes a WA_DeleteOnClose dialog before it returns, so `window` must not be
    // used after this line.
    window->exec();
}
