/*
 * Checks a set of small widgets one by one, mostly by sending them input and reading back their
 * children, signals and geometry. Drop plays a complete file drop and serves both the drop area
 * and the upload area. Where a widget asks the user something, the test session supplies the
 * chosen file and records the messages shown. Tests of layout and of the arrow show the widget
 * first, since sizes and visibility mean little before that.
 */
#include "shell/controls/CopyTextWidget.h"
#include "shell/controls/DropableWidget.h"
#include "shell/controls/ElideLabel.h"
#include "shell/controls/HoverTooltipFilter.h"
#include "shell/controls/ImagePreviewItem.h"
#include "shell/controls/ItemButton.h"
#include "shell/controls/LyricGenDialogWidget.h"
#include "shell/controls/NavigationBar.h"
#include "shell/controls/ProgressDialog.h"
#include "shell/controls/UploadFileWidget.h"

#include "kit/Theme.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

/// Whether the widget took the files.
bool Drop(QWidget& widget, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    std::ranges::transform(paths, std::back_inserter(urls), &QUrl::fromLocalFile);
    data.setUrls(urls);
    QDragEnterEvent enter({5, 5}, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&widget, &enter);
    QDropEvent drop({5, 5}, Qt::CopyAction, &data, Qt::LeftButton, {});
    // As in a real drag, a widget that refuses the enter event is never sent the drop, so a
    // refusal gives false without a drop signal.
    return enter.isAccepted() && QApplication::sendEvent(&widget, &drop);
}

} // namespace

TEST(ProgressDialog, TheUserCancelsInThreeWaysUnlessForbiddenAndTheOwnerNever)
{
    using Ending = std::function<void(ProgressDialog&)>;
    const Ending button = [](auto& dialog) {
        QTest::mouseClick(dialog.template findChild<QPushButton*>(), Qt::LeftButton);
    };
    const Ending escape = [](auto& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); };
    // A close request from the window manager reaches Qt as a spontaneous close event, while
    // close() called in code sends one that is not. The dialog has to tell them apart: the first
    // is the user cancelling, the second the owner ending it.
    const Ending windowManager = [](auto& dialog) {
        QCloseEvent request;
        QSpontaneKeyEvent::setSpontaneous(&request);
        // sendEvent would clear the spontaneous mark, so the event goes straight to notify.
        qApp->notify(&dialog, &request);
    };
    // SetValue(100) ends the dialog without a cancel, even when closing is forbidden to the user.
    const Ending finished = [](auto& dialog) { dialog.SetValue(100); };
    const Ending closed = [](auto& dialog) { dialog.close(); };

    // A box that stays until its owner ends it tells the cancel and stays up.
    for (const auto& [ending, forbidden, stays, cancelled, stillOpen] : {std::tuple{button, false, false, true, false},
                                                                         {escape, false, false, true, false},
                                                                         {windowManager, false, false, true, false},
                                                                         {escape, true, false, false, true},
                                                                         {windowManager, true, false, false, true},
                                                                         {finished, true, false, false, false},
                                                                         {closed, false, false, false, false},
                                                                         {button, false, true, true, true},
                                                                         {escape, false, true, true, true},
                                                                         {windowManager, false, true, true, true},
                                                                         {closed, false, true, false, false}}) {
        ProgressDialog dialog("正在导出");
        const QSignalSpy cancels(&dialog, &ProgressDialog::Canceled);
        dialog.SetNoCloseButton(forbidden);
        dialog.SetStaysUntilEnded(stays);
        dialog.show();
        // Unlike SetValue(100), full progress set this way leaves the dialog up; the cases that
        // expect it still open depend on that.
        dialog.SetProgress(100);
        ending(dialog);
        // A cancel must show in both the flag and exactly one signal, so the same expectation is
        // used for the two.
        EXPECT_EQ(std::tuple(dialog.IsCancelled(), cancels.size() == 1, dialog.isVisible()),
                  std::tuple(cancelled, cancelled, stillOpen));
        if (stays && cancelled) {
            // Once told, a second cancel is no news.
            ending(dialog);
            EXPECT_EQ(cancels.size(), 1);
        }
    }
}

TEST(ProgressDialog, LaysItsPartsWhereTheDesignPutsThem)
{
    ProgressDialog dialog("正在导出");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    // Probes come in pairs one pixel either side of an edge: x 109 is outside the button and 110
    // inside, 209 inside and 210 outside, which makes it 100 wide.
    const auto colour = [&](int x, int y) { return QColor(shot.pixel(x, y)).name(); };
    const QString button = Theme::kButton.name();
    // The bar's ground, 10 high from y 100, and the cancel button's face, 40 high from y 140, both 2E2E2E.
    for (const auto& [x, y, expected] : {std::tuple{150, 99, false},
                                         {150, 100, true},
                                         {150, 109, true},
                                         {150, 110, false},
                                         {120, 139, false},
                                         {120, 140, true},
                                         {120, 179, true},
                                         {120, 180, false},
                                         {109, 160, false},
                                         {110, 160, true},
                                         {209, 160, true},
                                         {210, 160, false}})
        EXPECT_EQ(colour(x, y) == button, expected) << x << "," << y << " " << colour(x, y).toStdString();
    // Checks the button widget's own corner as well, since the colours alone would not tell which
    // widget painted them.
    EXPECT_EQ(dialog.findChild<QPushButton*>()->mapTo(&dialog, QPoint()), QPoint(110, 140));
}

