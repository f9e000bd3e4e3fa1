#include "home/NewUserOnboardingGuide.h"

#include "editing/U7Cutter.h"
#include "home/EditorWindow.h"
#include "kit/Labels.h"
#include "session/U7ProjectManager.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {

constexpr int kSteps = 3;
constexpr int kGap = 12;
constexpr int kBubbleWidth = 360;
/// With less than this below the anchor, the bubble goes above it.
constexpr int kBubbleRoom = 152;
constexpr QColor kBubbleColor{49, 93, 175};
constexpr QColor kShadeColor{0, 0, 0, 150};
constexpr int kFrameSettleMs = 100;

constexpr auto kButtonStyle = "QPushButton { min-width: 72px; padding: 6px 14px; border-radius: 4px; font-size: 12px;"
                              " background-color: @hover; color: @text; border: none; }"
                              "QPushButton:hover { background-color: @raised; }";

class BubbleFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Theme::kRaised);
        painter.setBrush(kBubbleColor);
        painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 8, 8);
    }
};

/// Dims what lies under it. A native window is composed from the editor's backing store, which holds nothing valid
/// where a window paints itself on the screen (the monitor): there it paints what the monitor shows, the draft's
/// frame letterboxed in the panel's grey, dimmed alike with or without a compositor.
class Shade : public QWidget {
public:
    /// `frame` is the draft's frame at the play head, null while there is none.
    Shade(QWidget* window, std::shared_ptr<const QImage> frame)
        : QWidget(window), m_window(window), m_frame(std::move(frame))
    {
        // The tour dims the window, it does not lock it: a click goes to the control under the shade, in Qt and,
        // as the shade is a window of its own, on the screen.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setWindowFlag(Qt::WindowTransparentForInput);
        setAttribute(Qt::WA_NativeWindow);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QSize canvas(U7Cutter::Instance().GetPreviewSettings().width,
                           U7Cutter::Instance().GetPreviewSettings().height);
        for (const QWidget* onScreen : m_window->findChildren<QWidget*>()) {
            if (!onScreen->testAttribute(Qt::WA_PaintOnScreen) || !onScreen->isVisible())
                continue;
            const QRect area(mapFromGlobal(onScreen->mapToGlobal(QPoint())), onScreen->size());
            if (!area.intersects(rect()))
                continue;
            painter.fillRect(area, Theme::kPanel);
            if (canvas.isEmpty())
                continue;
            QRect frame({}, canvas.scaled(area.size(), Qt::KeepAspectRatio));
            frame.moveCenter(area.center());
            if (m_frame->isNull())
                painter.fillRect(frame, Qt::black);
            else
                painter.drawImage(frame, *m_frame);
        }
        painter.fillRect(rect(), kShadeColor);
    }

private:
    QWidget* m_window;
    std::shared_ptr<const QImage> m_frame;
};

} // namespace

NewUserOnboardingGuide::NewUserOnboardingGuide(EditorWindow* editor) : QObject(editor), m_editor(editor)
{
    // Edits and moves of the play head come in bursts: the frame is taken once they have settled.
    m_frameDue.setSingleShot(true);
    m_frameDue.setInterval(kFrameSettleMs);
    connect(&m_frameDue, &QTimer::timeout, this, &NewUserOnboardingGuide::takeFrame);
    U7Cutter& cutter = U7Cutter::Instance();
    using Signal = void (U7Cutter::*)();
    for (const Signal signal : {Signal(&U7Cutter::endPlay), Signal(&U7Cutter::updateScene),
                                Signal(&U7Cutter::sceneLoaded), Signal(&U7Cutter::resolutionChanged)})
        connect(&cutter, signal, &m_frameDue, qOverload<>(&QTimer::start));
    connect(&cutter, &U7PreviewScene::updateTime, &m_frameDue, qOverload<>(&QTimer::start));
}

NewUserOnboardingGuide::~NewUserOnboardingGuide()
{
    dismiss();
}

void NewUserOnboardingGuide::presentStep1Import(QWidget* anchor, const QString& text)
{
    if (!m_editor || !anchor)
        return;
    ensureWidgets();
    present(1, anchor, text);
}

void NewUserOnboardingGuide::dismiss()
{
    // Not through m_editor, which is half destroyed when it deletes its children.
    if (parent())
        parent()->removeEventFilter(this);
    for (const QPointer<QWidget>& onScreen : m_onScreen)
        if (onScreen)
            onScreen->removeEventFilter(this);
    m_onScreen.clear();
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    m_anchor.clear();

    const auto discard = [](QPointer<QWidget>& widget) {
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
        widget.clear();
    };
    std::ranges::for_each(m_shades, discard);
    discard(m_bubble);
}

bool NewUserOnboardingGuide::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize || type == QEvent::Show || (type == QEvent::Move && watched == m_anchor))
        updateLayout();
    if ((type == QEvent::Resize || type == QEvent::Move) && std::ranges::count(m_onScreen, watched) > 0)
        for (QWidget* shade : m_shades)
            if (shade)
                shade->update();
    return false;
}

