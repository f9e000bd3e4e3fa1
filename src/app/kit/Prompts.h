#pragma once

#include <QColor>
#include <QMessageBox>
#include <QStringList>

/// Every message box and every file and colour dialog goes through here, so that a test can answer in the user's place.
/// All calls block, but for those that say otherwise. A cancelled choice is empty or invalid. GUI thread.
class Prompts {
public:
    struct Message {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        /// The captions of the buttons; none means a single "OK".
        QStringList buttons = {};
        int defaultButton = 0;
        /// False for a box that does not wait and holds no window either: they go on taking input while it shows.
        bool modal = true;
        /// True for news of the open draft's own work, which goes when the draft closes.
        bool ofTheDraft = false;
    };

    enum class FileChoice { OpenOne, OpenMany, Save, Folder };

    static void Information(QWidget* parent, const QString& title, const QString& text);
    static void Warning(QWidget* parent, const QString& title, const QString& text);
    static void Critical(QWidget* parent, const QString& title, const QString& text);
    /// A warning that does not wait for the user: the box stays over the window until it is closed, while the caller,
    /// and any wait that it was called in, go on.
    static void WarningWithoutWaiting(QWidget* parent, const QString& title, const QString& text);
    /// A notice that neither waits for the user nor holds a window: the box stays beside the window, which goes on
    /// taking input, until it is closed.
    static void Notice(QWidget* parent, const QString& title, const QString& text);
    /// As Notice, for news of the open draft's own work: CloseDraftNotices takes it along.
    static void DraftNotice(QWidget* parent, const QString& title, const QString& text);
    /// Closes the draft notices over that window: a window that puts its draft away takes along what was said of it,
    /// and no other news (a file saved elsewhere, a task sent away) that the user may not have read yet.
    static void CloseDraftNotices(QWidget* window);
    /// True for the first button. Empty captions are "确定" and "取消".
    static bool Question(QWidget* parent, const QString& title, const QString& text, const QString& yes = {},
                         const QString& no = {});
    /// The index of the button pressed; closing the box counts as the last one.
    static int Ask(QWidget* parent, const Message& message);

    static QString OpenFile(QWidget* parent, const QString& title, const QString& start, const QString& filter);
    static QStringList OpenFiles(QWidget* parent, const QString& title, const QString& start, const QString& filter);
    static QString SaveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter);
    static QString Folder(QWidget* parent, const QString& title, const QString& start);
    static QColor Color(QWidget* parent, const QString& title, const QColor& initial, bool withAlpha = false);

    /// The window to put a box or dialog over: the window of `preferred` when it is on show, else the one that the
    /// user is looking at. Null when no window is on show.
    static QWidget* Host(QWidget* preferred);

    /// Sends the engine's own few questions through here too.
    static void ServeEngine();

    /// Shows Qt's dialogs. A subclass takes their place for as long as it lives.
    Prompts();
    virtual ~Prompts();
    Q_DISABLE_COPY_MOVE(Prompts)

protected:
    virtual int ShowMessage(QWidget* parent, const Message& message);
    /// Shows the box and returns at once.
    virtual void OpenMessage(QWidget* parent, const Message& message);
    virtual QStringList ChooseFiles(QWidget* parent, FileChoice choice, const QString& title, const QString& start,
                                    const QString& filter);
    virtual QColor ChooseColor(QWidget* parent, const QString& title, const QColor& initial, bool withAlpha);

private:
    static Prompts& Current();

    Prompts* m_replaced;
};
