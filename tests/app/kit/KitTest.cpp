/*
 * Checks the shared widgets of the interface with real windows and simulated input: frameless
 * windows, the flow layout, rounded pictures, message boxes, menus and the download dialog. Calls
 * that block in a modal loop are answered by a timer queued beforehand, which finds the open box
 * as the active modal widget. The download tests replace the process-wide handlers in
 * UserPrompts::Current() and put the unanswered ones back at their end, so that later tests do not
 * meet them.
 */
#include "foundation/UserPrompts.h"
#include "kit/FlowLayout.h"
#include "kit/FramelessWindows.h"
#include "kit/Prompts.h"
#include "kit/RoundMenu.h"
#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"
#include "kit/U7UIUtility.h"
#include "services/U7FileUtilityDialogs.h"

#include "api/Downloads.h"
#include "support/AppInput.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(FramelessWindow, ItsSurfaceMovesItAndItsEdgesResizeItDownToItsMinimum)
{
    struct Case {
        QPoint from, travel;
        QRect geometry;
    };
    // The window starts at (300, 300) with 400 by 300 pixels. The cases drag its surface, its
    // bottom right corner, its top left corner and its left edge. In the last, 390 pixels would
    // leave a width of 10, so the left edge stops at 500, where the minimum of 200 still ends at
    // the old right edge of 700.
    for (const Case& drag : {Case{{100, 100}, {30, -20}, {330, 280, 400, 300}},
                             {{398, 298}, {50, 10}, {300, 300, 450, 310}},
                             {{2, 2}, {-40, 30}, {260, 330, 440, 270}},
                             {{2, 150}, {390, 0}, {500, 300, 200, 300}}}) {
        FramelessWindow window;
        window.setMinimumSize(200, 100);
        window.setGeometry(300, 300, 400, 300);
        QTest::mousePress(&window, Qt::LeftButton, {}, drag.from);
        QTest::mouseMove(&window, drag.from + drag.travel);
        EXPECT_EQ(window.geometry(), drag.geometry) << drag.travel.x();
        QTest::mouseRelease(&window, Qt::LeftButton);
    }
}

TEST(Dialog, IsNotDraggedByAPressWhoseReleaseAChildKept)
{
    // QWidget ignores a press it has no use for, so the press goes on to the dialog, while this
    // empty override leaves the release accepted. The dialog thus sees a press without its
    // release.
    struct Tile : QWidget {
        using QWidget::QWidget;
        void mouseReleaseEvent(QMouseEvent*) override {}
    };
    FramelessDialog dialog;
    dialog.resize(400, 300);
    (new Tile(&dialog))->setGeometry(0, 0, 100, 100);
    (new QPushButton(&dialog))->setGeometry(200, 200, 50, 50);
    ASSERT_TRUE(test::ShowActive(dialog));
    const QPoint place = dialog.pos();

    // Input goes to the window handle rather than to a widget, so that Qt picks the child under
    // the pointer and passes ignored events on to the parent.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, {50, 50});
    QTest::mousePress(dialog.windowHandle(), Qt::LeftButton, {}, {210, 210});
    // Two moves are needed: the button, which ends at x = 250, uses the first move outside itself
    // to come up and ignores the second, which then reaches the dialog with the left button still
    // held.
    for (const int x : {300, 310})
        QTest::mouseMove(dialog.windowHandle(), {x, 210});
    EXPECT_EQ(dialog.pos(), place);
}

TEST(FramelessDialogs, BelongToTheWindowTheyAreOpenedOver)
{
    // A window manager keeps a dialog above the window it belongs to only when it is marked a dialog with that
    // window as its owner; else a click on the owner buries a modal dialog and neither takes input.
    QWidget owner;
    ASSERT_TRUE(test::ShowActive(owner));
    FramelessDialog dialog(&owner);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();
    // A widget has no window handle until its native window is made, and the owner check below
    // goes through that handle.
    ASSERT_TRUE(dialog.windowHandle());
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
}

TEST(TopLevelWidget, IsAWindowOnShowAndNeverAMenu)
{
    // Neither widget is visible yet, so the first call has to find nothing, although a menu
    // without a parent is a top-level widget too.
    const QMenu menu;
    FramelessDialog start;
    EXPECT_EQ(U7UIUtility::GetTopLevelWidget(), nullptr);
    start.show();
    EXPECT_EQ(U7UIUtility::GetTopLevelWidget(), &start);
}

