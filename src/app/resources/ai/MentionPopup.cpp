#include "resources/ai/MentionPopup.h"

#include "kit/Theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QTextEdit>

namespace {

constexpr int kWidth = 200;
constexpr int kRowHeight = 44;
constexpr int kMaxHeight = 188;
constexpr int kIcon = 36;

} // namespace

MentionPopup::MentionPopup(QTextEdit* prompt, QWidget* page, Source source)
    : QObject(page), m_prompt(prompt), m_list(new QListWidget(page)), m_source(std::move(source))
{
    m_list->setObjectName("refMentionPopup");
    m_list->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                           Qt::WindowDoesNotAcceptFocus);
    m_list->setAttribute(Qt::WA_ShowWithoutActivating);
    // The prompt keeps the keyboard while the list is open.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->viewport()->setFocusPolicy(Qt::NoFocus);
    m_list->setMouseTracking(true);
    m_list->viewport()->setMouseTracking(true);
    m_list->setIconSize({kIcon, kIcon});
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Theme::SetStyle(m_list, "QListWidget { background: @field; border: 1px solid @line; border-radius: 6px;"
                            " color: @text; font-size: 12px; outline: none; padding: 4px; }"
                            "QListWidget::item { padding: 4px 8px; border-radius: 4px; }"
                            "QListWidget::item:selected { background: @accent; }"
                            "QListWidget::item:hover { background: rgba(85, 82, 255, 0.35); }");
    m_list->hide();
    connect(m_list, &QListWidget::itemClicked, this, &MentionPopup::onChosen);
    connect(m_prompt, &QTextEdit::textChanged, this, &MentionPopup::Update);
    connect(m_prompt, &QTextEdit::cursorPositionChanged, this, &MentionPopup::Update);
    m_prompt->installEventFilter(this);
}

MentionPopup::~MentionPopup()
{
    if (m_appFilterInstalled)
        qApp->removeEventFilter(this);
}

bool MentionPopup::CurrentRange(int& start, QString& query) const
{
    const QString text = m_prompt->toPlainText();
    const int cursor = std::min(m_prompt->textCursor().position(), static_cast<int>(text.size()));
    for (int index = cursor - 1; index >= 0; --index) {
        const QChar character = text[index];
        if (character == u'@') {
            start = index;
            query = text.mid(index + 1, cursor - index - 1);
            return true;
        }
        if (character.isSpace() || character == QChar::ParagraphSeparator)
            return false;
    }
    return false;
}

void MentionPopup::Update()
{
    if (m_inserting)
        return;
    int start = 0;
    QString query;
    if ((m_source.enabled && !m_source.enabled()) || !CurrentRange(start, query)) {
        Close();
        return;
    }
    const QList<Candidate> candidates = m_source.candidates();
    QString signature = query;
    for (const Candidate& candidate : candidates)
        signature += u'|' + candidate.path;
    if (signature != m_signature || m_list->count() == 0) {
        m_signature = signature;
        Rebuild(query, candidates);
    }
    const int height = std::max(kRowHeight, std::min(m_list->count() * kRowHeight + 10, kMaxHeight));
    m_list->resize(kWidth, height);

    const QRect cursorRect = m_prompt->cursorRect();
    QPoint place = m_prompt->viewport()->mapToGlobal(QPoint(cursorRect.left(), cursorRect.bottom() + 4));
    if (const QScreen* screen = QGuiApplication::screenAt(place)) {
        // Above the line when there is no room below it, and never past the screen's sides.
        const QRect area = screen->availableGeometry();
        if (place.y() + height > area.bottom())
            place.setY(m_prompt->viewport()->mapToGlobal(cursorRect.topLeft()).y() - height - 4);
        place.setX(std::max(area.left(), std::min(place.x(), area.right() - kWidth)));
    }
    m_list->move(place);
    if (m_list->isHidden()) {
        m_list->show();
        if (!std::exchange(m_appFilterInstalled, true))
            qApp->installEventFilter(this);
    }
}

void MentionPopup::Rebuild(const QString& query, const QList<Candidate>& candidates)
{
    const QListWidgetItem* current = m_list->currentItem();
    const int remembered = current ? current->data(Qt::UserRole).toInt() : -1;
    m_list->clear();
    for (int index = 0; index < candidates.size(); ++index) {
        const Candidate& candidate = candidates[index];
        const QString fileName = QFileInfo(candidate.path).fileName();
        if (!query.isEmpty() && !candidate.label.contains(query, Qt::CaseInsensitive) &&
            !fileName.contains(query, Qt::CaseInsensitive))
            continue;
        auto* row = new QListWidgetItem(candidate.label, m_list);
        if (const QImage thumbnail = candidate.thumbnail ? candidate.thumbnail() : QImage(); !thumbnail.isNull())
            row->setIcon(
                QPixmap::fromImage(thumbnail.scaled(kIcon, kIcon, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        row->setSizeHint({kWidth - 12, kRowHeight});
        row->setData(Qt::UserRole, index);
        if (index == remembered)
            m_list->setCurrentItem(row);
    }
    if (m_list->count() > 0) {
        if (!m_list->currentItem())
            m_list->setCurrentRow(0);
        return;
    }
    auto* row =
        new QListWidgetItem(candidates.isEmpty() && m_source.noneText ? m_source.noneText() : tr("无匹配素材"), m_list);
    row->setFlags(Qt::NoItemFlags);
    row->setData(Qt::UserRole, -1);
    row->setSizeHint({kWidth - 12, 36});
}

bool MentionPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_list->isVisible())
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!m_list->frameGeometry().contains(at))
            Close();
        return false;
    }
    if (watched != m_prompt || event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Escape: Close(); return true;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const QListWidgetItem* row = m_list->currentItem(); row && (row->flags() & Qt::ItemIsEnabled)) {
            Insert(row->data(Qt::UserRole).toInt());
            return true;
        }
        return false;
    case Qt::Key_Up: MoveSelection(-1); return true;
    case Qt::Key_Down: MoveSelection(1); return true;
    default: return false;
    }
}

void MentionPopup::MoveSelection(int step)
{
    if (m_list->count() == 0)
        return;
    const int current = m_list->currentRow();
    const int target = std::clamp(current < 0 ? step : current + step, 0, m_list->count() - 1);
    if (QListWidgetItem* row = m_list->item(target); row && (row->flags() & Qt::ItemIsEnabled))
        m_list->setCurrentRow(target);
}

void MentionPopup::onChosen(QListWidgetItem* row)
{
    if (row)
        Insert(row->data(Qt::UserRole).toInt());
}

void MentionPopup::Insert(int index)
{
    int start = 0;
    QString query;
    const QList<Candidate> candidates = m_source.candidates();
    if (index < 0 || index >= candidates.size() || !CurrentRange(start, query))
        return;
    m_inserting = true;
    QTextCursor cursor = m_prompt->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + 1 + static_cast<int>(query.size()), QTextCursor::KeepAnchor);
    cursor.insertText(candidates[index].mention);
    m_prompt->setTextCursor(cursor);
    m_inserting = false;
    Close();
}

void MentionPopup::Close()
{
    m_list->hide();
    m_list->clear();
    m_signature.clear();
    if (std::exchange(m_appFilterInstalled, false))
        qApp->removeEventFilter(this);
}
