#pragma once

#include "aimodels/U7LocalAi.h"

#include <QImage>
#include <QString>
#include <QThread>

#include <atomic>

/// Enhances one video or still picture into a folder, at HD (level 1: the luma sharpened) or ultra HD (level 2 and
/// above: detail from the super-resolution network moved onto the full-size picture). The picture keeps its size
/// (ultra HD drops an odd last column or row), its sound, its length, its transparency and its upright orientation.
/// Results are kept under a name made of the source's path, modification time and level, so a second request is
/// answered at once.
///
/// Made and owned on the GUI thread for one job; `run` works on the worker's own thread and reports through queued
/// signals, of which `finished` is always the last. `cancel` may come from any thread at any time: the worker then
/// stops between frames, removes its temporary files, and reports only `finished`.
class HighResWorker : public QThread {
    Q_OBJECT
public:
    HighResWorker(const QString& sourcePath, const QString& outputFolder, int level, QObject* parent);
    /// Cancels a job that still runs and waits for its thread.
    ~HighResWorker() override;

    void cancel();
    bool IsCancelled() const { return m_cancel; }

    static QString CacheFilePath(const QString& source, const QString& folder, int level);
    /// Removes from an output folder what jobs that were killed left half written, sparing the finished results and
    /// what a live job, in this program or another, writes now. For a start of the program and an open of a draft.
    static void RemoveAbandonedTemporaries(const QString& folder);
    static bool IsStillImagePath(const QString& path);
    /// The picture, or the first frame of the video, upright; null when the file is neither.
    static QImage FirstPicture(const QString& path);

Q_SIGNALS:
    void progress(int percent);
    void fileSaved(const QString& file);
    void failed(const QString& message);
    void finished();

protected:
    void run() override;

private:
    /// The whole job; `run` adds only what the owner's join needs.
    void RunJob();
    bool ProcessVideo(const QString& outputFile);
    bool ProcessStillImage(const QString& outputFile);
    U7EnhanceRequest Request(const QString& outputFile);
    QString FailureText() const;

    QString m_sourcePath;
    QString m_outputFolder;
    std::atomic<bool> m_cancel{false};
    int m_level;
    /// What went wrong inside a step, for the failure's text; empty when the step only gave nothing.
    QString m_errorDetail;
    /// Why the local AI features could not be had, for the user; empty while they could.
    QString m_unavailable;
};
