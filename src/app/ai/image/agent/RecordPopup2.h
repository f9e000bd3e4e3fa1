#pragma once

#include "ai/HistoryPopup.h"

#include <map>
#include <vector>

class ImageResultImage;
class OverlayWidgetController;
struct PictureAgentGroupList;
struct PictureAgentTaskList;

/// The history of one product-image tab: the user's finished generations of its record type, page by page, as
/// thumbnails under their time. A child laid over the right of its owner page, deleted when closed. GUI thread.
class RecordPopup2 : public HistoryPopup {
    Q_OBJECT

public:
    /// Asks for the first page at once.
    RecordPopup2(const QString& recordType, QWidget* parent) : RecordPopup2(recordType, false, parent) {}
    ~RecordPopup2() override;

    /// The thumbnails shown, over all pages.
    QList<ImageResultImage*> tiles() const;

    /// Set by a tab whose results cannot be made again from their inputs.
    bool m_hideGenerateBtn = false;

Q_SIGNALS:
    void regenerate(const std::vector<int>& inputImageIds, const QString& prompt, int width, int height, int count,
                    const QString& coverUrl);

protected:
    /// `byTask` lists the user's single tasks, each as a record of its own, instead of the groups of a type.
    RecordPopup2(const QString& recordType, bool byTask, QWidget* parent);

private:
    struct ResultInfo {
        QString url;
        QString localPath;
        ImageResultImage* tile = nullptr;
        bool cached = false;
    };
    struct InputInfo {
        QString prompt;
        int count = 0;
        int width = 0;
        int height = 0;
        QString coverUrl;
        std::vector<int> inputImageIds;
        QList<QString> inputImageUrls;
    };

    bool AskPage(int pageNumber, const QString& token, const QString& requestId) override;
    void onPageAnswered(const QString& requestId, int code, const QString& message,
                        const std::vector<PictureAgentGroupList>& groups);
    void onDownloadFinished(int code, const QString& message, const QVariant& result);
    /// Through the download queue itself: a thread for each of a page's pictures would cost the window more than
    /// the page.
    void StartDownload(const QString& url, const QString& path, const QString& key);
    void PreviewImage(int index, const QString& groupCode);

    QString m_recordType;
    bool m_byTask;
    int m_tileCount = 0;
    std::map<QString, std::vector<ResultInfo>> m_results;
    std::map<QString, InputInfo> m_inputs;
    /// The record of each download of the queue that is still out, by the queue's id.
    std::map<QString, QString> m_downloads;
    std::unique_ptr<OverlayWidgetController> m_overlay;
    static inline int s_requests = 0;
};

/// The history of the first product-image window: the user's finished single tasks, page by page, each under its
/// time. A child laid over the right of its window, deleted when closed. GUI thread.
class RecordPopup : public RecordPopup2 {
    Q_OBJECT

public:
    /// Asks for the first page at once.
    explicit RecordPopup(QWidget* parent) : RecordPopup2({}, true, parent) {}
};

/// The history column of a product-image tab, whose popups list the generations of its record type and hand on their
/// requests to generate again.
class RecordPanel : public HistoryPanel {
    Q_OBJECT

public:
    RecordPanel(const QString& recordType, QWidget* owner);

    /// Null while no popup is open.
    RecordPopup2* popup() const { return static_cast<RecordPopup2*>(HistoryPanel::popup()); }

Q_SIGNALS:
    void regenerate(const std::vector<int>& inputImageIds, const QString& prompt, int width, int height, int count,
                    const QString& coverUrl);
};