// A failure told in the box (a download's, say) may take several lines; all of them are read, none under the bar.
TEST(ProgressDialog, ShowsEveryLineOfALongTextAboveTheBar)
{
    const QString path = "/home/someone/Documents/veldra/a-draft-with-a-rather-long-name/Medias/subtitle.srt";
    for (const QString& text :
         {QString("正在导出"), QString("草稿创建失败: 下载错误: 服务器上没有 2-subtitle.srt（HTTP 404）"),
          QString("草稿创建失败: 下载错误: 无法写入“%1”，请检查文件夹是否可写、磁盘空间是否充足").arg(path)}) {
        ProgressDialog dialog("正在导出");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const auto* label = dialog.findChild<QLabel*>();
        // Taken before the text is set, as the place that the short text must still have
        // afterwards.
        const QRect designed(label->mapTo(&dialog, QPoint()), label->size());
        dialog.SetText(text);
        const QRect words(label->mapTo(&dialog, QPoint()), label->size());
        const auto* bar = dialog.findChild<QProgressBar*>();
        const QRect plate = label->parentWidget()->geometry();
        EXPECT_LE(words.bottom(), bar->mapTo(&dialog, QPoint()).y()) << text.toStdString();
        EXPECT_GE(words.top(), plate.top()) << text.toStdString();
        // The label must be at least as tall as its wrapped text needs at its width, or the last
        // lines would be cut off.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << text.toStdString();
        // A run of text that cannot be broken makes the bounding rectangle wider than the label.
        // The long path has no spaces, so it is the case that would overflow here.
        EXPECT_LE(label->fontMetrics().boundingRect(words, Qt::TextWordWrap, label->text()).width(), words.width())
            << text.toStdString();
        if (text == "正在导出")
            EXPECT_EQ(words, designed);
    }
}

