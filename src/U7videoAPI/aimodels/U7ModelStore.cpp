#include "aimodels/U7ModelStore.h"

#include "PartialFile.h"
#include "aimodels/U7LocalAi.h"
#include "foundation/ServiceSettings.h"
#include "foundation/U7DownloadThread.h"
#include "foundation/WorkQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<std::uint64_t> g_filesPlaced{0};

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
constexpr qint64 kDefaultMinBytes = 100 * kKiB;

// What each feature reads of its files: see U7ModelContract.
// The detector reads twelve heads, a score, an objectness, a box and five points at each of three strides; an older
// export with its three outputs loads as well but gives the detector nothing to read.
constexpr U7ModelStore::File kYuNet{U7BeautyRetouchModelStore::kYuNetFile, 100 * kKiB, {"*x3x*x*", nullptr, false, 12}};
constexpr U7ModelStore::File kLandmarker{
    U7BeautyRetouchModelStore::kLandmarkerFile, 1 * kMiB, {"1x256x256x3", "1x3x256x256"}};
constexpr U7ModelStore::File kParsing{
    U7BeautyRetouchModelStore::kParsingFile, 8 * kMiB, {"1x3x*x*", nullptr, false, 1, "*x*x*x*"}};
constexpr U7ModelStore::File kPersonDet{
    U7BeautyRetouchModelStore::kPersonDetFile, 1 * kMiB, {"1x3x416x416", nullptr, false, 1, "*x*x5"}};
constexpr U7ModelStore::File kPose{
    U7BeautyRetouchModelStore::kPoseFile, 1 * kMiB, {"1x3x256x192", nullptr, false, 2, "*x*x*"}};
constexpr U7ModelStore::File kEmbed{
    U7FacePrivacyModelStore::kEmbedFile, 1 * kMiB, {"*x3x112x112", nullptr, false, 1, "*x*"}};
constexpr U7ModelStore::File kEnhance{
    U7EnhanceModelStore::kModelFile, 1 * kMiB, {"1x3x*x*", nullptr, false, 1, "*x3x*x*"}};
constexpr U7ModelStore::File kShot{U7ShotSplitModelStore::kModelFile, 20 * kMiB, {"1x100x27x48x3", nullptr, true}};

constexpr U7ModelStore::File kBeautyFiles[] = {kYuNet, kLandmarker, kParsing, kPersonDet, kPose};
constexpr U7ModelStore::File kFaceFiles[] = {kYuNet, kEmbed};
constexpr U7ModelStore::File kEnhanceFiles[] = {kEnhance};
constexpr U7ModelStore::File kShotFiles[] = {kShot};

constexpr char kReadyText[] = QT_TR_NOOP("模型已就绪");
constexpr char kDownloadFailedText[] = QT_TR_NOOP("模型下载失败，请检查网络后重试。");
constexpr char kInvalidFileText[] = QT_TR_NOOP("下载的模型文件无效，请稍后重试。");
constexpr char kInvalidWhyText[] = QT_TR_NOOP("（%1：%2）");
constexpr char kTooShortText[] = QT_TR_NOOP("只有 %1 字节，这个模型至少有 %2 字节");
constexpr char kFileNameText[] = QT_TR_NOOP("（%1）");
constexpr char kSaveFailedText[] = QT_TR_NOOP("无法保存模型文件。");
constexpr char kCancelledText[] = QT_TR_NOOP("下载已取消");
constexpr char kNoSourceText[] = QT_TR_NOOP(
    "未设置模型来源：请用部署设置 U7_MODEL_BASE 指定模型服务器的地址，或存放模型文件的文件夹（file:///…）。");

QString Translated(const char* text)
{
    return QCoreApplication::translate("U7ModelStore", text);
}

bool AllInstalled(std::span<const U7ModelStore::File> files)
{
    return std::all_of(files.begin(), files.end(),
                       [](const U7ModelStore::File& file) { return U7ModelStore::Installed(file); });
}

/// The names of the files that are not installed, when that is known without loading one; none otherwise.
std::optional<QStringList> MissingIfKnown(std::span<const U7ModelStore::File> files)
{
    QStringList missing;
    for (const U7ModelStore::File& file : files) {
        const std::optional<bool> installed = U7ModelStore::InstalledIfKnown(file);
        if (!installed)
            return std::nullopt;
        if (!*installed)
            missing << QString::fromUtf8(file.name);
    }
    return missing;
}

} // namespace

