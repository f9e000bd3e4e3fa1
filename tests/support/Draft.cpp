/*
 * Gives a test an open draft and drives it through the same cutter, command manager and play
 * thread as the application. Edits go in through Add, Set and the like, and results come out as
 * text from Saved and Layout or as pictures from Still. The cutter and the managers are
 * singletons, so the state belongs to the process and not to the Draft object.
 */
#include "support/Draft.h"

#include "clipmodel/DraftFolder.h"
#include "clipmodel/SceneDocument.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "clips/U7TemplateUtil.h"
#include "convert/U7VideoProxyManager.h"
#include "editing/U7CommandManager.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7PlayThread.h"
#include "session/U7ProjectManager.h"
#include "session/U7VideoAPI.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace test {
namespace {

void OpenNewDraft()
{
    if (!U7ProjectManager::Instance().CreateProject("草稿", "tester"))
        qFatal("No draft could be created");
}

} // namespace

Draft::Draft()
{
    U7VideoAPI::Initialize("1.5.0.0", "200");
    // A proxy would be made of every test video, and be used or not by chance.
    U7VideoProxyManager::GetInstance()->EnableTranscode(false);
    OpenNewDraft();
}

// Leaves the engine to its owner, at the end as well. In AppDraft the Draft base is destroyed
// before the AppSession base, so the engine still runs then.
Draft::Draft(EngineRuns) : m_ownsEngine(false)
{
    OpenNewDraft();
}

Draft::~Draft()
{
    if (m_ownsEngine)
        U7VideoAPI::Uninitialize();
    // A test may have chosen another drafts folder, which would outlive it.
    U7ProjectManager::SetDefaultRoot({});
}

// The new clip is learned from the clipAdded signal, and stays null if none is sent. The
// connection ends with `listener` on return. As an example of the added millisecond: at 30 frames
// a second frame 1 starts at 33.3 ms, so 33 would fall into frame 0 and 34 falls into frame 1.
U7TrackClip* Draft::Add(const U7Material& material, const U7Time& time, int track)
{
    U7TrackClip* added = nullptr;
    const QObject listener;
    QObject::connect(Cutter(), &U7Cutter::clipAdded, &listener,
                     [&added](U7Track*, U7TrackClip* clip) { added = clip; });
    // A frame's own milliseconds are rounded down, and would fall into the frame before.
    Cutter()->AddClip(&material, track, track == kNewTrack, time.toNormalTime() + 1);
    return added;
}

U7TrackClip* Draft::Add(const QString& path, const U7Time& time, int track)
{
    return Add(U7Material(GetMediaType(path), path, GetMediaName(path)), time, track);
}

U7TrackClip* Draft::AddText(const QString& text, const U7Time& time, int track)
{
    U7TrackClip* clip = Add(U7Material(ResourceType::Text, {}, text), time, track);
    if (clip) {
        // The text is set on the clip directly under the cutter's lock, not through a command as
        // in Set.
        const std::lock_guard lock(Cutter()->Mutex());
        clip->SetParameters({{"text", text.toStdString()}});
    }
    return clip;
}

U7Transition* Draft::AddFade(U7TrackClip* clip)
{
    return AddTransition(clip, "渐变");
}

U7Transition* Draft::AddTransition(U7TrackClip* clip, const QString& name)
{
    const U7Material transition(ResourceType::Transition, name, name);
    return Cutter()->AddTransition(&transition, clip) ? clip->GetTransition(false) : nullptr;
}

void Draft::Set(U7TrackClip* clip, const ParamMap& parameters)
{
    auto* command = new U7ClipPropertyChangeCommand(Cutter(), clip);
    // All the properties go into one command, so a single Undo takes them back together.
    for (const auto& [key, value] : parameters)
        command->SetProperty(key, value);
    command->reportLength = true;
    Run(command);
}

bool Draft::Run(U7CommandBase* command)
{
    return U7CommandManager::Instance()->CallCommand(command);
}

void Draft::Undo()
{
    U7CommandManager::Instance()->Undo();
}

void Draft::Redo()
{
    U7CommandManager::Instance()->Redo();
}

// Ids are replaced by "id" so that two saves can be compared as text. The pattern matches
// lower-case hexadecimal in groups of 8-4-4-4-12.
std::string Draft::Saved()
{
    static const QRegularExpression kUuid("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}");
    U7SceneSaveContext context;
    // Saving the scene also fills the context with the template clips' contents, so it has to come
    // before the loop.
    std::string text = SceneDocumentToText(Cutter()->SaveScene(context));
    for (const auto& content : context.templateClipContents)
        text += SceneDocumentToText(content.document);
    return QString::fromStdString(text).replace(kUuid, "id").toStdString();
}

std::string Draft::Layout()
{
    QStringList tracks;
    for (int index = 0; index < Cutter()->GetTrackCount(); ++index) {
        QStringList parts;
        for (const U7TrackClip* clip : Cutter()->GetTrack(index)->GetClips()) {
            parts << QString("%1-%2").arg(clip->GetTrackPos().frameNum()).arg(clip->GetEndPos().frameNum());
            // The mark follows the clip that holds the transition, which puts it between that clip
            // and the next.
            if (clip->GetTransition(false))
                parts << "~";
        }
        tracks << parts.join(' ');
    }
    return tracks.join(" | ").toStdString();
}

// The header, the scene and the empty resource list have to be written in this order, and the
// chain stops at the first step that fails. Track 0 and clip 2 give tpl_0_2.cpl; an existing file
// of that name is overwritten.
bool KeepTemplateClipContent(const QString& draftFolder, int track, int clip, const SceneDocument& content)
{
    const QString folder = DraftFolder(draftFolder).TemplateFolder();
    QFile file(folder + QStringLiteral("/tpl_%1_%2.cpl").arg(track).arg(clip));
    QString noMedia;
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) && U7TemplateUtil::WriteCPLHeader(file) &&
           U7TemplateUtil::WriteTextBlock(file, SceneDocumentToText(content)) &&
           U7TemplateUtil::SaveResources({}, noMedia, file);
}

std::shared_ptr<ImageRingBuffer> Draft::StillRing() const
{
    const U7PreviewSetting canvas = Cutter()->GetPreviewSettings();
    // One slot of four bytes a pixel: a canvas of 1920 by 1080 takes 8,294,400 bytes. Starting
    // with a size_t keeps the product from being computed in int.
    return std::make_shared<ImageRingBuffer>(1, std::size_t{4} * canvas.width * canvas.height);
}

QImage Draft::TakeStill(ImageRingBuffer& ring) const
{
    // Without this wait the ring could still be empty, or the picture unfinished.
    Cutter()->GetPlayThread()->WaitForRequests();
    const U7PreviewSetting canvas = Cutter()->GetPreviewSettings();
    U7Time shown;
    const std::uint8_t* pixels = nullptr;
    if (!ring.Pop(shown, pixels))
        return {};
    // The QImage only wraps the ring's memory, so the copy lets the picture outlive the ring,
    // which Still drops on return.
    return QImage(pixels, canvas.width, canvas.height, QImage::Format_RGBA8888).copy();
}

QImage Draft::Still(const U7Time& time) const
{
    const auto ring = StillRing();
    Cutter()->GetPlayThread()->RenderImage(time, ring);
    return TakeStill(*ring);
}

} // namespace test