TEST(ClickableLabel, ADoubleClickIsOneClick)
{
    ElideLabel label;
    const QSignalSpy clicks(&label, &ClickableLabel::clicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    // Follows the first click at once, as the second half of a double click does, and must add no
    // signal.
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
}

TEST(Drops, OnlyFilesOfTheAcceptedKindsAreTaken)
{
    DropableWidget area;
    area.SetAcceptedSuffixes({"png"});
    const QSignalSpy drops(&area, &DropableWidget::fileDroped);
    EXPECT_FALSE(Drop(area, {"/a/notes.txt"}));
    // One file of an accepted kind is enough for the drop to be taken, but only that file is
    // reported. Suffixes match whatever their case, so "PNG" passes for "png".
    EXPECT_TRUE(Drop(area, {"/a/notes.txt", "/a/图.PNG"}));
    EXPECT_EQ(drops, (QList<QVariantList>{{QStringList{"/a/图.PNG"}}}));
}

TEST(UploadArea, ShowsADroppedVideoRefusesALongerOneAndEmptiesAgain)
{
    test::AppSession session;
    const QString video = test::MakeVideo("short.MP4", {.frames = 10});
    UploadFileWidget area;
    area.show();
    const QSignalSpy changes(&area, &UploadFileWidget::videoChanged);
    ASSERT_TRUE(Drop(area, {video}));
    EXPECT_EQ(area.findChild<ImageWidget*>()->Image().size(), QSize(320, 180));

    // With the limit at one second, the 90 frame video offered through the change button is too
    // long. The refusal shows a message and keeps the video dropped before.
    area.findChild<ImagePreviewItem2*>()->maxVideoSeconds = 1;
    session.prompts.files = {{test::MakeVideo("long.mp4", {.frames = 90})}};
    area.findChild<QPushButton*>("pushButton_change")->click();
    EXPECT_EQ(session.prompts.texts, QStringList{"文件超过最大时长1秒限制"});
    EXPECT_EQ(area.getUploadedFile(), video);

    area.findChild<QPushButton*>("pushButton_del")->click();
    // Two changes in all: the dropped video and the empty path after the deletion. The refused
    // video is not among them.
    EXPECT_EQ(changes, (QList<QVariantList>{{video}, {QString()}}));
    EXPECT_EQ(area.getUploadedFile(), "");
}

TEST(ItemButton, ACaptionThatWrapsGetsTheHeightOfItsLinesBelowTheButton)
{
    test::AppSession session;
    for (const bool wraps : {false, true}) {
        ItemButton tile;
        tile.button()->setText("Repair video");
        tile.label()->setText(wraps ? "Add an MP4 of up to 300 MB" : "Load past videos");
        tile.label()->setWordWrap(wraps);
        tile.setFixedSize(130, 112);
        ASSERT_TRUE(test::ShowActive(tile));
        const QLabel* caption = tile.label();
        // A wrapped caption's height depends on the width it was given, so it is asked for at that
        // width; a caption on one line has its size hint.
        const int needed = wraps ? caption->heightForWidth(caption->width()) : caption->sizeHint().height();
        EXPECT_GE(caption->height(), needed) << wraps;
        EXPECT_GE(caption->geometry().top(), tile.button()->geometry().bottom()) << wraps;
    }
}

TEST(NavigationBar, SelectsOnThePressAndOffersAnArrowOnlyWhenItOverflows)
{
    U7::NavigationBar bar;
    for (int i = 0; i < 9; ++i)
        bar.AddButton(Theme::Icon("ComboArrow.png"), Theme::Icon("ComboArrow.png"), "Category", i == 1);
    bar.FinishAddButton();
    bar.resize(900, 52);
    ASSERT_TRUE(test::ShowActive(bar));
    const QSignalSpy clicks(&bar, &U7::NavigationBar::buttonClicked);
    // A press without a release, so the signal cannot be coming from a completed click.
    QTest::mousePress(bar.findChildren<U7::NavigationButton*>().at(2), Qt::LeftButton);
    EXPECT_EQ(clicks, (QList<QVariantList>{{2}}));

    auto* arrow = bar.findChild<QPushButton*>("navArrow");
    EXPECT_FALSE(arrow->isVisible());
    bar.resize(250, 52);
    ASSERT_TRUE(test::WaitUntil([&] { return arrow->isVisible(); }));
    const QScrollBar* scroll = bar.findChild<QAbstractScrollArea*>()->horizontalScrollBar();
    // Lets the layout after the resize finish, so that the scroll range is up to date before the
    // arrow uses it.
    QCoreApplication::processEvents();
    arrow->click();
    // The scrolling may take time, so the end is waited for, whereas resetUI has to be back at 0
    // as soon as it returns.
    EXPECT_TRUE(test::WaitUntil([&] { return scroll->value() == scroll->maximum(); }));
    bar.resetUI();
    EXPECT_EQ(scroll->value(), 0);
}

TEST(StreamedText, TheAnswerReplacesTheReasoningAndIsWhatIsCopied)
{
    CopyTextWidget2 card;
    // Reasoning pieces are joined behind one heading. The first piece of the answer then replaces
    // heading and reasoning together, and the copy button takes the answer alone.
    card.appendReasoningResponse("a");
    card.appendReasoningResponse("b");
    EXPECT_EQ(card.shownText(), "思考过程：ab");
    card.appendAnswerResponse("c");
    EXPECT_EQ(card.shownText(), "c");
    QTest::mouseClick(card.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "c");
}

TEST(HoverTooltip, AppearsOnTheScreenAndGoesWithThePointer)
{
    QWidget widget;
    widget.setGeometry(0, 0, 50, 50);
    HoverTooltipFilter filter;
    filter.registerWidget(&widget, {.text = "tip", .showDelayMs = 1});
    // Takes the first visible top-level window for the tooltip. That works because the hovered
    // widget is itself a top-level one and is never shown.
    const auto tooltip = []() -> QWidget* {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto found = std::ranges::find_if(windows, &QWidget::isVisible);
        return found == windows.end() ? nullptr : *found;
    };
    QEnterEvent enter({}, {}, {});
    QApplication::sendEvent(&widget, &enter);
    ASSERT_TRUE(test::WaitUntil(tooltip));
    // The widget sits at the very top of the screen, so a tooltip placed above it would have a
    // negative y.
    EXPECT_GE(tooltip()->y(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
    // There is no wait here: the tooltip must be gone by the time the leave event has been
    // handled.
    EXPECT_FALSE(tooltip());
}

TEST(LyricResultDialog, ShowsTheReasoningThenTheAnswerAndSendsWhatIsOnShow)
{
    LyricGenResultDialogWidget dialog;
    QSignalSpy sent(&dialog, &LyricGenResultDialogWidget::lyricResultSend);
    const auto shown = [&] { return dialog.text().trimmed(); };
    dialog.appendReasoningResponse("a");
    dialog.appendReasoningResponse("b");
    EXPECT_EQ(shown(), "ab");
    // A text in between is no piece: the next piece shows the pieces so far.
    dialog.setContent("出错了...");
    EXPECT_EQ(shown(), "出错了...");
    dialog.appendReasoningResponse("c");
    EXPECT_EQ(shown(), "abc");
    // The dialog gives back the Markdown source, not the rendered text, so the asterisks must
    // survive both here and in what is sent.
    dialog.appendAnswerResponse("**d**");
    EXPECT_EQ(shown(), "**d**");
    dialog.findChild<QPushButton*>("pushButton")->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toString().trimmed(), "**d**");

    // Starts a new answer: without the earlier pieces forgotten, "e" would be shown behind
    // "**d**".
    dialog.clearCache();
    dialog.appendAnswerResponse("e");
    EXPECT_EQ(shown(), "e");
    dialog.setSendBtnEnabled(false);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("pushButton")->isEnabled());
}
