#pragma once

#include "clipmodel/U7SceneSaveContext.h"
#include "clips/U7TemplateUtil.h"

#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

/// Imports a ".tpl" file into the open draft, or saves the open draft with its media as one.
/// Made for one use. Importing is the GUI thread's. The save's steps are taken on one thread, the GUI thread or a
/// worker while the GUI thread leaves the draft alone: they read the draft, draw its thumbnail through the play
/// thread and may wait for remote media.
class U7TemplateScene {
public:
    static constexpr int kFailed = -1;
    static constexpr int kFinished = 100;

    explicit U7TemplateScene(QString templateFile);

    /// As a template clip on a new track; one undo step. The cloud media that its clips name by id are asked for first,
    /// behind a busy box.
    static bool ImportTemplate(const QString& templateFile);

    /// Runs the next step of the save and answers the progress in percent, or kFailed. Only the last step touches a
    /// file of that name, so after a failure or a cancel it is as it was. A cancel answers kFinished. The step that
    /// ends the save, however, lets go of the file that it wrote. On a work queue's thread, the last step fails once
    /// the queue has aborted its waits, as a copy of a cloud medium may have been cut short.
    int StepSaveTemplate(bool cancel);
    /// After a failed save, the remote medium that could not be fetched for it, if that is why it failed.
    const U7TemplateUtil::UnfetchedMedium& Unfetched() const { return m_unfetched; }

private:
    bool WriteHeader();
    bool WriteDocument();
    bool WriteThumbnail();
    bool WriteMediaAndCommit();
    bool SaveVideoFirstFrame();

    QString m_templateFile;
    /// Remote media are downloaded into it.
    QTemporaryDir m_workFolder;
    std::unique_ptr<QSaveFile> m_output;
    U7SceneSaveContext m_context;
    U7TemplateUtil::UnfetchedMedium m_unfetched;
    std::size_t m_step = 0;
};
