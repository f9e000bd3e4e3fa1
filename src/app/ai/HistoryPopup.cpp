/*
 * Pages a user's earlier generations into a popup list, and gives the owner page a narrow panel
 * whose button opens it. The first show or a scroll near the end leads to loadOnePage, which gets
 * a login token, builds a request id and leaves the sending to the subclass's AskPage. An answer
 * goes through TakePage first, then its rows are added, then EndPage decides whether it was the
 * last. These steps share m_pending, m_pageNumber and m_allLoaded, which settle whether another
 * request may go out.
 */
#include "ai/HistoryPopup.h"

#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/LoadingWidget.h"
#include "shell/controls/U7ScrollArea.h"

#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kWidth = 300;
// In units of the scroll bar: with a maximum of 600 the next page is asked for from 500 on, before
// the user meets the end.
constexpr int kNearTheEnd = 100;

} // namespace

HistoryPopup::HistoryPopup(const QString& requestPrefix, const QString& look, QWidget* parent)
    : QWidget(parent), m_requestPrefix(requestPrefix)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(kWidth);
    setupUi(look);
    // Fires for each movement near the end; loadOnePage itself turns the calls away while a page
    // is out.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value + kNearTheEnd >= m_scroll->verticalScrollBar()->maximum())
            loadOnePage();
    });
}

HistoryPopup::~HistoryPopup() = default;

void HistoryPopup::setupUi(const QString& look)
{
    setObjectName("recordPopup");
    // `look` comes after the frame's own rules, so at equal specificity its rules win.
    Theme::SetStyle(this, R"(
        QWidget#recordPopup { background-color: rgba(0, 0, 0, 128); }
        #recordScroll, #recordList { background: transparent; border: none; }
        #timeLabel { color: @text; font-size: 12px; background: transparent; border: none; }
        #norecordLabel { color: @text; font-size: 14px; background: transparent; border: none; })" +
                              look);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* panel = new QWidget(this);
    panel->setObjectName("recordPanel");
    panel->setAttribute(Qt::WA_StyledBackground);
    row->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    auto* close = new QPushButton(QStringLiteral("×"), panel);
    close->setObjectName("recordClose");
    close->setFixedSize(24, 24);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    column->addWidget(close, 0, Qt::AlignRight);

    m_scroll = new U7ScrollArea(panel);
    m_scroll->setObjectName("recordScroll");
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(m_scroll);
    m_list->setObjectName("recordList");
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    m_listLayout->addStretch();
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll, 1);

    // Laid over the panel by hand and not by the column, so that taking it away moves no rows;
    // raised to lie above the scroll area.
    m_loading = new LoadingWidget(tr("加载历史生成记录中..."), panel);
    m_loading->setGeometry(0, 100, kWidth, 100);
    m_loading->raise();
    m_loading->show();
}

// The width stays fixed and the left edge is worked out: an anchor 130 wide with `topLeft` at x
// 1000 gives 1000 + 130 - 300 = 830, so both end at 1130.
void HistoryPopup::setPopupGeometry(const QRect& anchor, const QPoint& topLeft, int height)
{
    setGeometry(topLeft.x() + anchor.width() - width(), topLeft.y(), width(), height);
}

void HistoryPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A popup that is hidden and shown again gets another show event; only the first starts the
    // loading.
    if (std::exchange(m_shown, true))
        return;
    // Not from within the show: whoever shows the popup must not find it gone when the show returns.
    QTimer::singleShot(0, this, &HistoryPopup::loadOnePage);
}

