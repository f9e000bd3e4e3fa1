#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class LoadingWidget;
class QLabel;
class QVBoxLayout;
class U7ScrollArea;

/// The frame of a history popup laid over the right of a page: a close button, a list of the user's earlier
/// generations that asks for the next page as it is scrolled near its end, a spinner until the first answer and one
/// note under the rows (no login, a failed page, the end of the history). One page is out at a time, and the page
/// number moves on only with an answer, so that pages append in order and a failed page is asked again on the next
/// scroll. The first page is asked for once the popup is first shown, since the login that it may offer runs an event
/// loop of its own, in which the popup may go. A subclass sends the requests and adds the rows of each answer. GUI
/// thread.
class HistoryPopup : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPageSize = 10;

    ~HistoryPopup() override;

    /// Puts the popup's right edge on the anchor's right edge, at `topLeft`'s height, `height` high.
    void setPopupGeometry(const QRect& anchor, const QPoint& topLeft, int height);
    /// Whether the last page has been read.
    bool allLoaded() const { return m_allLoaded; }

protected:
    /// `look` adds the colours of the panel (`#recordPanel`) and of its close button (`#recordClose`) to the frame's
    /// style sheet; `requestPrefix` starts the id of each request, which also tells this popup's answers from those of
    /// another.
    HistoryPopup(const QString& requestPrefix, const QString& look, QWidget* parent);

    /// Sends the request for one page of kPageSize records; false when it could not be sent.
    virtual bool AskPage(int pageNumber, const QString& token, const QString& requestId) = 0;

    /// Asks for the next page unless one is out or the last one was read. Without a login the login is offered over
    /// the popup's window; declined, the popup says so and a later scroll offers it again.
    void loadOnePage();
    /// Asks for the first page, after the show has returned to its caller.
    void showEvent(QShowEvent* event) override;
    /// Takes an answer: true when it is this popup's page that was out and it came back well, so that its rows are to
    /// be added. A failed page ends the wait with its note.
    bool TakePage(const QString& requestId, int code);
    /// After a page's rows: a page shorter than the rest is the last one, whatever it held, and the note says whether
    /// any row was shown at all.
    void EndPage(int recordCount, int rowsShown);

    /// The list's rows go into this layout, under its stretch, so that a short list sits at the bottom.
    QWidget* list() const { return m_list; }
    QVBoxLayout* listLayout() const { return m_listLayout; }

private:
    void setupUi(const QString& look);
    void RemoveLoading();
    void ShowNote(const QString& text);
    void HideNote();

    QString m_requestPrefix;
    /// The request that is out; empty when none is.
    QString m_pending;
    int m_pageNumber = 1;
    bool m_allLoaded = false;
    bool m_shown = false;

    U7ScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    LoadingWidget* m_loading = nullptr;
    QLabel* m_note = nullptr;
};

/// The narrow column at the right of a page with the "生成历史" button, which opens at most one history popup over
/// the owner page and places it under itself. Child of the owner page; GUI thread.
class HistoryPanel : public QWidget {
    Q_OBJECT

public:
    /// Makes the popup as a child of the owner page.
    using MakePopup = std::function<HistoryPopup*(QWidget* owner)>;

    HistoryPanel(QWidget* owner, MakePopup make);

    /// Null while no popup is open.
    HistoryPopup* popup() const { return m_popup; }
    /// Opens the popup, unless it is open.
    void openRecord();
    /// Places an open popup again, for the owner's resize.
    void placePopup();

private:
    QWidget* m_owner;
    MakePopup m_make;
    // Guarded rather than told of the popup's end: the popup, a child of the owner, may outlive this panel.
    QPointer<HistoryPopup> m_popup;
};