U7ModelStore::U7ModelStore(std::span<const File> files, Texts texts, bool queue)
    : m_files(files),
      m_texts(texts),
      m_queue(queue),
      m_downloader(std::make_unique<U7DownloadThread>()),
      m_checks(std::make_unique<WorkQueue>(1))
{
    connect(m_downloader.get(), &U7DownloadThread::downloadFinished, this, &U7ModelStore::OnFileFinished);
    // The store outlives the program's statics, which a look still under way at the end would use as they go.
    if (const QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &U7ModelStore::EndChecks, Qt::DirectConnection);
    connect(m_downloader.get(), &U7DownloadThread::progressChanged, this, &U7ModelStore::OnFileProgress);
}

U7ModelStore::~U7ModelStore() = default;

QString U7ModelStore::FindModelFile(const char* fileName)
{
    const QString name = QString::fromUtf8(fileName ? fileName : "");
    if (name.isEmpty())
        return {};
    QStringList folders{U7ModelStore::ModelDir()};
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        folders << program.filePath("models");
        for (const char* above : {"../../3rdParty/models", "../../../3rdParty/models", "../../../../3rdParty/models"})
            folders << program.absoluteFilePath(above);
    }
    folders << QDir::current().filePath("models");
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(name);
        if (!folder.isEmpty() && QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

QString U7ModelStore::ModelDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty() && QCoreApplication::instance())
        base = QCoreApplication::applicationDirPath();
    const QString folder = base.isEmpty() ? QStringLiteral("models") : QDir(base).filePath("models");
    QDir().mkpath(folder);
    return folder;
}

QString U7ModelStore::ModelPath(const QString& fileName)
{
    return QDir(ModelDir()).filePath(fileName);
}

QString U7ModelStore::ModelUrl(const QString& fileName)
{
    return ServiceSettings::Current().modelBase() + "/pc-ext/" + fileName;
}

bool U7ModelStore::FileLooksValid(const QString& path, qint64 minBytes)
{
    const QFileInfo file(path);
    return !path.isEmpty() && file.exists() && file.isFile() && file.size() >= minBytes;
}

bool U7ModelStore::Installed(const File& file)
{
    const QString path = U7ModelStore::FindModelFile(file.name);
    return FileLooksValid(path, file.minBytes) && U7ModelStoreCheck::Check(path, file.contract).isEmpty();
}

std::optional<bool> U7ModelStore::InstalledIfKnown(const File& file)
{
    const QString path = U7ModelStore::FindModelFile(file.name);
    if (!FileLooksValid(path, file.minBytes))
        return false;
    const std::optional<QString> kept = U7ModelStoreCheck::Kept(path);
    if (!kept)
        return std::nullopt;
    return kept->isEmpty();
}

std::optional<bool> U7ModelStore::ReadyIfKnown() const
{
    const std::optional<QStringList> missing = MissingIfKnown(m_files);
    if (!missing)
        return std::nullopt;
    return missing->isEmpty();
}

std::uint64_t U7ModelStore::FilesPlaced()
{
    return g_filesPlaced;
}

bool U7ModelStore::IsDownloading() const
{
    return m_downloading;
}

int U7ModelStore::LastPercent() const
{
    return m_lastPercent;
}

void U7ModelStore::EnsureReady()
{
    if (m_downloading)
        return;
    // A file not looked at yet is loaded to tell whether it is a model, and so is the module that loads it: that
    // takes a while, which the window, where requests come from, does not wait for.
    const std::optional<QStringList> missing = MissingIfKnown(m_files);
    if (!missing) {
        CheckThenEnsure();
        return;
    }
    if (missing->isEmpty()) {
        Q_EMIT ready(true, {});
        return;
    }
    // Without a source there is nothing to ask: a request would only fail with the network layer's words for an
    // address without a scheme. That is said at once, before the features are loaded, which takes a while.
    const bool noSource = ServiceSettings::Current().modelBase().isEmpty();
    if (noSource && !U7LocalAi::Tried()) {
        Q_EMIT ready(false, Translated(kNoSourceText));
        return;
    }
    if (!U7LocalAi::Tried()) {
        CheckThenEnsure();
        return;
    }
    // Models that the features cannot run would be downloaded for nothing, and their check would refuse them.
    if (QString unavailable; !U7LocalAi::Load(&unavailable)) {
        Q_EMIT ready(false, unavailable);
        return;
    }
    if (noSource) {
        Q_EMIT ready(false, Translated(kNoSourceText));
        return;
    }
    ModelDir();
    m_pending = *missing;
    m_downloading = true;
    m_finished = 0;
    m_fileCount = static_cast<int>(m_pending.size());
    m_lastPercent = 0;
    Q_EMIT progressChanged(0, Translated(m_texts.startText));
    StartNext();
}