TEST(FlowLayout, WrapsAtItsWidthAndClosesTheGapOfAHiddenWidget)
{
    QWidget panel;
    auto* layout = new FlowLayout(&panel, true, true);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto* tile = new QWidget;
        tile->setFixedSize(100, 50);
        layout->addWidget(tile);
    }
    // Hidden before the panel is shown, the second tile must take neither a place nor a gap. The
    // two tiles left for the first row need 100 + 10 + 100 = 210 pixels, exactly the panel's
    // width, and the last one wraps to y = 50 + 10.
    layout->itemAt(1)->widget()->hide();
    panel.setFixedSize(210, 200);
    panel.show();
    EXPECT_EQ(layout->itemAt(2)->geometry().topLeft(), QPoint(110, 0));
    EXPECT_EQ(layout->itemAt(3)->geometry().topLeft(), QPoint(0, 60));
    // One pixel less lets no two tiles share a row: three rows of 50 and two gaps of 10 make 170.
    EXPECT_EQ(layout->heightForWidth(209), 170);
}

TEST(RoundedPictures, FitTheHeightAndSurviveAMissingPicture)
{
    const QPixmap portrait = QPixmap::fromImage(test::NumberedPicture({300, 600}, 0));
    // The 300 by 600 picture is scaled by 120 / 600 to fit the height, which gives 60 by 120. The
    // rounding leaves its corner pixels transparent.
    const QImage fitted = U7PixmapUtil::CreateRoundedPixmapWithRatio(portrait, {160, 120}, 10).toImage();
    EXPECT_EQ(fitted.size(), QSize(60, 120));
    EXPECT_EQ(fitted.pixelColor(0, 119).alpha(), 0);
    // This variant keeps the full 160 by 120 and centres the picture on black, from x = (160 - 60)
    // / 2 = 50 to 110. So x = 45 is background and x = 55 lies in the picture's lower left part.
    const QImage plate = U7PixmapUtil::CreateRoundedPixmapScaleWithRatio(portrait, {160, 120}, 10).toImage();
    EXPECT_EQ(plate.pixelColor(45, 100), QColor(Qt::black));
    EXPECT_EQ(plate.pixel(55, 100), test::kBottomLeft);

    // Without a picture, the first function gives a null pixmap, while the second still gives a
    // plate of the requested size, so a caller's layout keeps its measure.
    EXPECT_TRUE(U7PixmapUtil::CreateRoundedPixmapWithRatio({}, {160, 120}, 10).isNull());
    EXPECT_EQ(U7PixmapUtil::CreateRoundedPixmapScaleWithRatio({}, {160, 120}, 10).size(), QSize(160, 120));
}

TEST(Prompts, ReturnSaysYesAndEscapeNo)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Question blocks until it is answered, so the key press is queued first and delivered by
        // the box's own event loop.
        QTimer::singleShot(0, [key] { QTest::keyClick(QApplication::activeModalWidget(), key); });
        EXPECT_EQ(Prompts::Question(nullptr, "title", "text"), key == Qt::Key_Return);
    }
}

TEST(Prompts, AFolderToSaveInIsMadeWhenItsNameIsTyped)
{
    const QString start = test::ScratchPath("drafts");
    ASSERT_TRUE(QDir().mkpath(start));
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // A failed assertion here leaves only this lambda, not the test; the dialog then stays
        // open until the timer below closes it.
        ASSERT_TRUE(name);
        // The typed name has two levels, neither of which exists, so accepting it has to create
        // the parent as well.
        name->setText("新草稿/副本");
        QTest::keyClick(name, Qt::Key_Return);
    });
    // A box that says the folder is not there, and the dialog under it, would otherwise wait for ever.
    QTimer::singleShot(std::chrono::seconds(2), [] {
        while (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    EXPECT_EQ(Prompts::Folder(nullptr, "Save veldra project to", start), start + "/新草稿/副本");
    EXPECT_TRUE(QFileInfo(start + "/新草稿/副本").isDir());
}

TEST(Prompts, AWarningWithAShortTextIsStillWideEnoughForItsTitle)
{
    const QString title = "链接下载";
    int width = 0;
    int titleWidth = 0;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // The box is gone once Warning returns, so its measures are taken while it is open.
        width = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(title);
        QTest::keyClick(box, Qt::Key_Return);
    });
    Prompts::Warning(nullptr, title, "下载失败");
    // Beside the title, a title bar holds an icon, three buttons and the spaces between them.
    EXPECT_GE(width, titleWidth + 4 * 24 + 2 * 16);
}