void NewUserOnboardingGuide::ensureWidgets()
{
    if (m_bubble)
        return;
    // The monitor is a native window, and a plain widget is drawn under it and gets none of its clicks. Native
    // overlays are stacked above it when raised.
    takeFrame();
    for (QPointer<QWidget>& shade : m_shades) {
        shade = new Shade(m_editor, m_frame);
        shade->setObjectName("onboardingShade");
    }
    // Where the monitor lies moves with the layout, after the window's own resize.
    for (QWidget* onScreen : m_editor->findChildren<QWidget*>()) {
        if (onScreen->testAttribute(Qt::WA_PaintOnScreen)) {
            onScreen->installEventFilter(this);
            m_onScreen.emplace_back(onScreen);
        }
    }

    m_bubble = new BubbleFrame(m_editor);
    m_bubble->setObjectName("onboardingBubble");
    m_bubble->setAttribute(Qt::WA_NativeWindow);
    m_text = MakeLabel({}, m_bubble, "@text", 14);
    m_text->setObjectName("onboardingBubbleText");
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_counter = MakeLabel({}, m_bubble, "@mutedText");
    m_skip = new QPushButton(tr("跳过"), m_bubble);
    m_next = new QPushButton(m_bubble);
    Theme::SetStyle(m_skip, kButtonStyle);
    Theme::SetStyle(m_next, kButtonStyle);
    connect(m_skip, &QPushButton::clicked, this, &NewUserOnboardingGuide::finish);
    connect(m_next, &QPushButton::clicked, this, &NewUserOnboardingGuide::onNextClicked);

    auto* row = new QHBoxLayout;
    row->addWidget(m_counter, 1);
    row->addWidget(m_skip);
    row->addWidget(m_next);
    auto* column = new QVBoxLayout(m_bubble);
    column->setContentsMargins(16, kGap, 16, kGap);
    column->setSpacing(kGap);
    column->addWidget(m_text);
    column->addLayout(row);

    m_editor->installEventFilter(this);
}

void NewUserOnboardingGuide::present(int step, QWidget* anchor, const QString& text)
{
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    m_step = step;
    m_anchor = anchor;
    anchor->installEventFilter(this);

    m_text->setText(text);
    m_counter->setText(QString("%1/%2").arg(step).arg(kSteps));
    m_next->setText(step < kSteps ? tr("下一步") : tr("完成"));
    m_skip->setVisible(step < kSteps);
    updateLayout();
    for (QWidget* overlay : {m_shades[0], m_shades[1], m_shades[2], m_shades[3], m_bubble}) {
        overlay->show();
        overlay->raise();
    }
}

void NewUserOnboardingGuide::onNextClicked()
{
    if (m_step == 1 && m_editor->timelineViewWidget())
        present(2, m_editor->timelineViewWidget(), tr("第二步：将素材拖拽到时间轴中，然后编辑与预览片段"));
    else if (m_step == 2 && m_editor->exportButtonWidget())
        present(3, m_editor->exportButtonWidget(), tr("第三步：编辑完成后，点击此处导出成片"));
    else
        finish();
}

void NewUserOnboardingGuide::finish()
{
    U7ProjectManager::MarkNewUserOnboardingFinished();
    dismiss();
    deleteLater();
}

void NewUserOnboardingGuide::takeFrame()
{
    U7Cutter& cutter = U7Cutter::Instance();
    // Taking a frame would stop the playback; the monitor is taken again when it ends.
    if (cutter.IsPlaying() && !cutter.IsPause())
        return;
    *m_frame = cutter.GetThumbnail(cutter.GetCurTime());
    for (QWidget* shade : m_shades)
        if (shade)
            shade->update();
}

void NewUserOnboardingGuide::updateLayout()
{
    if (!m_bubble || !m_anchor || m_anchor->size().isEmpty())
        return;
    const QRect hole(m_editor->mapFromGlobal(m_anchor->mapToGlobal(QPoint())), m_anchor->size());
    const int width = m_editor->width();
    const int height = m_editor->height();

    // Shades that overlapped would show as darker lines.
    const QPoint end = hole.bottomRight() + QPoint(1, 1);
    m_shades[0]->setGeometry(0, 0, width, hole.top());
    m_shades[1]->setGeometry(0, end.y(), width, std::max(height - end.y(), 0));
    m_shades[2]->setGeometry(0, hole.top(), hole.left(), hole.height());
    m_shades[3]->setGeometry(end.x(), hole.top(), std::max(width - end.x(), 0), hole.height());

    const int bubbleWidth = std::min(width - 2 * kGap, kBubbleWidth);
    const int x = std::max(std::min(hole.center().x() - bubbleWidth / 2, width - bubbleWidth - kGap), kGap);
    const bool below = height >= hole.bottom() + kBubbleRoom;
    const int y = below ? hole.bottom() + kGap : std::max(hole.top() - kBubbleRoom, kGap);
    m_bubble->setGeometry(x, y, bubbleWidth, m_bubble->layout()->totalHeightForWidth(bubbleWidth));
}
