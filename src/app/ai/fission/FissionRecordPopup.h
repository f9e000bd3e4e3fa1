#pragma once

#include "ai/HistoryPopup.h"

#include <map>
#include <vector>

class FissionResultVideo;
struct VideoFissionTaskList;

/// The history of the fission results page: the user's finished fission videos from the cloud, in the service's
/// order, ten a page, more as the user scrolls down; each under its time, as a cover tile whose button saves the
/// video. One page is asked at a time, and a page that fails is asked again on the next scroll. A child laid over the
/// right of the results page, which deletes it when it closes. GUI thread.
class FissionRecordPopup : public HistoryPopup {
    Q_OBJECT

public:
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

    QString kind() const { return m_kind; }
    /// The tiles on show, over all pages, in order.
    QList<FissionResultVideo*> tiles() const;

private:
    bool AskPage(int pageNumber, const QString& token, const QString& requestId) override;
    void onGetFissionGenerateListFinished(const QString& requestId, int code, const QString& msg,
                                          const std::vector<VideoFissionTaskList>& list);
    void onDownloadFinished(int code, const QString& pathOrMessage, const QVariant& key);
    void AddRecord(const VideoFissionTaskList& record);

    QString m_kind;
    int m_shownCount = 0;
    std::map<int, ResultInfo> m_records;
    static inline int s_popups = 0;
};
