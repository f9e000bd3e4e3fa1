/*
 * Keeps a stored path and a separate file name for one file, and turns them into locations below
 * the draft's Medias folder. SetPath changes both together, while SetParameters fills each from
 * its own key, so the two may differ after loading. FileName prefers the stored name, and the
 * paths inside the draft are built from it, so they do not depend on where the stored path leads.
 */
#include "clips/PlaybackCopy.h"

#include "AtomicFile.h"
#include "clipmodel/U7DraftParam.h"
#include "clipmodel/U7DraftResourceMgr.h"

#include <QDir>
#include <QFileInfo>

namespace {

const U7DraftResourceMgr& Draft()
{
    return U7DraftResourceMgr::GetInstance();
}

QString Normalized(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// `folder` must already be normalized, as Folder() returns it. The added slash keeps a sibling
// out: /d/Medias/ab/x.mp4 does not lie in /d/Medias/a.
bool LiesIn(const QString& path, const QString& folder)
{
    return !path.isEmpty() && !folder.isEmpty() && Normalized(path).startsWith(folder + '/');
}

} // namespace

bool PlaybackCopy::Exists() const
{
    return QFileInfo::exists(m_path);
}

bool PlaybackCopy::IsFile(const QString& path) const
{
    // Without the first test, an empty path would match a copy that was never set.
    return !m_path.isEmpty() && Normalized(path) == Normalized(m_path);
}

void PlaybackCopy::SetPath(const QString& path)
{
    m_path = path;
    m_name = QFileInfo(path).fileName();
}

QString PlaybackCopy::FileName() const
{
    return QFileInfo(m_name.isEmpty() ? m_path : m_name).fileName();
}

QString PlaybackCopy::Folder() const
{
    const QString draft = Draft().GetProjectPath();
    return draft.isEmpty() ? QString() : Normalized(draft + "/Medias/" + m_kind);
}

QString PlaybackCopy::PathInDraft() const
{
    return "Medias/" + m_kind + '/' + FileName();
}

QString PlaybackCopy::CopyIntoDraft(const QString& path) const
{
    const QString folder = Folder();
    const QFileInfo source(path);
    if (folder.isEmpty() || !source.isFile())
        return path;
    if (LiesIn(path, folder))
        return Normalized(path);

    const QString target = folder + '/' + source.fileName();
    // A missing target reports size 0, so an empty source must not count as already there. When
    // making the folder or the copy fails, the caller gets its own path back.
    const bool isThere = source.size() > 0 && QFileInfo(target).size() == source.size();
    return isThere || (QDir().mkpath(folder) && AtomicFile::Copy(path, target)) ? target : path;
}

void PlaybackCopy::KeepInDraft()
{
    if (Exists())
        SetPath(CopyIntoDraft(m_path));
}

QStringList PlaybackCopy::Candidates() const
{
    QStringList paths = {m_path};
    if (!FileName().isEmpty())
        paths << PathInDraft() << "Medias/" + FileName();
    for (QString& path : paths)
        path = Draft().RelativeToAbsolutePath(path);
    return paths;
}

void PlaybackCopy::ListDraftFiles(std::set<QString>& files) const
{
    const QString name = FileName();
    if (name.isEmpty())
        return;
    QStringList forms = Candidates();
    forms << m_path << Draft().AbsoluteToRelativePath(m_path) << PathInDraft() << "Medias/" + name
          << m_kind + '/' + name;
    forms.removeAll(QString());
    files.insert(forms.begin(), forms.end());
}

void PlaybackCopy::GetParameters(ParamMap& params, bool onlyIfChanged) const
{
    const std::string kind = m_kind.toStdString();
    const QString path = LiesIn(m_path, Folder()) ? PathInDraft() : Draft().AbsoluteToRelativePath(m_path);
    U7DraftParam::Put(params, onlyIfChanged, kind + "_media_name", FileName().toStdString(), {});
    U7DraftParam::Put(params, onlyIfChanged, kind + "_media_path", path.toStdString(), {});
}

void PlaybackCopy::SetParameters(const ParamMap& params)
{
    const std::string kind = m_kind.toStdString();
    U7DraftParam::Get(params, kind + "_media_name", m_name);
    // Assigned directly, as SetPath would replace the name just read with the one in the path.
    if (U7DraftParam::Get(params, kind + "_media_path", m_path))
        m_path = Draft().RelativeToAbsolutePath(m_path);
}
