/*
 * Breaks a subtitle into lines by estimating from its pixel width how many characters fit the
 * frame. Text with two or more clauses is filled clause by clause, and other text goes straight to
 * the word wrap, which cuts by character count when there are few words. The line length has to be
 * at least 1, or the character cut would never advance; WrapSubtitle ensures that.
 */
#include "text/clip/SubtitleWrap.h"

#include "foundation/U7StringUtility.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QString WrapCharacters(const QString& text, qsizetype lineLength)
{
    QStringList lines;
    for (qsizetype start = 0; start < text.size(); start += lines.last().size()) {
        // A surrogate pair takes two units, so the line grows by one unit rather than part them.
        const bool splitsPair = start + lineLength < text.size() && text[start + lineLength].isLowSurrogate();
        lines << text.mid(start, lineLength + (splitsPair ? 1 : 0));
    }
    return lines.join(u'\n');
}

/// Between words when there are more than `wordThreshold` of them.
QString WrapSubtitleText(const QString& text, int wordThreshold, qsizetype lineLength)
{
    QStringList words = text.split(u' ');
    if (words.size() <= wordThreshold)
        return WrapCharacters(text, lineLength);

    QString wrapped;
    QString line = words.takeFirst();
    for (const QString& word : words) {
        line += u' ';
        // A word longer than the limit stays whole. With a limit of 5, "aa bb cc" breaks before
        // "cc", and the space stays at the end of the first line.
        if (line.size() + word.size() > lineLength)
            wrapped += std::exchange(line, {}) + u'\n';
        line += word;
    }
    return wrapped + line;
}

QString WrapClauses(const QString& text, const std::vector<U7StringUtility::TextSegment>& clauses, qsizetype lineLength)
{
    // The clauses' own texts have lost their white space, so each is cut from the text again.
    QString wrapped;
    QString line;
    qsizetype previousEnd = 0;
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        const qsizetype next = i + 1 < clauses.size() ? clauses[i + 1].start : text.size();
        const QString clause = text.sliced(clauses[i].start, next - clauses[i].start).trimmed();
        const qsizetype start = text.indexOf(clause, clauses[i].start);
        const QString gap = i == 0 ? QString() : text.sliced(previousEnd, start - previousEnd);
        previousEnd = start + clause.size();

        // A line break already in the gap is kept as a break; other white space is dropped where a
        // new line starts.
        if (i > 0 && (gap.contains(u'\n') || line.size() + gap.size() + clause.size() > lineLength))
            wrapped += std::exchange(line, {}) + u'\n';
        else
            line += gap;
        line += WrapSubtitleText(clause, 1, lineLength);
    }
    return wrapped + line;
}

} // namespace

QString WrapSubtitle(const QString& text, int textWidth, int frameWidth)
{
    if (text.isEmpty() || frameWidth < 1)
        return text;
    const std::vector<U7StringUtility::TextSegment> clauses = U7StringUtility::advancedSplitByPunctuation(text);
    if (clauses.size() < 2) {
        // The width is counted a fifth larger: 1500 pixels in a frame of 1000 give 1.8, so 2
        // lines, and 30 characters get a limit of 15.
        const int lineCount = std::max(1, static_cast<int>(std::ceil(textWidth * 1.2 / frameWidth)));
        return WrapSubtitleText(text, lineCount, std::max<qsizetype>(text.size() / lineCount, 1));
    }
    // For 40 characters in 1200 pixels, each takes 30; a frame of 600 fits 20, and the limit
    // becomes 16.
    const qsizetype pixelsPerCharacter = std::max<qsizetype>(textWidth / text.size(), 1);
    const qsizetype fitting = frameWidth / pixelsPerCharacter;
    return WrapClauses(text, clauses,
                       std::max<qsizetype>(static_cast<qsizetype>(static_cast<double>(fitting) * 0.8), 1));
}