void U7ModelStore::CheckThenEnsure()
{
    // Under way from now on: a second request is answered with this one, and a cancel ends it.
    m_downloading = true;
    m_checking = true;
    m_checks->Run(
        this,
        [files = m_files] {
            bool all = true;
            for (const File& file : files) {
                // The program quits: the file being loaded is the last.
                if (WorkQueue::RunningWaitsAborted())
                    return false;
                all = U7ModelStore::Installed(file) && all;
            }
            if (!all && !WorkQueue::RunningWaitsAborted())
                U7LocalAi::Load();
            return all;
        },
        [this](bool /*all*/) {
            m_checking = false;
            m_downloading = false;
            if (m_cancelling) {
                Fail(Translated(kCancelledText));
                return;
            }
            // What was found is kept, so that the request now goes on at once; a file replaced meanwhile is looked at
            // again.
            EnsureReady();
        });
}

void U7ModelStore::EndChecks()
{
    // A load cannot be cut short, but no other starts after it.
    m_checks->DropWaiting();
    m_checks->AbortRunningWaits();
    m_checks->WaitForIdle();
}

void U7ModelStore::StartNext()
{
    if (m_pending.isEmpty()) {
        Finish(true, {});
        return;
    }
    StartFile(m_pending.takeFirst());
}

void U7ModelStore::StartFile(const QString& name)
{
    m_currentFile = name;
    m_targetPath = ModelPath(name);
    m_partial = std::make_unique<PartialFile>(m_targetPath);
    if (m_queue) {
        m_lastPercent = m_fileCount > 0 ? m_finished * 100 / m_fileCount : 0;
        Q_EMIT progressChanged(m_lastPercent, FileText());
    }
    // One ONNX file cannot hold more than the bound of a model (the format's own limit): a longer body is no model.
    m_downloader->Download(ModelUrl(name), m_partial->Path(), DownloadKind::Model);
}

QString U7ModelStore::FileText() const
{
    const QString text = Translated(m_texts.fileText);
    return m_queue ? text.arg(m_finished + 1).arg(m_fileCount) : text;
}

const U7ModelStore::File* U7ModelStore::FileOf(const QString& name) const
{
    const auto file = std::find_if(m_files.begin(), m_files.end(),
                                   [&](const File& row) { return QString::fromUtf8(row.name) == name; });
    return file == m_files.end() ? nullptr : &*file;
}

void U7ModelStore::OnFileProgress(qint64 received, qint64 total)
{
    if (!m_downloading)
        return;
    const double fraction = total >= 1 ? std::clamp(static_cast<double>(received) / total, 0.0, 1.0) : 0.0;
    const int percent = m_fileCount < 1 ? 0 : static_cast<int>((m_finished + fraction) * 100.0 / m_fileCount);
    QString text = FileText();
    if (total > 0) {
        text += QStringLiteral("  %1 / %2 MB")
                    .arg(static_cast<double>(received) / kMiB, 0, 'f', 1)
                    .arg(static_cast<double>(total) / kMiB, 0, 'f', 1);
    }
    m_lastPercent = std::clamp(percent, 0, 99);
    Q_EMIT progressChanged(m_lastPercent, text);
}

void U7ModelStore::OnFileFinished(bool ok, const QString& /*url*/, const QString& message)
{
    if (!m_downloading)
        return;
    if (!ok) {
        // The user who cancelled knows which download it was; any other failure names the file it met.
        QString reason = message.isEmpty() ? Translated(kDownloadFailedText) : message;
        if (!m_cancelling && !reason.contains(m_currentFile))
            reason += Translated(kFileNameText).arg(m_currentFile);
        Fail(reason);
        return;
    }
    const File* file = FileOf(m_currentFile);
    if (!file || !FileLooksValid(m_partial->Path(), file->minBytes)) {
        const qint64 size = QFileInfo(m_partial->Path()).size();
        const QString why = Translated(kTooShortText).arg(size).arg(file ? file->minBytes : kDefaultMinBytes);
        Fail(Translated(kInvalidFileText) + Translated(kInvalidWhyText).arg(m_currentFile, why));
        return;
    }
    // A body that is no model (a page of the server's, a file cut short, another network under the name) must not take
    // the model's place, where the feature would fail on every frame without a word: the user is told why instead.
    // Loading it takes a while, on the worker.
    m_checking = true;
    m_checks->Run(
        this,
        [path = m_partial->Path(), contract = file->contract] { return U7ModelStoreCheck::Check(path, contract); },
        [this](const QString& why) {
            m_checking = false;
            OnFileChecked(why);
        });
}

