/*
 * Checks files one after another on a worker and enters the good ones into the library. Import
 * appends to m_waiting, CheckNext sends the front path to the checker, and the answer removes it
 * and calls CheckNext again until none is left and the refused ones are reported.
 */
#include "resources/MediaImporter.h"

#include "foundation/WorkQueue.h"
#include "resources/LocalAssets.h"
#include "resources/MediaFiles.h"

#include <QDir>

MediaImporter::MediaImporter(AssetUIPageType page, QObject* parent)
    : QObject(parent), m_page(page), m_checker(new WorkQueue(1, this))
{
}

ResourceType MediaImporter::Kind() const
{
    switch (m_page) {
    case AssetUIPageType::MUSIC_LOCAL: return ResourceType::Audio;
    case AssetUIPageType::DECAL: return ResourceType::Decal;
    default: return ResourceType::None;
    }
}

bool MediaImporter::Takes(const QString& path) const
{
    const ResourceType kind = GetMediaType(path);
    return kind != ResourceType::None && (Kind() == ResourceType::None || kind == Kind());
}

void MediaImporter::Import(const QStringList& paths)
{
    // A path stays in m_waiting until its check has answered, so a list that is not empty means a
    // check is under way and will reach the new files by itself.
    const bool idle = m_waiting.isEmpty();
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (!file.isDir()) {
            m_waiting << file.absoluteFilePath();
            continue;
        }
        // Only the folder's own files are taken, not those of subfolders, and files of another
        // kind are passed over silently. A file named directly is queued whatever its kind and
        // ends among the refused.
        for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files, QDir::Name)) {
            if (Takes(entry.fileName()))
                m_waiting << entry.absoluteFilePath();
        }
    }
    if (idle)
        CheckNext();
}

void MediaImporter::Cancel()
{
    ++m_round;
    m_waiting.clear();
    m_refused.clear();
}

void MediaImporter::CheckNext()
{
    if (m_waiting.isEmpty()) {
        if (!m_refused.isEmpty())
            Q_EMIT refused(std::exchange(m_refused, {}));
        return;
    }
    const QString path = m_waiting.first();
    const auto check = [path, wanted = Takes(path)] { return wanted && MediaFiles::IsPlayable(path); };
    m_checker->Run(this, check, [this, path, round = m_round](bool good) {
        // After a Cancel the front of m_waiting is no longer this path, or the list is empty, so
        // an old answer must not touch it.
        if (round != m_round)
            return;
        m_waiting.removeFirst();
        if (good)
            LocalAssets::Add(path, m_page);
        else
            m_refused << path;
        CheckNext();
    });
}