TEST(Prompts, AOneLineMessageEndsAsFarFromTheBoxsRightEdgeAsItStartsFromTheIcon)
{
    Theme::Apply();
    const QString text = "上传图片总数量不能超过14张。已有图片0张，新上传图片15张";
    // Negative values stand for labels that were not found, so the check that the gap is above 0
    // fails if the box lacks either of the two object names that Qt gives them.
    int iconGap = -1;
    int rightRoom = -1;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        const auto* icon = box->findChild<QLabel*>("qt_msgboxex_icon_label");
        if (label && icon) {
            iconGap = label->x() - icon->geometry().right();
            // The end of the text is computed from its font metrics, since the label may be wider
            // than the text it holds.
            const int textEnd =
                label->x() + label->contentsRect().left() + label->fontMetrics().horizontalAdvance(text);
            rightRoom = box->width() - textEnd;
        }
        QTest::keyClick(box, Qt::Key_Return);
    });
    Prompts::Information(nullptr, "图片超出上限", text);
    ASSERT_GT(iconGap, 0);
    EXPECT_GE(rightRoom, iconGap);
}

// Closing a draft takes along the boxes that told of its own work, and no other: a file saved elsewhere that failed, or
// where a file was put, is news the user must still find over the window.
TEST(Prompts, ClosingADraftTakesAlongOnlyTheBoxesThatToldOfIt)
{
    QWidget window;
    ASSERT_TRUE(test::ShowActive(window));
    // Boxes are told apart by their text and must be visible, because a closed box may remain a
    // child of the window until it is deleted.
    const auto shown = [&window](const QString& text) {
        for (const QMessageBox* box : window.findChildren<QMessageBox*>())
            if (box->isVisible() && box->text() == text)
                return true;
        return false;
    };
    Prompts::Notice(&window, "下载失败", "saved elsewhere");
    Prompts::WarningWithoutWaiting(&window, "任务失败", "sent elsewhere");
    Prompts::DraftNotice(&window, "下载失败", "of the draft");
    ASSERT_TRUE(shown("saved elsewhere") && shown("sent elsewhere") && shown("of the draft"));

    Prompts::CloseDraftNotices(&window);
    ASSERT_TRUE(test::WaitUntil([&] { return !shown("of the draft"); }));
    EXPECT_TRUE(shown("saved elsewhere"));
    EXPECT_TRUE(shown("sent elsewhere"));
}

