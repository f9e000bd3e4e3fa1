#include "shell/controls/CopyTextWidget.h"
#include "shell/controls/LyricGenDialogWidget.h"
#include "shell/controls/StreamedMarkdown.h"

#include "support/AppSession.h"
#include "support/Wait.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace test;
using namespace std::chrono_literals;

namespace {

/// A view of a streamed answer, through the door its page feeds.
struct View {
    std::unique_ptr<QWidget> widget;
    std::function<void(const QString&)> append;
    QTextEdit* text;
};

struct ViewKind {
    const char* name;
    std::function<View()> make;
};

const ViewKind kViews[] = {
    {"ScriptBlock",
     [] {
         auto* card = new CopyTextWidget2;
         card->resize(360, 500);
         return View{std::unique_ptr<QWidget>(card),
                     [card](const QString& piece) { card->appendAnswerResponse(piece); },
                     card->findChild<QTextEdit*>()};
     }},
    {"WritingDialog",
     [] {
         auto* dialog = new LyricGenResultDialogWidget;
         return View{std::unique_ptr<QWidget>(dialog),
                     [dialog](const QString& piece) { dialog->appendAnswerResponse(piece); },
                     dialog->findChild<QTextEdit*>("textEdit")};
     }},
};

/// What a document shows, block by block: the text, its heading level and whether it is a list item. Empty blocks
/// and the breaks that the view adds to an endless word are left out.
QStringList Blocks(const QTextDocument& document)
{
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text().remove(QChar(0x200B)).trimmed();
        if (text.isEmpty())
            continue;
        blocks << QString("%1|%2|%3")
                      .arg(block.blockFormat().headingLevel())
                      .arg(block.textList() ? "item" : "")
                      .arg(text);
    }
    return blocks;
}

/// The text of all blocks end to end: a long paragraph may be shown in several.
QString Flat(const QStringList& blocks)
{
    QString text;
    for (const QString& block : blocks)
        text += block.section(u'|', 2);
    return text;
}

QStringList BlocksOf(const QString& markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown);
    return Blocks(document);
}

/// An answer of many pieces, as a service streams it.
struct Answer {
    const char* name;
    std::function<QStringList()> pieces;
    /// Whether its blocks are short enough to show each as one.
    bool blockByBlock = false;
};

const Answer kAnswers[] = {
    // An ordinary long answer: 2000 short sentences in paragraphs under headings, with lists.
    {"TwoThousandSentences",
     [] {
         QStringList pieces;
         for (int i = 0; i < 2000; ++i) {
             QString piece = QString("第%1句，一个简短的句子。").arg(i);
             if (i % 100 == 0)
                 piece = QString("## 第%1节\n\n").arg(i / 100) + piece;
             if (i % 10 == 9)
                 piece += "\n\n";
             if (i % 100 == 50)
                 piece += "- 要点一\n- 要点**二**\n\n";
             pieces << piece;
         }
         return pieces;
     },
     true},
    // Past the bound: 500 paragraphs of 1000 characters, one paragraph of as many, and one endless word.
    {"Paragraphs",
     [] {
         QStringList pieces;
         for (int i = 0; i < 500; ++i)
             pieces << QString("word ").repeated(199) + "end\n\n";
         return pieces;
     },
     true},
    {"OneParagraph", [] { return QStringList(500, QString("一段很长的话，").repeated(142) + "结束。"); }},
    {"OneWord", [] { return QStringList(500, QString(1000, QChar('x'))); }},
};

class StreamedAnswer : public testing::TestWithParam<std::tuple<ViewKind, Answer>> {};

// However long and however fast, the answer shows as it comes without holding the window, ends whole, and an answer
// past the bound ends with the line that says so.
TEST_P(StreamedAnswer, ShowsAsItComesWithoutHoldingTheWindowAndEndsWhole)
{
    const AppSession session;
    const auto& [kind, answer] = GetParam();
    View view = kind.make();
    view.widget->show();
    const QStringList pieces = answer.pieces();
    const QString whole = pieces.join(QString());

    const Heartbeat heartbeat;
    // Ten pieces a turn of the event loop, as a fast service's bursts arrive.
    qsizetype fed = 0;
    QTimer feed;
    feed.callOnTimeout([&] {
        for (int i = 0; i < 10 && fed < pieces.size(); ++i)
            view.append(pieces[fed++]);
    });
    feed.start(0);
    bool showedAsItCame = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            showedAsItCame = showedAsItCame || (fed < pieces.size() && !view.text->toPlainText().isEmpty());
            return fed == pieces.size();
        },
        60s));
    feed.stop();
    const bool cut = whole.size() > StreamedMarkdown::kMaxChars;
    const QStringList expected = BlocksOf(cut ? whole.left(StreamedMarkdown::kMaxChars) : whole);
    const QString tooLong = cut ? StreamedMarkdown::TooLongText() : QString();
    const auto shown = [&] { return Blocks(*view.text->document()); };
    ASSERT_TRUE(WaitUntil([&] { return Flat(shown()) == Flat(expected) + tooLong; }, 30s))
        << shown().size() << " blocks, ending " << shown().mid(shown().size() - 2).join("\n").toStdString();
    if (answer.blockByBlock)
        EXPECT_EQ(shown().mid(0, expected.size()), expected);
    if (cut)
        EXPECT_EQ(shown().last(), "0||" + tooLong);
    RecordProperty("longest_gap_ms", static_cast<int>(heartbeat.LongestGap().count()));
    EXPECT_LT(heartbeat.LongestGap(), 250ms);
    EXPECT_TRUE(showedAsItCame);
}

INSTANTIATE_TEST_SUITE_P(, StreamedAnswer, testing::Combine(testing::ValuesIn(kViews), testing::ValuesIn(kAnswers)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(StreamedAnswerText, BlocksThatComeInPiecesShowAsTheWholeTextWould)
{
    const AppSession session;
    CopyTextWidget2 card;
    // A loose list, a fence with a blank line inside and a table, cut into pieces of three characters.
    const QString markdown = "# 标题\n\n1. 一\n\n2. 二\n\n```\ncode\n\nmore\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
                             "结尾 **粗**\n";
    for (qsizetype at = 0; at < markdown.size(); at += 3)
        card.appendAnswerResponse(markdown.mid(at, 3));
    card.shownText();
    EXPECT_EQ(Blocks(*card.findChild<QTextEdit*>()->document()), BlocksOf(markdown));
}

} // namespace
