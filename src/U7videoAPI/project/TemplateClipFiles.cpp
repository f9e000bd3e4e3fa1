/*
 * Writes and reads the packed template clips of one scene, with the folder on disk as the only
 * state the methods share. A save settles what an earlier one left, packs each clip into a staging
 * folder, gives that folder a name derived from the scene text, replaces the scene file and then
 * moves the files over the old ones. Loading hashes the scene text the same way, so a staged set
 * is read only with the scene it was written for. The order of these steps matters: until the
 * scene file is replaced, the old files must stay untouched.
 */
#include "project/TemplateClipFiles.h"

#include "AtomicFile.h"
#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/FileCompare.h"
#include "clips/U7TemplateUtil.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>

namespace {

/// Without a digest behind it, the folder is still being written.
const QString kStagingName = QStringLiteral(".saving");

// LoadTemplates takes this name apart again at the underscores, so both must change together.
// Track 2, clip 5 gives "tpl_2_5.cpl", which splits into "tpl", "2" and "5".
QString FileNameOf(const U7SceneSaveContext::TemplateClipContent& content)
{
    return QStringLiteral("tpl_%1_%2.cpl").arg(content.trackIndex).arg(content.clipIndex);
}

// The pattern matches the bare name as well as those with a digest. The names start with a dot, so
// on Unix they are listed only with QDir::Hidden.
QStringList StagingFoldersIn(const QString& folder)
{
    return QDir(folder).entryList({kStagingName + '*'}, QDir::Dirs | QDir::Hidden);
}

QStringList ClipFilesIn(const QString& folder)
{
    return QDir(folder).entryList({"tpl_*.cpl"}, QDir::Files | QDir::CaseSensitive);
}

/// Whether a clip names a packed file that was not unpacked. Such names are numbers.
bool LacksResources(const SceneDocument& document, const std::map<QString, QString>& unpacked)
{
    // A path or an address fails the conversion and passes as not lacking; "3" passes only when
    // the unpacked map has a key "3".
    const auto isLacking = [&](const ClipData& clip) {
        const QString name = QString::fromStdString(clip.media_path);
        bool isNumber = false;
        name.toUInt(&isNumber);
        return isNumber && !unpacked.contains(name);
    };
    return std::ranges::any_of(document.tracks,
                               [&](const TrackData& track) { return std::ranges::any_of(track.clips, isLacking); });
}

/// The content as it can be packed without waiting here for the network. A remote medium goes in from its cached
/// copy, or where this thread may wait from a download; failing both, its clips name it by its address, as the draft's
/// own clips name their cloud media, so that nothing of it is lost.
U7SceneSaveContext::TemplateClipContent Packable(const U7SceneSaveContext::TemplateClipContent& content,
                                                 QString& downloadFolder)
{
    // The document is copied because clip names in it may change below; the resource map starts
    // empty and takes only media that have a local file.
    U7SceneSaveContext::TemplateClipContent packable{content.trackIndex, content.clipIndex, content.document, {}};
    std::map<std::string, QString> renamed;
    for (const auto& [path, name] : content.resourceMap) {
        QString local = U7FileUtility::IsLocalPath(path) ? path : CloudMediaManager::GetInstance().GetLocalFile(path);
        if (local.isEmpty() && ArrivedMedia::WaitsHere()) {
            if (const QString fetched = U7FileUtility::ToLocalFile(path, downloadFolder); QFileInfo(fetched).isFile())
                local = fetched;
        }
        // Clips are not touched yet: the old name is noted here, and the loop below looks each
        // clip up once, so a new name is never replaced a second time.
        if (local.isEmpty()) {
            renamed[name.toStdString()] = path;
            continue;
        }
        // A clip of the cloud file and one of its copy share one entry.
        if (const auto [entry, isNew] = packable.resourceMap.try_emplace(local, name); !isNew)
            renamed[name.toStdString()] = entry->second;
    }
    for (TrackData& track : packable.document.tracks) {
        for (ClipData& clip : track.clips) {
            if (const auto found = renamed.find(clip.media_path); found != renamed.end())
                clip.media_path = found->second.toStdString();
        }
    }
    return packable;
}

bool SaveTemplate(const U7SceneSaveContext::TemplateClipContent& content, const QString& folder)
{
    using namespace U7TemplateUtil;
    // The trailing slash makes QTemporaryDir create its folder inside this path. The object must
    // live until the file is written, because the resource map may point to downloads in it, and
    // its destructor deletes them.
    const QTemporaryDir downloads(U7TempFileManager::GetInstance().GetTempDir("templatesave") + '/');
    QString downloadFolder = downloads.path();
    const U7SceneSaveContext::TemplateClipContent packable = Packable(content, downloadFolder);
    return AtomicFile::Write(folder + '/' + FileNameOf(packable), [&](QIODevice& out) {
        return WriteCPLHeader(out) && WriteTextBlock(out, SceneDocumentToText(packable.document)) &&
               SaveResources(packable.resourceMap, downloadFolder, out);
    });
}

} // namespace

