#include "shell/controls/StreamedMarkdown.h"

#include <QHash>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>

namespace {

/// Pieces come many a second: the view is brought up to date once for those of a short while.
constexpr int kBeatMs = 50;
/// After this long without a piece the open block is laid out as Markdown, however long it is.
constexpr int kQuietMs = 300;
/// An open block this short is laid out as Markdown at every beat; a longer one grows as plain text until it ends.
constexpr qsizetype kOpenMarkdownChars = 4000;
/// The longest open block that a quiet stream lays out as Markdown in one go.
constexpr qsizetype kQuietMarkdownChars = 40'000;
/// At most this much of the finished blocks is laid out in one beat (at least one block), so that a burst of pieces
/// is shown over a few beats rather than in one long hold.
constexpr qsizetype kSettleChars = 16'000;
/// An open block shown as plain text is cut into blocks of this many characters, so that each beat lays out only
/// the last of them, not the whole paragraph again. They have no margins, and read as one paragraph.
constexpr qsizetype kPlainBlockChars = 2000;
/// A run this long without a place to break a line gets one: laying out a line of one endless word costs the square
/// of its length.
constexpr int kBreakAfter = 120;
constexpr QChar kZeroWidthSpace(0x200B);

bool BreaksALine(QChar c)
{
    // Ideographs, kana and hangul break between any two.
    return c.isSpace() || c.isPunct() || c.isSymbol() || c.unicode() >= 0x2E80;
}

/// The text with a zero-width space in every run of kBreakAfter characters that has no place to break; `run` carries
/// the length of the open run from one call to the next.
QString Breakable(const QString& text, int& run)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        out += c;
        run = BreaksALine(c) || c.isHighSurrogate() ? 0 : run + 1;
        if (run >= kBreakAfter) {
            out += kZeroWidthSpace;
            run = 0;
        }
    }
    return out;
}

/// Each line break inside a paragraph made a hard one.
QString WithHardLineBreaks(const QString& markdown)
{
    QStringList lines = markdown.split(u'\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty() && !lines[i + 1].trimmed().isEmpty() && !lines[i].endsWith(u"  "))
            lines[i] += u"  ";
    }
    return lines.join(u'\n');
}

/// Whether a line starts an item of a list that is not inside another block.
bool StartsAListItem(QStringView line)
{
    if (line.isEmpty())
        return false;
    const QChar first = line.front();
    if ((first == u'-' || first == u'*' || first == u'+') && (line.size() == 1 || line[1].isSpace()))
        return true;
    qsizetype digits = 0;
    while (digits < line.size() && line[digits].isDigit())
        ++digits;
    return digits > 0 && digits < line.size() && (line[digits] == u'.' || line[digits] == u')');
}

/// Whether a line after a blank one starts a block that Markdown reads apart from what comes before: not an indented
/// continuation or a quote. A later item of a loose list is a block of its own too, which joins the list on show.
bool StartsABlockOfItsOwn(QStringView line)
{
    return !line.isEmpty() && !line.front().isSpace() && line.front() != u'>';
}

/// A format of another document, without its tie to an object of that one.
template <typename Format>
Format Unbound(Format format)
{
    format.setObjectIndex(-1);
    return format;
}

/// Starts a block at the end of the document for what follows, in place of its only block when it is empty.
void StartBlock(QTextCursor& at, const QTextBlockFormat& block, const QTextCharFormat& chars)
{
    at.movePosition(QTextCursor::End);
    if (at.document()->isEmpty()) {
        at.setBlockFormat(block);
        at.setBlockCharFormat(chars);
        at.setCharFormat(chars);
    } else {
        at.insertBlock(block, chars);
    }
}

} // namespace

StreamedMarkdown::StreamedMarkdown(QTextEdit* view, bool hardLineBreaks)
    : QObject(view), m_view(view), m_hardLineBreaks(hardLineBreaks)
{
    m_beat.setSingleShot(true);
    m_beat.setInterval(kBeatMs);
    connect(&m_beat, &QTimer::timeout, this, [this] {
        if (Render(false))
            m_beat.start();
    });
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        if (Render(true))
            m_beat.start();
    });
}

QString StreamedMarkdown::TooLongText()
{
    return tr("回答过长，其余部分未显示");
}

QMimeData* StreamedMarkdown::WithoutAddedBreaks(const QMimeData& data)
{
    auto* text = new QMimeData;
    // Only forms that are text can be told apart from the breaks; a packed document is left out.
    for (const QString& format : data.formats()) {
        if (format.startsWith(u"text/"))
            text->setData(format, QString::fromUtf8(data.data(format)).remove(kZeroWidthSpace).toUtf8());
    }
    return text;
}

