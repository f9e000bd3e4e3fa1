#include "shell/controls/CopyTextWidget.h"
#include "shell/controls/LyricGenDialogWidget.h"
#include "shell/controls/StreamedMarkdown.h"

#include "support/AppSession.h"
#include "support/Wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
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

namespace {

/// What a document shows, block by block, in full: heading, list, indent and item, code, table cell, quote, the form
/// of each run and the text. Empty blocks and the breaks that the view adds to an endless word are left out.
QStringList Form(const QTextDocument& document)
{
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text().remove(QChar(0x200B));
        if (text.trimmed().isEmpty())
            continue;
        const QTextBlockFormat format = block.blockFormat();
        QString runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat chars = it.fragment().charFormat();
            runs += QString("[%1%2%3]")
                        .arg(chars.fontWeight() > QFont::Normal ? "b" : "")
                        .arg(chars.fontItalic() ? "i" : "")
                        .arg(chars.fontFixedPitch() ? "m" : "");
        }
        const QTextList* list = block.textList();
        blocks << QString("h%1 list%2/%3/%4 code%5 table%6 quote%7 margins%8/%9 %10 %11")
                      .arg(format.headingLevel())
                      .arg(list ? list->format().indent() : 0)
                      .arg(list ? int(list->format().style()) : 0)
                      .arg(list ? list->itemNumber(block) : -1)
                      .arg(format.hasProperty(QTextFormat::BlockCodeFence))
                      .arg(QTextCursor(block).currentTable() != nullptr)
                      .arg(format.intProperty(QTextFormat::BlockQuoteLevel))
                      .arg(format.topMargin())
                      .arg(format.bottomMargin())
                      .arg(runs, text);
    }
    return blocks;
}

/// A view of a streamed answer that is brought up to date after every piece, so that each block is laid out alone.
struct PieceView {
    std::unique_ptr<QWidget> widget;
    QTextEdit* text;
    std::function<void(const QString&)> append;
    std::function<void(const QString&)> showWhole;
};

PieceView MakePieceView(int kind)
{
    if (kind == 0) {
        auto* card = new CopyTextWidget2;
        return {std::unique_ptr<QWidget>(card), card->findChild<QTextEdit*>(),
                [card](const QString& piece) {
                    card->appendAnswerResponse(piece);
                    card->shownText();
                },
                [card](const QString& whole) { card->setContent(whole); }};
    }
    auto* dialog = new LyricGenResultDialogWidget;
    return {std::unique_ptr<QWidget>(dialog), dialog->findChild<QTextEdit*>("textEdit"),
            [dialog](const QString& piece) {
                dialog->appendAnswerResponse(piece);
                dialog->text();
            },
            [dialog](const QString& whole) { dialog->setContent(whole); }};
}

struct FormCase {
    const char* name;
    QString markdown;
};

const FormCase kFormCases[] = {
    {"HeadingTableAndEmoji", "# 标题😀\n\n| a | b |\n|---|---|\n| 1 | 2😀 |\n\n结尾😀😀\n"},
    {"CodeInAListItem", "1. 安装：\n\n   ```bash\n   pip install x\n\n   run\n   ```\n\n2. 运行\n\n完\n"},
    {"NestedLists", "- 一\n  - 二\n    - 三\n- 四\n\n段落\n\n1. a\n2. b\n   1. c\n"},
    {"QuoteRuleAndRuns", "> 引用\n>\n> 第二段\n\n正文 **粗** *斜* `码`\n\n---\n\n尾\n"},
    {"LooseLists", "1. 一\n\n2. 二\n   - 甲\n\n   - 乙\n\n3. 三\n\n段落\n\n4. 四\n\n- 子\n\n- 丑\n\n1) 寅\n"},
    {"CrLf", "第一行\r\n第二行\r\n\r\n## 头\r\n\r\n- a\r\n- b\r\n\r\n```\r\ncode\r\n\r\nmore\r\n```\r\n"},
};

class StreamedForm : public testing::TestWithParam<std::tuple<int, FormCase>> {};