void HistoryPopup::loadOnePage()
{
    if (m_allLoaded || !m_pending.isEmpty())
        return;
    // The login waits in an event loop of its own, in which the popup may be closed.
    const QPointer<HistoryPopup> alive = this;
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(window());
    if (!alive)
        return;
    if (token.isEmpty()) {
        // Nothing is asked, so nothing would end the wait.
        RemoveLoading();
        ShowNote(tr("请先登录"));
        return;
    }
    // The number in the id moves on only in TakePage, so a repeat of a failed page 3 goes out
    // under the same id, ending in "_3". The id is recorded only after AskPage returned true;
    // otherwise m_pending stays empty and a later scroll may try again.
    const QString requestId = QStringLiteral("%1_%2").arg(m_requestPrefix).arg(m_pageNumber);
    if (AskPage(m_pageNumber, token, requestId))
        m_pending = requestId;
}

// Frees m_pending before the code is looked at, so that a failed page can be asked for again. An
// answer with another id changes nothing here, while a failed one ends the spinner and shows its
// note; both return false.
bool HistoryPopup::TakePage(const QString& requestId, int code)
{
    if (m_pending.isEmpty() || requestId != m_pending)
        return false;
    m_pending.clear();
    RemoveLoading();
    if (code != 0) {
        ShowNote(tr("获取生成记录失败！"));
        return false;
    }
    HideNote();
    ++m_pageNumber;
    return true;
}

// A history of exactly 20 records is known to be finished only after a third, empty answer. A
// `rowsShown` that counts the rows of all pages is then 20 and picks the note for no more records,
// not the one for none.
void HistoryPopup::EndPage(int recordCount, int rowsShown)
{
    if (recordCount >= kPageSize)
        return;
    m_allLoaded = true;
    ShowNote(rowsShown > 0 ? tr("没有更多生成记录") : tr("还没有生成记录"));
}

// The pointer is nulled because this runs for every matching answer, while the spinner goes only
// once.
void HistoryPopup::RemoveLoading()
{
    if (!m_loading)
        return;
    m_loading->hide();
    m_loading->deleteLater();
    m_loading = nullptr;
}

void HistoryPopup::ShowNote(const QString& text)
{
    if (!m_note) {
        m_note = new QLabel(m_list);
        m_note->setObjectName("norecordLabel");
        m_note->setAlignment(Qt::AlignCenter);
        // A note longer than the popup is wide goes on over more lines, as English ones do.
        m_note->setWordWrap(true);
    }
    m_note->setText(text);
    // Always under the rows.
    m_listLayout->removeWidget(m_note);
    m_listLayout->addWidget(m_note);
    m_note->show();
}

// The label is kept for the next ShowNote but leaves the layout, so that rows appended now do not
// end up below it.
void HistoryPopup::HideNote()
{
    if (!m_note)
        return;
    m_listLayout->removeWidget(m_note);
    m_note->hide();
}

HistoryPanel::HistoryPanel(QWidget* owner, MakePopup make) : QWidget(owner), m_owner(owner), m_make(std::move(make))
{
    setObjectName("mPanelRecord");
    setFixedWidth(130);
    auto* button = new QPushButton(tr("生成历史"), this);
    button->setObjectName("pushButton_record");
    button->setGeometry(10, 20, 108, 30);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(":/icon/resources/icon/pictureAgent/Record.png"));
    button->setIconSize({16, 16});
    Theme::SetStyle(button, "QPushButton { background: @button; border: none; border-radius: 4px; "
                            "color: rgba(255, 255, 255, 0.6); font-size: 12px; text-align: left; padding-left: 4px; }");
    connect(button, &QPushButton::clicked, this, &HistoryPanel::openRecord);
}

void HistoryPanel::openRecord()
{
    // Turns null by itself when the popup is deleted, which WA_DeleteOnClose brings about on
    // close, so the button works again afterwards.
    if (m_popup)
        return;
    m_popup = m_make(m_owner);
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    placePopup();
    m_popup->show();
    m_popup->raise();
}

void HistoryPanel::placePopup()
{
    // geometry() is in the owner's coordinates, and the popup is a child of the owner too, so no
    // mapping is needed.
    if (m_popup)
        m_popup->setPopupGeometry(geometry(), geometry().topLeft(), height());
}