void StreamedMarkdown::Append(const QString& piece)
{
    if (std::exchange(m_restart, false))
        StartAfresh();
    if (m_ended || m_cut)
        return;
    const qsizetype room = kMaxChars - m_text.size();
    if (piece.size() > room) {
        QString kept = piece.left(room);
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
        m_text += kept;
        m_cut = true;
    } else {
        m_text += piece;
    }
    m_dirty = true;
    if (!m_beat.isActive())
        m_beat.start();
    m_quiet.start();
}

void StreamedMarkdown::Show(const QString& markdown)
{
    m_beat.stop();
    m_quiet.stop();
    m_view->setMarkdown(Shown(markdown));
    // The pieces that waited are older than this text; the next one shows them all again.
    m_dirty = false;
    m_stale = true;
    FollowEnd();
}

void StreamedMarkdown::Reset()
{
    // The pieces that wait are still shown: they are on show once the beats have shown them.
    m_restart = true;
}

void StreamedMarkdown::StartAfresh()
{
    m_beat.stop();
    m_quiet.stop();
    m_text.clear();
    m_cut = false;
    m_ended = false;
    m_dirty = false;
    m_stale = true;
    m_scanned = 0;
    m_inFence = false;
    m_blankLineEnd = -1;
    m_blockEnds.clear();
}

void StreamedMarkdown::EndWithFailure(const QString& text)
{
    Flush();
    if (!m_ended)
        AddFailureLine(text);
}

void StreamedMarkdown::Flush()
{
    m_beat.stop();
    m_quiet.stop();
    while (Render(true)) {
    }
}

bool StreamedMarkdown::Render(bool quiet)
{
    if (m_ended || (!m_dirty && !(quiet && m_open == Open::Plain)))
        return false;
    if (m_stale)
        Rebuild();
    FindBlockEnds();

    // The finished blocks, a beat's worth at a time.
    qsizetype target = m_settled;
    while (m_settledBlocks < m_blockEnds.size()) {
        const qsizetype end = m_blockEnds[m_settledBlocks];
        if (target > m_settled && end - m_settled > kSettleChars)
            break;
        target = end;
        ++m_settledBlocks;
    }
    if (target > m_settled) {
        RemoveOpenBlock();
        const qsizetype lastBlockAt = m_settledBlocks >= 2 ? m_blockEnds[m_settledBlocks - 2] : 0;
        AddBlocks(m_text.mid(m_settled, target - m_settled), StartsAListItem(QStringView(m_text).mid(lastBlockAt)));
        m_settled = target;
        m_openBlockAt = m_view->document()->characterCount() - 1;
    }
    // The open block shows once the finished ones before it do.
    if (m_settledBlocks < m_blockEnds.size()) {
        FollowEnd();
        return true;
    }

    const qsizetype open = m_text.size() - m_settled;
    if (open > 0 && (open <= kOpenMarkdownChars || (quiet && open <= kQuietMarkdownChars))) {
        RemoveOpenBlock();
        AddBlocks(m_text.mid(m_settled), std::nullopt);
        m_open = Open::Markdown;
    } else if (open > 0) {
        if (m_open != Open::Plain) {
            RemoveOpenBlock();
            m_open = Open::Plain;
            m_plainRun = 0;
        }
        // A beat's worth at a time, as for the finished blocks.
        const qsizetype added = std::min(open - m_plainShown, kSettleChars);
        AddPlain(m_text.mid(m_settled + m_plainShown, added));
        m_plainShown += added;
        if (m_plainShown < open) {
            FollowEnd();
            return true;
        }
    }
    m_dirty = false;
    if (m_cut)
        AddFailureLine(TooLongText());
    FollowEnd();
    return false;
}

void StreamedMarkdown::FindBlockEnds()
{
    for (qsizetype lineEnd = m_text.indexOf(u'\n', m_scanned); lineEnd >= 0;
         lineEnd = m_text.indexOf(u'\n', m_scanned)) {
        const qsizetype lineStart = m_scanned;
        const QStringView line = QStringView(m_text).mid(lineStart, lineEnd - lineStart);
        m_scanned = lineEnd + 1;
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~")) {
            // A fence that opens after a blank line at the margin starts a block of its own (an indented one belongs to
            // the list item before it); what it holds ends none.
            if (!m_inFence && m_blankLineEnd >= 0 && !line.front().isSpace())
                m_blockEnds << lineStart;
            m_inFence = !m_inFence;
            m_blankLineEnd = -1;
            continue;
        }
        if (m_inFence)
            continue;
        if (trimmed.isEmpty()) {
            m_blankLineEnd = m_scanned;
            continue;
        }
        if (m_blankLineEnd >= 0 && StartsABlockOfItsOwn(line))
            m_blockEnds << lineStart;
        m_blankLineEnd = -1;
    }
}

