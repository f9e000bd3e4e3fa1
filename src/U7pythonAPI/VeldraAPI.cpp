#include "VeldraAPI.h"

#include "PlatformApplication.h"
#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/MediaMeasure.h"
#include "convert/U7VideoProxyManager.h"
#include "editing/U7Cutter.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "media/AnimatedImage.h"
#include "media/U7ThumbnailStore.h"
#include "media/U7videoUtility.h"
#include "playback/U7Muxer.h"
#include "render/U7RenderDeviceFactory.h"
#include "session/U7ProjectManager.h"
#include "session/U7VideoAPI.h"
#include "text/TextParams.h"
#include "text/U7TextClip.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <iostream>
#include <limits>

namespace {

using LoadError = U7Scene::LoadError;

U7Cutter& StartEngine()
{
    // A script has no window, and Direct3D 11 presents only into one: it draws through OpenGL from the start, unless
    // its caller chose a backend. Only for itself: an editor that it starts chooses its own.
    U7RenderDeviceFactory::ChooseBackend(U7RenderBackend::OpenGL);
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "VeldraAPI";
        static char* argv[] = {name, nullptr};
        platform::PrepareWindowlessApplication();
        // It serves every later object too, and ends with the process.
        new QGuiApplication(argc, argv);
    }
    U7VideoAPI::Initialize("1.5.0.0", "200");
    U7Cutter& cutter = U7Cutter::Instance();
    // Starting the graphics driver is most of a script's start, and a script that only edits drafts never draws.
    cutter.InitializeOutputOnFirstDraw(nullptr);
    // Nobody watches a script, and an export reads the originals.
    cutter.EnablePreview(false);
    // No event loop runs under a script to bring a cloud file later.
    ArrivedMedia::Current().waitForFiles = true;
    U7VideoProxyManager::GetInstance()->EnableTranscode(false);
    // Nor does anybody see a timeline, whose strips of pictures a clip's media would have made ahead.
    U7ThumbnailStore::Instance()->EnableWarmup(false);
    return cutter;
}

char* Keep(std::string& buffer, const QString& text)
{
    buffer = text.toStdString();
    return buffer.empty() ? nullptr : buffer.data();
}

void Print(const char* message)
{
    std::cout << message << std::flush;
}

/// A picture that `GetFrameData` writes is at most this many pixels a side, so that a script's size cannot ask for
/// more memory than there is.
constexpr int kLongestFrameSide = 8192;

/// Drafts must find their media from any working directory.
QString MediaPath(const char* path)
{
    const QFileInfo file(QString::fromUtf8(path));
    return file.exists() ? file.absoluteFilePath() : file.filePath();
}

/// Whether a path names something other than a plain file, such as a pipe or a device: opening one may wait for a
/// writer for ever, or read without end.
bool IsNoFile(const QString& path)
{
    const QFileInfo file(path);
    return file.exists() && !file.isFile();
}

/// Prints, a line each, what the engine says of the timeline while it lives.
class PromptPrinter {
public:
    explicit PromptPrinter(U7Cutter& cutter)
        : m_listening(QObject::connect(&cutter, &U7Cutter::timelinePrompt,
                                       [this](const QString& prompt) { m_prompts << prompt; }))
    {
    }
    ~PromptPrinter() { QObject::disconnect(m_listening); }
    Q_DISABLE_COPY_MOVE(PromptPrinter)

    void PrintAll() const
    {
        for (const QString& prompt : m_prompts)
            Print((prompt + '\n').toUtf8().constData());
    }

private:
    QStringList m_prompts;
    QMetaObject::Connection m_listening;
};

LoadError Load(const std::function<LoadError()>& load)
{
    U7VideoProxyManager::GetInstance()->StartLoadScene();
    const LoadError result = load();
    U7VideoProxyManager::GetInstance()->EndLoadScene();
    return result;
}

/// The clip that was made, wherever it has landed. Null when it was refused, and what the engine said of it printed.
U7TrackClip* AddOnNewTrack(U7Cutter& cutter, const U7Material& material, int track, int position)
{
    const std::vector<U7TrackClip*> clips = cutter.GetClips();
    const std::set<U7TrackClip*> before(clips.begin(), clips.end());
    const PromptPrinter prompts(cutter);
    cutter.AddClip(&material, track, true, position);
    for (U7TrackClip* clip : cutter.GetClips()) {
        if (!before.contains(clip))
            return clip;
    }
    prompts.PrintAll();
    return nullptr;
}

