#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextList>
#include <QTimer>

class QMimeData;
class QTextEdit;

/// Shows in a text view Markdown that a service streams piece by piece, at a cost that grows with the text's length:
/// the pieces are gathered and shown once a beat, and only what is new is laid out. The text is read in blocks that end
/// at a blank line; each finished block is laid out once and kept, and only the block still open is laid out again.
/// A text longer than kMaxChars is cut there and ends with a line that says so, as a failure ends it.
///
/// Lives on the GUI thread beside its view, which it writes alone.
class StreamedMarkdown : public QObject {
    Q_OBJECT

public:
    /// Far more than any answer that a page shows, short enough to be laid out without holding the window.
    static constexpr qsizetype kMaxChars = 200'000;

    /// With `hardLineBreaks` each line break inside a paragraph is kept, as a lyric or a script is written line by
    /// line; without, lines join as Markdown joins them.
    StreamedMarkdown(QTextEdit* view, bool hardLineBreaks);

    /// Adds a piece to the text, to be shown at the next beat. Ignored once the text has ended with a failure.
    void Append(const QString& piece);
    /// Shows this text in place of what is on show, at once, and keeps the pieces: the next piece shows them all.
    void Show(const QString& markdown);
    /// Forgets the pieces from the next one on, which starts a new text; until then what has come is shown, and stays.
    void Reset();
    /// Shows what waits, then ends the text with this line; later pieces are ignored until Reset.
    void EndWithFailure(const QString& text);
    /// Shows at once all that waits.
    void Flush();

    /// The text received so far, at most kMaxChars long; after Reset, until the next piece, the one before.
    const QString& Text() const { return m_text; }
    /// Whether the text was longer than kMaxChars.
    bool Cut() const { return m_cut; }

    /// The line that ends a text cut at kMaxChars.
    static QString TooLongText();
    /// The text forms of what a view gives to a copy, a cut or a drag, without the breaks added to endless words.
    static QMimeData* WithoutAddedBreaks(const QMimeData& data);

private:
    /// Brings the view up to date, or part of the way; true when more waits for the next beat. A quiet stream's open
    /// block is laid out as Markdown.
    bool Render(bool quiet);
    /// Finds the ends of the blocks among the lines that have arrived whole.
    void FindBlockEnds();
    void StartAfresh();
    void Rebuild();
    void RemoveOpenBlock();
    /// Lays out `markdown` and adds its blocks at the end of the view. For finished blocks, says whether the last of
    /// them is a list, which a later item then goes on with.
    void AddBlocks(const QString& markdown, std::optional<bool> settledEndingInAList);
    void AddPlain(const QString& text);
    void AddFailureLine(const QString& text);
    void FollowEnd();
    QString Shown(const QString& markdown) const;

    QTextEdit* const m_view;
    const bool m_hardLineBreaks;
    QTimer m_beat;
    QTimer m_quiet;
    QString m_text;
    bool m_cut = false;
    bool m_ended = false;
    /// Reset was asked: the next piece starts a new text.
    bool m_restart = false;
    /// Pieces have come since the last render.
    bool m_dirty = false;
    /// The view still shows something else (a placeholder, an earlier text): the next render starts afresh.
    bool m_stale = true;

    /// Where the lines not yet read for block ends begin, and what they are inside.
    qsizetype m_scanned = 0;
    bool m_inFence = false;
    qsizetype m_blankLineEnd = -1;
    /// Where the text's finished blocks end, in order.
    QList<qsizetype> m_blockEnds;

    /// How much of the text is on show as finished blocks, and where the view's open block starts.
    qsizetype m_settled = 0;
    qsizetype m_settledBlocks = 0;
    int m_openBlockAt = 0;
    /// How the open block is on show: not at all, laid out as Markdown, or as plain text of that many characters.
    enum class Open { None, Markdown, Plain } m_open = Open::None;
    /// The list that the finished blocks end in, if they do.
    QPointer<QTextList> m_lastList;
    qsizetype m_plainShown = 0;
    qsizetype m_plainBlockChars = 0;
    int m_plainRun = 0;
};

/// A view of a streamed answer: what leaves it by a copy, a cut or a drag of a selection is the text, without the
/// breaks that StreamedMarkdown adds to an endless word.
template <typename Edit>
class StreamedMarkdownView : public Edit {
public:
    using Edit::Edit;

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        const std::unique_ptr<QMimeData> data(Edit::createMimeDataFromSelection());
        return StreamedMarkdown::WithoutAddedBreaks(*data);
    }
};