// Each block laid out as it ends, pieces of three characters splitting lines, fences, pairs of UTF-16 units and line
// ends, shows as the whole answer shown at once would; an answer with CRLF line ends shows as with LF ones.
TEST_P(StreamedForm, ShowsAsTheWholeAnswerShownAtOnce)
{
    const AppSession session;
    const auto& [kind, answer] = GetParam();
    PieceView streamed = MakePieceView(kind);
    for (qsizetype at = 0; at < answer.markdown.size(); at += 3)
        streamed.append(answer.markdown.mid(at, 3));
    PieceView whole = MakePieceView(kind);
    whole.showWhole(QString(answer.markdown).replace("\r\n", "\n"));
    EXPECT_EQ(Form(*streamed.text->document()).join('\n').toStdString(),
              Form(*whole.text->document()).join('\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(, StreamedForm, testing::Combine(testing::Values(0, 1), testing::ValuesIn(kFormCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == 0 ? "ScriptBlock_" : "WritingDialog_") +
                                    std::get<1>(info.param).name;
                         });

// A loose list too long to lay out as one block is shown item by item, and ends as the one list that it is.
TEST(StreamedAnswerText, ALongLooseListEndsAsOneList)
{
    const AppSession session;
    QString markdown;
    for (int i = 1; i <= 1000; ++i)
        markdown +=
            QString("%1. 第%1项，**重点**，一个不太短的句子，把这一项写得长一些，再长一些，写到六十个字左右。\n\n")
                .arg(i);
    ASSERT_GT(markdown.size(), 50'000);
    PieceView streamed = MakePieceView(0);
    auto* card = static_cast<CopyTextWidget2*>(streamed.widget.get());
    for (qsizetype at = 0; at < markdown.size(); at += 50)
        card->appendAnswerResponse(markdown.mid(at, 50));
    card->shownText();
    PieceView whole = MakePieceView(0);
    whole.showWhole(markdown);
    EXPECT_EQ(Form(*streamed.text->document()).join('\n').toStdString(),
              Form(*whole.text->document()).join('\n').toStdString());
}

// The breaks that keep an endless word from holding the layout stay in the view: a copy of a selection carries none,
// in any of its forms.
TEST(StreamedAnswerText, CopiesOfASelectionCarryNoAddedBreaks)
{
    const AppSession session;
    const QString word(500, QChar('x'));
    for (int kind = 0; kind < 2; ++kind) {
        PieceView view = MakePieceView(kind);
        view.append("前言 " + word + "\n\n```\n" + word + "\n```\n\n" + word);
        ASSERT_TRUE(view.text->toPlainText().contains(QChar(0x200B)));
        view.text->selectAll();
        view.text->copy();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_TRUE(copied->text().contains(word));
        for (const QString& format : copied->formats())
            EXPECT_FALSE(QString::fromUtf8(copied->data(format)).contains(QChar(0x200B))) << format.toStdString();
        EXPECT_FALSE(copied->text().contains(QChar(0x200B)));
        EXPECT_FALSE(copied->html().contains(QChar(0x200B)));
    }
}

// A paragraph too long to lay out as Markdown is shown as plain text in blocks of its own; none of them splits a
// character of two UTF-16 units, however the pieces fall, and a CR LF line end starts one line, not two.
TEST(StreamedAnswerText, ALongParagraphShownPlainKeepsEveryCharacterWhole)
{
    const AppSession session;
    CopyTextWidget2 card;
    const QString half = QString("😀").repeated(12'500);
    const QString paragraph = "a" + half + "\r\n" + half;
    for (qsizetype at = 0; at < paragraph.size(); at += 1001)
        card.appendAnswerResponse(paragraph.mid(at, 1001));
    EXPECT_EQ(card.shownText().remove(u'\n').toStdString(), ("a" + half + half).toStdString());
    const QTextDocument& shown = *card.findChild<QTextEdit*>()->document();
    ASSERT_GT(shown.blockCount(), 1);
    for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        EXPECT_FALSE(text.isEmpty() || text.back().isHighSurrogate() || text.front().isLowSurrogate())
            << "block " << block.blockNumber();
    }
}

} // namespace
