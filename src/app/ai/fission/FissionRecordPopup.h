#pragma once

#include <QWidget>

#include <map>
#include <vector>

class FissionResultVideo;
class LoadingWidget;
class QLabel;
class QVBoxLayout;
class U7ScrollArea;
struct VideoFissionTaskList;

/// The history of the fission results page: the user's finished fission videos from the cloud, in the service's
/// order, ten a page, more as the user scrolls down; each under its time, as a cover tile whose button saves the
/// video. One page is asked at a time, and a page that fails is asked again on the next scroll. A child laid over the
/// right of the results page, which deletes it when it closes. GUI thread.
class FissionRecordPopup : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPageSize = 10;

    /// One record on show.
    struct ResultInfo {
        QString videoUrl;
        QString coverUrl;
        QString coverPath;
        FissionResultVideo* tile = nullptr;
        bool cached = false;
    };

    /// Asks for the first page at once. `kind` is kept with the popup.
    FissionRecordPopup(const QString& kind, QWidget* parent);
    ~FissionRecordPopup() override;

    /// Puts the popup's right edge on the anchor's right edge, at `topLeft`'s height, `height` high.
    void setPopupGeometry(const QRect& anchor, const QPoint& topLeft, int height);

    QString kind() const { return m_kind; }
    /// The tiles on show, over all pages, in order.
    QList<FissionResultVideo*> tiles() const;
    bool allLoaded() const { return m_allLoaded; }

private:
    void setupUi();
    void loadMoreContent(int value);
    /// Asks for the next page unless one is out or the last one was read.
    void loadOnePage();
    void onGetFissionGenerateListFinished(const QString& requestId, int code, const QString& msg,
                                          const std::vector<VideoFissionTaskList>& list);
    void onDownloadFinished(int code, const QString& pathOrMessage, const QVariant& key);
    void AddRecord(const VideoFissionTaskList& record);
    void RemoveLoading();
    void ShowNote(const QString& text);

    QString m_kind;
    QString m_requestId;
    /// The request that is out; empty when none is.
    QString m_pending;
    int m_pageNumber = 1;
    bool m_allLoaded = false;
    int m_shownCount = 0;
    std::map<int, ResultInfo> m_records;

    QWidget* m_panel = nullptr;
    U7ScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    LoadingWidget* m_loading = nullptr;
    QLabel* m_note = nullptr;
    static inline int s_popups = 0;
};
