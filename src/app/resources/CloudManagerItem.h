#pragma once

#include "resources/ManagerItem.h"

#include <functional>

class U7DownloadThread;

/// An item whose file may lie in the cloud. It is fetched into the media cache when it is first wanted.
class CloudManagerItem : public ManagerItem {
    Q_OBJECT
public:
    using ManagerItem::ManagerItem;

    void SetMaterial(const U7Material* material);
    void SetCanAddToTimeline(bool can) { setDragDisabled(!can); }
    /// Whether the material's file is on this machine.
    bool isClipReady() const;
    /// Also starts the download.
    QMimeData* MakeDragData() override;

protected:
    /// Runs `then` at once or when the download has ended well; a later wish replaces one that still waits.
    void WhenReady(std::function<void()> then);

    void Preview() override;
    void AddToTimeline() override;
    void PaintOverlay(QPainter& painter) override;
    /// Whether the corner of a file that is still in the cloud shows that a click there fetches it.
    virtual bool ShowsDownloadMark() const { return true; }

private:
    void Download();
    /// `failure` is the download's words for the user, empty after a success.
    void OnDownloaded(const QString& failure, const QString& address, const QString& file);
    /// Shows the failed state with its reason, or, with none, the tile as it was.
    void ShowFailure(const QString& failure);

    U7DownloadThread* m_download = nullptr;
    std::function<void()> m_then;
    /// The draft that was open when the file was asked for.
    QString m_askedIn;
    int m_percent = 0;
    /// Why the last download failed; empty when it did not.
    QString m_failure;
};
