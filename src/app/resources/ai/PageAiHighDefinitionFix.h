#pragma once

#include "kit/CloudJob.h"
#include "kit/CloudWaits.h"
#include "resources/ResourcePageInterface.h"
#include "shell/QuickStartPage.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QImage>
#include <QMap>
#include <QPointer>
#include <QUrl>

class FlowLayout;
class ManagerAiItem;
struct MediaProcessDetail;
class PictureDownloads;
class U7Material;

/// One cloud super-resolution job as the page follows it.
struct MediaProcessInfo {
    QString generateProgress;
    QString generateStatus;
    int generateID = 0;
    QString processCode;
    /// Null until the cover is shown.
    QPointer<ManagerAiItem> item;
    QUrl thumbImagePath;
    QUrl outputMediaPath;
};

/// The toolbox's cloud super-resolution: the videos the user adds, of which the picked one is what the property
/// page's start button uploads and submits, and the user's jobs, polled one at a time until each ends and downloaded
/// into the chosen folder when it is done. It submits nothing itself. GUI thread.
class PageAiHighDefinitionFix : public PropertyContentWidgetBase, public ResourcePageInterface, public QuickStartPage {
    Q_OBJECT
public:
    explicit PageAiHighDefinitionFix(QWidget* parent = nullptr);
    ~PageAiHighDefinitionFix() override;

    /// Adds the video as a source and picks it; nothing is uploaded. An empty path does nothing.
    void AddVideoFile(const QString& path);
    void QuickStart(const QString& videoFile) override { AddVideoFile(videoFile); }
    void clearPage() override;
    void retranslateUi() override;

    QWidget* SetupContentUI() override;

    const QList<ManagerAiItem*>& sourceItems() const { return m_sources; }
    /// The jobs that ended, well or not, in the order they ended.
    const QList<ManagerAiItem*>& finishedItems() const { return m_finished; }
    /// The jobs shown, newest first.
    QList<ManagerAiItem*> jobItems() const;
    int currentJob() const { return m_currentJob; }

private:
    void SelectFile();
    void AddMoreHistoryVideo();
    void AddClip(const QImage& cover, const QString& text, const QString& path, const QString& name);
    void AddClipToFinishedList(const QImage& cover, const QString& text, const QString& path, const QString& label);
    void AddItemToFinishedDefinition(const MediaProcessInfo& info);
    void CheckProcessData(const MediaProcessDetail& record);
    void UpdateItemToFinishedDefinition(int id);
    void onHighDefinitionFinished(int id, const QString& processCode);
    /// Asks for that job's state behind the page's calls already out; a poll's question is skipped while any is out.
    void Query(int id, bool poll);
    /// Polls `m_currentJob` at its period while one is running; paused while none is.
    CloudJob<>& Poll();
    void onItemClicked(ManagerAiItem* item);
    void ShowFinished(MediaProcessInfo info, QImage cover);
    /// After a job ended: the next one still running, in id order, becomes the one polled.
    void ChooseNextJob();
    void StartPolling();
    U7Material* KeepMaterial(const U7Material& material);
    static void FreeItem(ManagerAiItem* item);

    FlowLayout* m_sourceFlow = nullptr;
    FlowLayout* m_resultFlow = nullptr;
    QPointer<ManagerAiItem> m_picked;
    QList<ManagerAiItem*> m_sources;
    QList<ManagerAiItem*> m_finished;
    CloudJob<> m_poll{this};
    QMap<int, MediaProcessInfo> m_jobs;
    int m_currentJob = 0;
    int m_historyPage = 0;
    /// Counts the resets, so that an answer asked for before one is dropped.
    int m_clearings = 0;
    PictureDownloads* m_covers = nullptr;
    QList<U7Material*> m_materials;
    QList<QWidget*> m_tiles;
    /// Where the history pages and the state questions wait for the service, one after another, off the GUI thread.
    CloudWaits m_waits{this};
};