void StreamedMarkdown::Rebuild()
{
    m_view->clear();
    m_lastList.clear();
    m_stale = false;
    m_settled = 0;
    m_settledBlocks = 0;
    m_openBlockAt = 0;
    m_open = Open::None;
    m_plainShown = 0;
}

void StreamedMarkdown::RemoveOpenBlock()
{
    if (m_open == Open::None)
        return;
    QTextCursor at(m_view->document());
    at.setPosition(m_openBlockAt);
    at.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    at.removeSelectedText();
    m_open = Open::None;
    m_plainShown = 0;
}

void StreamedMarkdown::AddBlocks(const QString& markdown, std::optional<bool> settledEndingInAList)
{
    QTextDocument part;
    part.setMarkdown(Shown(markdown));
    QTextCursor at(m_view->document());
    // A table is a frame of its own, which only a fragment carries over.
    if (!part.rootFrame()->childFrames().isEmpty()) {
        StartBlock(at, {}, {});
        at.insertFragment(QTextDocumentFragment(&part));
        if (settledEndingInAList)
            m_lastList.clear();
        return;
    }
    // Block by block, as a fragment put at the end of a document would not give its first block the block's form.
    QHash<QTextList*, QTextList*> lists;
    QTextList* lastOuter = nullptr;
    for (QTextBlock block = part.begin(); block.isValid(); block = block.next()) {
        StartBlock(at, Unbound(block.blockFormat()), Unbound(block.charFormat()));
        if (QTextList* list = block.textList()) {
            QTextList* mine = lists.value(list);
            // A later item of a loose list, shown apart from the items before it, goes on with their list.
            const bool goesOn = !mine && block == part.begin() && m_lastList &&
                                m_lastList->format().style() == list->format().style() &&
                                m_lastList->format().indent() == list->format().indent();
            if (mine || goesOn) {
                mine = mine ? mine : m_lastList.data();
                mine->add(at.block());
            } else {
                mine = at.createList(list->format());
            }
            lists.insert(list, mine);
            if (!lastOuter || mine->format().indent() <= lastOuter->format().indent())
                lastOuter = mine;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (const QTextFragment fragment = it.fragment(); fragment.isValid())
                at.insertText(fragment.text(), fragment.charFormat());
        }
    }
    if (settledEndingInAList)
        m_lastList = *settledEndingInAList ? lastOuter : nullptr;
}

void StreamedMarkdown::AddPlain(const QString& text)
{
    QTextCursor at(m_view->document());
    if (m_plainShown == 0) {
        StartBlock(at, {}, {});
        m_plainBlockChars = 0;
    }
    at.movePosition(QTextCursor::End);
    // A cursor starts a block at a CR as at an LF: a CR LF would show as an empty line.
    QString rest = Breakable(QString(text).remove(u'\r'), m_plainRun);
    while (!rest.isEmpty()) {
        qsizetype room = std::max<qsizetype>(1, kPlainBlockChars - m_plainBlockChars);
        // A character of two units stays in one block.
        if (room < rest.size() && rest[room - 1].isHighSurrogate())
            ++room;
        const QString part = rest.left(room);
        rest.remove(0, part.size());
        at.insertText(part, QTextCharFormat());
        const qsizetype lineBreak = part.lastIndexOf(u'\n');
        m_plainBlockChars = lineBreak < 0 ? m_plainBlockChars + part.size() : part.size() - lineBreak - 1;
        if (m_plainBlockChars >= kPlainBlockChars && !part.back().isHighSurrogate()) {
            at.insertBlock(QTextBlockFormat(), QTextCharFormat());
            m_plainBlockChars = 0;
        }
    }
}

void StreamedMarkdown::AddFailureLine(const QString& text)
{
    m_ended = true;
    QTextCursor at(m_view->document());
    StartBlock(at, {}, {});
    at.insertText(text, QTextCharFormat());
}

void StreamedMarkdown::FollowEnd()
{
    m_view->moveCursor(QTextCursor::End);
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

QString StreamedMarkdown::Shown(const QString& markdown) const
{
    int run = 0;
    // A line that ends in CR LF ends as one that ends in LF: a hard break after the CR would leave a blank line.
    const QString lines = QString(markdown).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return Breakable(m_hardLineBreaks ? WithHardLineBreaks(lines) : lines, run);
}