// The text must be byte for byte what the scene file holds, since one changed byte gives another
// folder name.
QString TemplateClipFiles::StagingFolder(QByteArrayView sceneText) const
{
    return m_folder + '/' + kStagingName + '-' + QCryptographicHash::hash(sceneText, QCryptographicHash::Sha1).toHex();
}

TemplateClipFiles::Loaded TemplateClipFiles::LoadTemplates(QByteArrayView sceneText) const
{
    // A folder that does not exist counts as having no templates, not as damage: `whole` stays
    // true.
    if (!QFileInfo::exists(m_folder)) {
        qDebug() << "U7Scene: Directory does not exist:" << m_folder;
        return {};
    }
    // A clip takes the first content with its position, so staged files come first, and ".cpl" before any other.
    QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name);
    // The partition is stable, so each group stays sorted by name. "tpl_0_1.old.cpl" has the
    // complete suffix "old.cpl" and therefore comes after "tpl_0_1.cpl", though both stand for
    // track 0, clip 1.
    std::stable_partition(files.begin(), files.end(),
                          [](const QFileInfo& file) { return file.completeSuffix() == u"cpl"; });
    // A folder for this text means that the scene file was replaced but the move did not finish.
    // Files already moved are found in the main folder. If the digest fits no folder, the listing
    // is empty and nothing is put in front.
    if (!StagingFoldersIn(m_folder).isEmpty())
        files = QDir(StagingFolder(sceneText)).entryInfoList(QDir::Files) + files;

    Loaded loaded;
    for (const QFileInfo& file : files) {
        const QStringList nameParts = file.baseName().split(u'_');
        if (nameParts.size() != 3 || nameParts[0] != u"tpl")
            continue;
        U7SceneLoadContext::TemplateClipContent content;
        content.trackIndex = nameParts[1].toInt();
        content.clipIndex = nameParts[2].toInt();
        auto document = U7TemplateUtil::ReadCPL(file.filePath(), content.resourceMap, content.resourceFolder);
        // A document that was read but lacks media is still returned below; only `whole` tells the
        // caller about the loss.
        if (!document || LacksResources(*document, content.resourceMap)) {
            qWarning() << "U7Scene: damaged template clip file" << file.filePath();
            loaded.whole = false;
        }
        if (document) {
            content.document = std::move(*document);
            loaded.contents.push_back(std::move(content));
        }
    }
    return loaded;
}

bool TemplateClipFiles::BackUp() const
{
    const QString backups = m_folder + "/Backup";
    // Stops at the first file that cannot be copied. A copy that already exists counts as done,
    // and without clip files the result is true and no "Backup" folder is made.
    return std::ranges::all_of(ClipFilesIn(m_folder), [&](const QString& name) {
        const QFileInfo file(m_folder + '/' + name);
        const QString copy = PlaceForCopy(file, backups);
        return QFileInfo::exists(copy) ||
               (DirectoryUtility::createDirectory(backups) && AtomicFile::Copy(file.filePath(), copy));
    });
}

