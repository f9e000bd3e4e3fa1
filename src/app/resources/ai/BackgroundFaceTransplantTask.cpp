#include "resources/ai/BackgroundFaceTransplantTask.h"

#include "api/CallOutcome.h"
#include "api/U7VideoHttpCall.h"
#include "foundation/SubmitTurn.h"
#include "foundation/U7TempFileManager.h"
#include "media/U7videoUtility.h"
#include "shell/U7VideoApp.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QUuid>

namespace {

enum Upload { Cover, Video, Face };

/// One face swap at a time waits for its submit answer, which names no request.
SubmitTurn& Turn()
{
    static SubmitTurn turn;
    return turn;
}

} // namespace

BackgroundFaceTransplantTask::BackgroundFaceTransplantTask(const QString& name) : m_name(name) {}

BackgroundFaceTransplantTask::~BackgroundFaceTransplantTask()
{
    Disconnect();
    Turn().Release(this);
    if (!m_cover.isEmpty())
        QFile::remove(m_cover);
}

void BackgroundFaceTransplantTask::runTask()
{
    // Each task has a cover of its own, so that two videos of one name never swap covers, and a failed grab never
    // sends an older picture.
    QImage picture;
    const QString folder = U7TempFileManager::GetInstance().GetTempDir("faceSwapCovers");
    const QString cover = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
    if (!U7videoUtility::GetFrameData(videoPath, 1, 800, 600, picture) || picture.isNull() || !picture.save(cover)) {
        qWarning() << "No cover could be taken from the face swap's video";
        finishTask(-1, tr("文件上传失败"));
        return;
    }
    m_cover = cover;
    setUploadFiles({m_cover, videoPath, facePath});
    BackgroundUploadTask::runTask();
}

void BackgroundFaceTransplantTask::OnUploaded(const QVariantList& resourceIds)
{
    if (m_finished)
        return;
    for (std::size_t index = 0; index < m_resourceIds.size(); ++index) {
        m_resourceIds[index] = resourceIds.value(static_cast<qsizetype>(index)).toInt();
        if (m_resourceIds[index] <= 0) {
            finishTask(-1, tr("文件上传失败"));
            return;
        }
    }
    Turn().Take(this, [this] { Submit(); });
}

void BackgroundFaceTransplantTask::Submit()
{
    if (m_finished)
        return;
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserToken();
    if (token.isEmpty()) {
        finishTask(-1, tr("请先登录"));
        return;
    }
    m_submitting = true;
    m_connections << connect(app, &U7VideoApp::submitMediaProcessFaceTransplantFinished, this,
                             &BackgroundFaceTransplantTask::onFaceTransplantFinished, Qt::QueuedConnection);
    // An expired login is answered through the error signal alone.
    m_connections << connect(
        app->GetHttpCall(), &U7VideoHttpCall::httpError, this, [this](int code) { onHttpError(code); },
        Qt::QueuedConnection);
    app->submitMediaProcessFaceTransplant("FaceTransplant", "Video", m_resourceIds[Video], m_resourceIds[Cover],
                                          m_resourceIds[Face], token);
}

void BackgroundFaceTransplantTask::onFaceTransplantFinished(int id, const QString& processCode)
{
    if (!m_submitting)
        return;
    if (id <= 0)
        finishTask(-1, processCode.isEmpty() ? tr("任务提交失败") : processCode);
    else
        finishTask(0, id);
}

void BackgroundFaceTransplantTask::onHttpError(int code)
{
    if (m_submitting && cloud::IsLoginExpired(code))
        finishTask(-1, tr("任务提交失败"));
}

void BackgroundFaceTransplantTask::finishTask(int code, const QVariant& result)
{
    if (m_finished.exchange(true))
        return;
    Disconnect();
    Turn().Release(this);
    Q_EMIT taskFinished(code, message, result);
}

void BackgroundFaceTransplantTask::Disconnect()
{
    for (const QMetaObject::Connection& connection : std::exchange(m_connections, {}))
        disconnect(connection);
}