TEST(RoundMenu, AMenuForOneUseOutlivesItsEntryEvenWhenTheEntryRunsEventsAndGoesAfterIt)
{
    QWidget window;
    window.show();
    // The QPointer becomes null when the menu is deleted, which lets the test observe a deletion
    // it does not carry out itself.
    QPointer<RoundMenu> menu = new RoundMenu(&window);
    RoundMenu* sub = menu->AddSubMenu("file");
    QAction* entry = sub->addAction("save");
    bool aliveDuringEntry = false;
    QObject::connect(entry, &QAction::triggered, [&] {
        // As a dialog or a progress does, which also hands out the deletions that are due.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        // Plain event processing can leave a deferred deletion pending at this loop level; asking
        // for that event type by name carries it out. A menu that had already called deleteLater
        // would therefore be gone by the next line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveDuringEntry = !menu.isNull();
    });
    menu->ExecAndDelete(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(sub->menuAction());
    QTest::keyClick(menu, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
    sub->setActiveAction(entry);
    QTest::keyClick(sub, Qt::Key_Return);
    EXPECT_TRUE(aliveDuringEntry);
    // The deletion comes some time after the entry has finished, so up to 100 waits of 10 ms are
    // allowed for it.
    for (int wait = 0; wait < 100 && menu; ++wait)
        QTest::qWait(10);
    EXPECT_TRUE(menu.isNull());
}

TEST(Prompts, TheEngineShowsADownloadInTheProgressDialogWhoseCancelReachesIt)
{
    Prompts::ServeEngine();
    int cancels = 0;
    const std::unique_ptr<DownloadPrompt> prompt =
        UserPrompts::Current().showDownload(nullptr, [&cancels] { ++cancels; });
    // The prompt and the dialog are two bases of one object, so the cast goes across from one to
    // the other and the prompt keeps ownership.
    auto* dialog = dynamic_cast<QProgressDialog*>(prompt.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());

    // A total of 0 means the size is unknown: the maximum becomes 0, which Qt draws as a busy bar,
    // and the text names no total. 150,000 / 1024 gives the 146.5 KB.
    prompt->ShowProgress(150'000, 0, 0);
    EXPECT_EQ(dialog->maximum(), 0);
    EXPECT_EQ(dialog->labelText(), "已下载 146.5 KB");
    prompt->ShowProgress(150'000, 300'000, 50);
    EXPECT_EQ(dialog->labelText(), "已下载 146.5 KB / 293.0 KB（50%）");
    EXPECT_EQ(dialog->value(), 50);

    dialog->findChild<QPushButton*>()->click();
    EXPECT_EQ(cancels, 1);
    UserPrompts::Current() = UserPrompts::Unanswered();
}

// A save's progress and its end come from the download's worker as queued events, and the end takes the display
// away: showing progress must not run them, or the display would be deleted inside its own update. A whole download
// puts the dialog away by itself, as a progress dialog does.
TEST(Prompts, TheDownloadDialogShowsProgressWithoutRunningTheEventsThatWait)
{
    Prompts::ServeEngine();
    std::unique_ptr<DownloadPrompt> prompt = UserPrompts::Current().showDownload(nullptr, [] {});
    auto* dialog = dynamic_cast<QProgressDialog*>(prompt.get());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    int ranInside = 0;
    for (const int percent : {10, 40, 70, 100}) {
        // This queued call stands in for a waiting worker event. QProgressDialog::setValue
        // processes events by itself when the dialog is modal, which would run the call inside
        // ShowProgress and raise the counter.
        QTimer::singleShot(0, dialog, [&ranInside] { ++ranInside; });
        prompt->ShowProgress(percent * 3'000, 300'000, percent);
        EXPECT_EQ(ranInside, 0) << percent;
        EXPECT_EQ(dialog->isVisible(), percent < 100) << percent;
        // At 100 the dialog resets itself as it hides, so its value no longer equals the
        // percentage.
        if (percent < 100)
            EXPECT_EQ(dialog->value(), percent);
        // Lets the waiting call run now, outside the update, so that it cannot be counted in the
        // next round.
        QCoreApplication::processEvents();
        ranInside = 0;
    }
    prompt.reset();
    UserPrompts::Current() = UserPrompts::Unanswered();
}

// The save goes on while the window answers; a window closed meanwhile takes the dialog along, and the end is told
// without either.
TEST(Prompts, AVideoSaveWhoseWindowClosesMeanwhileEndsWithoutItsDialog)
{
    test::CloudService service;
    const QString url = service.Serve("/a.mp4", "bytes");
    // The delay keeps the request open long enough for the window to be closed before the failure
    // arrives.
    service.Script("/a.mp4", {.status = 404, .delayMs = 800});
    Prompts::ServeEngine();
    UserPrompts& prompts = UserPrompts::Current();
    prompts.askSavePath = [](QWidget*, const QString&, const QString&, const QString&) {
        return test::ScratchPath("a.mp4");
    };
    QStringList warnings;
    QWidget* warnedOver = nullptr;
    prompts.warn = [&](QWidget* parent, const QString& title, const QString&) {
        warnings << title;
        warnedOver = parent;
    };
    auto window = std::make_unique<QWidget>();
    window->show();
    bool ended = false;
    U7FileUtility::DownloadVideoFile(window.get(), url, [&] { ended = true; });
    EXPECT_FALSE(ended);
    ASSERT_NE(window->findChild<QProgressDialog*>(), nullptr);
    // Deletes the progress dialog too, as a child of the window, while the download is still
    // running. The warning that follows must therefore come with a null parent.
    window.reset();
    ASSERT_TRUE(test::WaitUntil([&] { return ended; }));
    EXPECT_EQ(warnings, QStringList{"下载失败"});
    EXPECT_EQ(warnedOver, nullptr);
    EXPECT_FALSE(QFileInfo::exists(test::ScratchPath("a.mp4")));
    DownloadTaskManager::releaseInstance();
    UserPrompts::Current() = UserPrompts::Unanswered();
}