/// Why an export of the timeline into `path` failed.
QString ExportFailure(const U7Muxer& muxer, const QString& path)
{
    if (muxer.NoOutput())
        return "导出失败: OpenGL初始化错误，需要3.3以上版本，请更新显卡驱动";
    if (!muxer.UncoveredFaces().isEmpty())
        return "导出失败: " + muxer.UncoveredFaces();
    if (!muxer.UnreadMedia().isEmpty()) {
        // A cloud file that could not be had says why, in the words the window shows for its download.
        const QString why = CloudMediaManager::GetInstance().FailureOf(muxer.UnreadMedia());
        return QString("导出失败: 无法读取“%1”，%2")
            .arg(U7FileUtility::ShownFile(muxer.UnreadMedia()), why.isEmpty() ? "文件可能已损坏或不完整" : why);
    }
    const QFileInfo file(path);
    if (!file.absoluteDir().exists())
        return QString("导出失败: 文件夹“%1”不存在").arg(file.absolutePath());
    return QString("导出失败: 无法写入“%1”，请检查文件夹是否可写、磁盘空间是否充足").arg(file.absoluteFilePath());
}

/// The size that `GetFrameData` makes of a frame: empty when a side would be longer than it may be.
QSize FrameSize(QSize frame, int width, int height)
{
    if (width <= 0 && height <= 0)
        return frame;
    // In 64 bits, since a side that follows from the other one can be far longer than an int holds.
    const auto follow = [](std::int64_t side, std::int64_t given, std::int64_t other) {
        return std::max<std::int64_t>(1, (side * given + other / 2) / other);
    };
    const std::int64_t w = width > 0 ? width : follow(frame.width(), height, frame.height());
    const std::int64_t h = height > 0 ? height : follow(frame.height(), width, frame.width());
    if (w > kLongestFrameSide || h > kLongestFrameSide)
        return {};
    return {static_cast<int>(w), static_cast<int>(h)};
}

} // namespace

VeldraAPI::VeldraAPI() : m_cutter(StartEngine()) {}

VeldraAPI::~VeldraAPI()
{
    U7VideoAPI::Uninitialize();
}

char* VeldraAPI::OpenTemplate(const char* path)
{
    if (!path || !*path)
        return nullptr;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString name = QString("py_%1_%2").arg(now.toString("yyyyMMdd_HHmmss_zzz")).arg(now.time().msec());
    U7ProjectManager& projects = U7ProjectManager::Instance();
    switch (Load([&] { return projects.OpenTemplate(name, MediaPath(path), {}); })) {
    case LoadError::None: Print("Open template success"); return Keep(m_templateProjectPath, projects.GetProjectPath());
    case LoadError::NewerVersion:
        Print("打开模板失败: 更新的模板模板版本，请更新Veldra应用程序到最新版本\n");
        return nullptr;
    default: Print("打开模板失败: 模板文件加载失败，请检查模板文件是否已损坏\n"); return nullptr;
    }
}

bool VeldraAPI::OpenProject(const char* path)
{
    const PromptPrinter prompts(m_cutter);
    const bool opened =
        Load([&] { return U7ProjectManager::Instance().OpenProject(MediaPath(path), {}); }) == LoadError::None;
    Print(opened ? "Open project success\n" : "Open project failed\n");
    if (opened)
        prompts.PrintAll();
    return opened;
}

bool VeldraAPI::CloseProject()
{
    U7ProjectManager::Instance().CloseProject();
    return true;
}

bool VeldraAPI::ReplaceClip(int track, int index, const char* path, const char* options)
{
    const U7TrackClip* clip = m_cutter.GetClip(track, index);
    // A text clip takes the text as it is.
    if (clip && clip->GetType() != ResourceType::Text && IsNoFile(MediaPath(path)))
        return false;
    return m_cutter.ReplaceClip(track, index, QString::fromUtf8(path), QString::fromUtf8(options));
}

U7TrackClip* VeldraAPI::AddClip(const char* path, const int& track, const int& position)
{
    if (!path)
        return nullptr;
    const QString file = MediaPath(path);
    if (IsNoFile(file))
        return nullptr;
    const ResourceType kind = GetMediaType(file);
    // A damaged file is refused, as the editor's import refuses it, rather than taken in to fail its export.
    const bool played = kind == ResourceType::Video || kind == ResourceType::Audio;
    if (played && QFileInfo(file).isFile() && !U7videoUtility::DecodesFirstFrame(file, kind))
        return nullptr;
    return AddOnNewTrack(m_cutter, {kind, file, QFileInfo(file).fileName()}, track, position);
}

U7TrackClip* VeldraAPI::AddSubtitle(const char* text, const char* font, int fontSize, int track, int position,
                                    int duration)
{
    // A subtitle shorter than a frame would be shown on none, and no film could hold it.
    if (U7Time(duration) <= U7Time()) {
        Print("字幕时长不足一帧，未添加\n");
        return nullptr;
    }
    // The timeline starts a clip asked for before time 0 at time 0, and the length is set after the clip is placed.
    if (!FitsADraft(std::max(position, 0) + std::int64_t{duration})) {
        Print((U7Cutter::PastTheLongestDraft() + '\n').toUtf8().constData());
        return nullptr;
    }
    const QString words = QString::fromUtf8(text);
    auto* clip = dynamic_cast<U7TextClip*>(AddOnNewTrack(m_cutter, {ResourceType::Text, {}, words}, track, position));
    if (!clip)
        return nullptr;
    {
        const std::scoped_lock lock(m_cutter.Mutex());
        clip->SetDuration(U7Time(duration), false);
        clip->SetText(words);
        clip->SetFontSize(static_cast<int>(TextParam::kFontSize.Limit(fontSize)));
        if (font && *font)
            clip->SetFont(QString::fromUtf8(font));
        clip->SetPosForSubtitle(m_cutter.GetPreviewSettings().width, m_cutter.GetPreviewSettings().height);
    }
    m_cutter.RefreshLength();
    return clip;
}