void U7ModelStore::OnFileChecked(const QString& why)
{
    if (!m_downloading || !m_partial)
        return;
    if (m_cancelling) {
        Fail(Translated(kCancelledText));
        return;
    }
    if (!why.isEmpty()) {
        Fail(Translated(kInvalidFileText) + Translated(kInvalidWhyText).arg(m_currentFile, why));
        return;
    }
    if (!m_partial->Commit()) {
        Fail(Translated(kSaveFailedText));
        return;
    }
    m_partial.reset();
    U7ModelStoreCheck::KeepVerdict(m_targetPath, {});
    ++m_finished;
    ++g_filesPlaced;
    StartNext();
}

void U7ModelStore::Fail(const QString& reason)
{
    m_cancelling = false;
    m_partial.reset();
    m_downloading = false;
    m_pending.clear();
    m_currentFile.clear();
    m_targetPath.clear();
    Q_EMIT ready(false, reason);
}

void U7ModelStore::Finish(bool ok, const QString& message)
{
    m_cancelling = false;
    m_downloading = false;
    m_pending.clear();
    m_currentFile.clear();
    m_targetPath.clear();
    m_partial.reset();
    if (!ok) {
        Q_EMIT ready(false, message);
        return;
    }
    m_lastPercent = 100;
    Q_EMIT progressChanged(100, Translated(kReadyText));
    Q_EMIT ready(true, {});
}

void U7ModelStore::CancelDownload()
{
    if (!m_downloading)
        return;
    m_cancelling = true;
    // A look at the files ends by itself, and says so as it does.
    if (!m_checking)
        m_downloader->Cancel();
}

U7BeautyRetouchModelStore::U7BeautyRetouchModelStore()
    : U7ModelStore(kBeautyFiles, {QT_TR_NOOP("正在下载美颜模型…"), QT_TR_NOOP("正在下载美颜模型（%1/%2）…")}, true)
{
}

U7BeautyRetouchModelStore& U7BeautyRetouchModelStore::Instance()
{
    static auto* store = new U7BeautyRetouchModelStore;
    return *store;
}

bool U7BeautyRetouchModelStore::ModelsReady()
{
    return FaceModelsReady();
}

bool U7BeautyRetouchModelStore::FaceModelsReady()
{
    return AllInstalled(std::span(kBeautyFiles).first(3));
}

bool U7BeautyRetouchModelStore::BodyModelsReady()
{
    return AllInstalled(std::span(kBeautyFiles).last(2));
}

qint64 U7BeautyRetouchModelStore::MinBytesFor(const QString& fileName) const
{
    const auto file = std::find_if(std::begin(kBeautyFiles), std::end(kBeautyFiles),
                                   [&](const File& row) { return QString::fromUtf8(row.name) == fileName; });
    return file == std::end(kBeautyFiles) ? kDefaultMinBytes : file->minBytes;
}

U7FacePrivacyModelStore::U7FacePrivacyModelStore()
    : U7ModelStore(kFaceFiles, {QT_TR_NOOP("正在下载人脸识别模型…"), QT_TR_NOOP("正在下载人脸识别模型（%1/%2）…")},
                   true)
{
}

U7FacePrivacyModelStore& U7FacePrivacyModelStore::Instance()
{
    static auto* store = new U7FacePrivacyModelStore;
    return *store;
}

bool U7FacePrivacyModelStore::ModelsReady()
{
    return AllInstalled(kFaceFiles);
}

U7EnhanceModelStore::U7EnhanceModelStore()
    : U7ModelStore(kEnhanceFiles, {QT_TR_NOOP("正在下载超清模型…"), QT_TR_NOOP("正在下载超清模型…")}, false)
{
}

U7EnhanceModelStore& U7EnhanceModelStore::Instance()
{
    static auto* store = new U7EnhanceModelStore;
    return *store;
}

bool U7EnhanceModelStore::ModelsReady()
{
    return !ResolvedModelPath().isEmpty();
}

QString U7EnhanceModelStore::ResolvedModelPath()
{
    return Installed(kEnhance) ? U7ModelStore::FindModelFile(kModelFile) : QString();
}

U7ShotSplitModelStore::U7ShotSplitModelStore()
    : U7ModelStore(kShotFiles, {QT_TR_NOOP("正在下载镜头检测模型…"), QT_TR_NOOP("正在下载镜头检测模型…")}, false)
{
}

U7ShotSplitModelStore& U7ShotSplitModelStore::Instance()
{
    static auto* store = new U7ShotSplitModelStore;
    return *store;
}

bool U7ShotSplitModelStore::ModelsReady()
{
    return AllInstalled(kShotFiles);
}