bool TemplateClipFiles::SaveWithScene(const QString& sceneFile, QByteArrayView sceneText,
                                      const std::vector<U7SceneSaveContext::TemplateClipContent>& contents) const
{
    // Earlier leftovers must be settled first: they may hold files of the current scene, which the
    // clean-up after a failure below would delete, and a leftover unfinished folder would make
    // mkdir fail.
    if (!DirectoryUtility::createDirectory(m_folder) || !FinishInterruptedSave(sceneFile))
        return false;

    const QString unfinished = m_folder + '/' + kStagingName;
    const QString staged = contents.empty() ? QString() : StagingFolder(sceneText);
    const auto stage = [&] {
        // The rename comes last, so a folder with a digest in its name always holds the complete
        // set.
        return QDir().mkdir(unfinished) &&
               std::all_of(contents.begin(), contents.end(),
                           [&](const auto& content) { return SaveTemplate(content, unfinished); }) &&
               QDir().rename(unfinished, staged);
    };
    // Staging has to succeed before the scene file is touched. If either step fails, the staged
    // files belong to a scene that was not saved and are dropped.
    if ((!contents.empty() && !stage()) || !AtomicFile::Write(sceneFile, sceneText)) {
        RemoveStagingFolders();
        return false;
    }

    // The draft is saved. Files that cannot be moved now are read from where they are.
    QStringList names;
    for (const auto& content : contents)
        names << FileNameOf(content);
    if (!contents.empty())
        MoveIntoPlace(staged);
    // Only now are the old files no longer needed. With no contents the list is empty, and every
    // clip file goes.
    RemoveFilesExcept(names);
    return true;
}

bool TemplateClipFiles::FinishInterruptedSave(const QString& sceneFile) const
{
    if (StagingFoldersIn(m_folder).isEmpty())
        return true;
    // Hashes the scene file that is on disk now. If it was replaced before the interruption, the
    // staged folder matches and is moved into place; if not, the folder belongs to a scene that
    // never arrived and is removed. A failed move returns false and keeps the folder, so that
    // nothing is lost.
    const QString staged = StagingFolder(U7FileUtility::ReadFileToString(sceneFile));
    if (QFileInfo::exists(staged) && !MoveIntoPlace(staged))
        return false;
    RemoveStagingFolders();
    return true;
}

// Moves one file at a time and can be repeated: after a failure the remaining files are still in
// the staging folder, and the next call goes on with them.
bool TemplateClipFiles::MoveIntoPlace(const QString& stagingFolder) const
{
    const QDir folder(m_folder);
    for (const QFileInfo& file : QDir(stagingFolder).entryInfoList(QDir::Files)) {
        // Unlike QFile::rename, this replaces the old file in one step.
        std::error_code failure;
        std::filesystem::rename(QFile::encodeName(file.filePath()).toStdString(),
                                QFile::encodeName(folder.filePath(file.fileName())).toStdString(), failure);
        if (failure)
            return false;
    }
    return DirectoryUtility::removeDirectory(stagingFolder);
}

void TemplateClipFiles::RemoveStagingFolders() const
{
    for (const QString& name : StagingFoldersIn(m_folder))
        DirectoryUtility::removeDirectory(m_folder + '/' + name);
}

// Looks only at names that ClipFilesIn lists, so "Backup" and files with other endings stay. A
// file that cannot be removed is passed over.
void TemplateClipFiles::RemoveFilesExcept(const QStringList& kept) const
{
    QDir folder(m_folder);
    for (const QString& name : ClipFilesIn(m_folder)) {
        if (!kept.contains(name))
            folder.remove(name);
    }
}

void TemplateClipFiles::Clear() const
{
    // Staged files must go too, or LoadTemplates would still read them for a scene text with their
    // digest.
    RemoveStagingFolders();
    RemoveFilesExcept({});
}