bool VeldraAPI::CutClip(U7TrackClip* clip, int time)
{
    // A clip that has gone is ignored, as the methods that take a clip do.
    if (!m_cutter.HoldsClip(clip))
        return true;
    const std::size_t before = m_cutter.GetClips().size();
    const PromptPrinter prompts(m_cutter);
    m_cutter.CutClip(U7Time(time), {clip}, U7Cutter::kCutSplit);
    if (m_cutter.GetClips().size() > before)
        return true;
    prompts.PrintAll();
    return false;
}

bool VeldraAPI::DeleteClip(U7TrackClip* clip)
{
    if (m_cutter.HoldsClip(clip))
        m_cutter.RemoveClip({clip}, {});
    return true;
}

bool VeldraAPI::DeleteClip(const int& track, const int& position)
{
    U7TrackClip* clip = m_cutter.GetClip(track, U7Time(position));
    return clip && DeleteClip(clip);
}

char* VeldraAPI::GetProjectPath()
{
    return Keep(m_projectPath, m_cutter.GetProjectPath());
}

bool VeldraAPI::SetProjectPath(const char* path)
{
    m_cutter.SetProjectPath(QString::fromUtf8(path));
    return true;
}

bool VeldraAPI::ExportAll(const char* path)
{
    if (m_cutter.GetTimeLength() <= U7Time()) {
        Print("导出失败: 时间线上没有内容\n");
        return false;
    }
    const QString file = QString::fromUtf8(path);
    U7Muxer muxer(m_cutter, file, m_cutter.GetExportSetting());
    int progress = 0;
    while (progress >= 0 && progress < U7Muxer::kFinished)
        progress = muxer.StepMux(false);
    for (const QString& shortfall : muxer.Shortfalls())
        Print(("导出提示: " + shortfall + '\n').toUtf8().constData());
    if (progress == U7Muxer::kFinished)
        return true;
    Print((ExportFailure(muxer, file) + '\n').toUtf8().constData());
    return false;
}

int VeldraAPI::GetMediaDuration(int track, int index)
{
    const U7TrackClip* clip = m_cutter.GetClip(track, index);
    if (!clip)
        return 0;
    // An animated picture lasts one loop; a still one has no length.
    if (clip->GetType() == ResourceType::Decal) {
        const auto picture = AnimatedImage::Open(clip->GetFilepath());
        return picture && !picture->IsStill()
                   ? static_cast<int>(std::min<std::int64_t>(picture->Length(), std::numeric_limits<int>::max()))
                   : 0;
    }
    if (clip->GetType() != ResourceType::Video && clip->GetType() != ResourceType::Audio)
        return 0;
    // Without the media utility, which prints what it finds.
    return MediaMeasure::Of(clip->GetFilepath(), clip->GetType()).durationMs;
}

int VeldraAPI::GetMediaInfo(const char* path, int& width, int& height)
{
    U7videoUtility::MediaInfo info;
    const QString file = QString::fromUtf8(path ? path : "");
    // The media utility reads videos only. A picture is read as a picture clip reads it, so that the size of one that
    // could not be added is 0 too.
    if (path && !IsNoFile(file) && !U7videoUtility::GetMediaInfo(file, info) &&
        GetMediaType(file) == ResourceType::Decal) {
        if (const auto picture = AnimatedImage::Open(file))
            info = {picture->Size().width(), picture->Size().height()};
    }
    height = info.height;
    return width = info.width;
}

VeldraClip* VeldraAPI::HandleOf(const U7TrackClip* clip)
{
    return clip ? new VeldraClip{clip->GetIDString().toStdString()} : nullptr;
}

U7TrackClip* VeldraAPI::ClipOf(const VeldraClip& handle)
{
    return U7Cutter::Instance().FindClip(QString::fromStdString(handle.id));
}

char* VeldraAPI::GetFrameData(const char* path, int time, int width, int height)
{
    const QString media = QString::fromUtf8(path ? path : "");
    QImage frame;
    if (!path || IsNoFile(media) || !U7videoUtility::GetFrameData(media, time, 0, 0, frame))
        return nullptr;
    const QSize size = FrameSize(frame.size(), width, height);
    if (size.isEmpty())
        return nullptr;
    if (size != frame.size())
        frame = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString file = U7TempFileManager::GetInstance().GetTempDir("frames") + QString("/%1.png").arg(++m_frameCount);
    return frame.save(file) ? Keep(m_framePath, file) : nullptr;
}
