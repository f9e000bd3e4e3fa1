// How U7VideoClip plays a reversed or an enhanced copy in place of its material. The reversed copy wins.

#include "clips/U7VideoClip.h"

#include "convert/U7ReverseMediaGenerator.h"
#include "convert/U7VideoProxyContext.h"

#include <QFileInfo>

QString U7VideoClip::GetPlaybackDecodePath() const
{
    // A copy counts only while its file exists; otherwise the choice falls through to the next
    // one, and in the end to the material.
    if (m_reversePlay && m_reversed.Exists())
        return m_reversed.Path();
    if (m_enhanceLevel > 0 && m_enhanced.Exists())
        return m_enhanced.Path();
    return GetFilepath();
}

void U7VideoClip::GetDraftMediaResource(std::set<QString>& files) const
{
    m_reversed.ListDraftFiles(files);
    m_enhanced.ListDraftFiles(files);
}

/// The file that a copy stands in for: the remembered one while it exists, else the material's.
QString U7VideoClip::OriginalFile(const QString& remembered) const
{
    if (QFileInfo::exists(remembered))
        return remembered;
    const QString local = TryGetLocalFilePath(false);
    // The last resort is returned without a check, so a caller that needs a real file must test
    // the path, as ReopenOriginal does.
    return QFileInfo::exists(local) ? local : GetFilepath();
}

/// Goes back from a copy to the file it stood in for; when that is gone, the material is lost.
bool U7VideoClip::ReopenOriginal(const QString& remembered)
{
    // False means only that an existing file did not open. With no file left, the result is true
    // even if the media end up lost, so the caller still leaves the copy.
    const QString path = OriginalFile(remembered);
    if (QFileInfo::exists(path))
        return ReopenPlaybackFile(path, false);
    if (!OpenMedia(m_material, true))
        LoseMedia();
    return true;
}

bool U7VideoClip::ApplyReversedMedia(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    // Applying the copy already in use must not reopen it or mirror the marks again; it is only
    // kept in the draft.
    if (m_reversePlay && m_reversed.IsFile(path)) {
        m_reversed.KeepInDraft();
        return true;
    }
    const QString file = m_reversed.CopyIntoDraft(path);
    // The copy has to open before the origin, the marks or the range are touched, so a failure
    // leaves them as they were.
    if (!ReopenPlaybackFile(file, true))
        return false;

    // Only the step from forward to reversed records the origin. When one reversed copy replaces
    // another, the first origin stays and the marks, already mirrored, are left alone.
    if (!m_reversePlay) {
        m_origin = {OriginalFile({}), m_materialStartPos, m_rawDuration, m_maxDuration};
        RemapLocalTimesForReverse(m_materialStartPos, m_rawDuration);
    }
    m_reversePlay = true;
    m_reversed.SetPath(file);
    // Never shorter than the range to be played, even if the copy came out a little short.
    m_maxDuration = std::max(ReversedLength(), m_media.Duration());
    SetPlayedRange(0, ReversedLength());
    return true;
}

bool U7VideoClip::RestoreOriginalMedia()
{
    if (!m_reversePlay)
        return true;
    if (!ReopenOriginal(m_origin.playPath))
        return false;

    m_reversePlay = false;
    // Mirrors the marks back with the start and length they were mirrored with, not with the
    // present range, which begins at 0.
    RemapLocalTimesForReverse(m_origin.materialStart, ReversedLength());
    if (m_origin.maxDuration > 0)
        m_maxDuration = m_origin.maxDuration;
    else if (m_media.Open())
        m_maxDuration = m_media.Duration();
    SetPlayedRange(m_origin.materialStart, ReversedLength());
    // Has to follow the reset of m_reversePlay: only then does it look for the enhanced copy,
    // which a clip enhanced before its reversal goes back to.
    SyncPlaybackMedia();
    return true;
}

std::int64_t U7VideoClip::ReversedLength() const
{
    // Falls back on the present length when no origin length is known.
    return m_origin.rawDuration > 0 ? m_origin.rawDuration : m_rawDuration;
}

/// Between a range of the material and its reversed copy, which begins at 0. The same in both directions.
void U7VideoClip::RemapLocalTimesForReverse(std::int64_t start, std::int64_t rawDuration)
{
    // For a start of 2000 and a length of 5000 the end is 7000: a mark at 3000 goes to 4000, and
    // the same call takes 4000 back to 3000.
    const std::int64_t end = start + rawDuration;
    MarkState mirrored{{}, CaptureMarkState().beatMarkers};
    for (const std::int64_t mark : CaptureMarkState().marks)
        mirrored.marks.insert(end - mark);
    for (BeatMarker& marker : mirrored.beatMarkers)
        marker.time = end - marker.time;
    RestoreMarkState(std::move(mirrored));
}

QString U7VideoClip::ResolveReverseMediaPath() const
{
    QStringList candidates = m_reversed.Candidates();
    const QString source = m_origin.playPath.isEmpty() ? GetFilepath() : m_origin.playPath;
    // After the remembered candidates come the generator's default outputs, first the one that
    // matches the clip's present sound, then the other, since the copy may have been made before
    // the sound was split off or restored.
    for (const bool withAudio : {m_hasAudio, !m_hasAudio})
        candidates << U7ReverseMediaGenerator::DefaultOutputPath(source, m_origin.materialStart, ReversedLength(),
                                                                 withAudio);
    const auto found = std::ranges::find_if(candidates, U7ReverseMediaGenerator::IsValidOutput);
    return found != candidates.end() ? *found : QString();
}

QString U7VideoClip::GetEnhanceSourcePath() const
{
    return OriginalFile(m_enhanceOriginPath);
}

bool U7VideoClip::ApplyEnhancedMedia(const QString& path, int level)
{
    // Levels start at 1, because 0 means not enhanced.
    if (m_reversePlay || level < 1 || !QFileInfo::exists(path))
        return false;
    if (level == m_enhanceLevel && m_enhanced.IsFile(path))
        return true;
    const QString file = m_enhanced.CopyIntoDraft(path);
    if (!ReopenPlaybackFile(file, true))
        return false;

    // Going from one level to another keeps the remembered source, so that clearing leads back to
    // the file from before the first enhancement.
    if (m_enhanceLevel == 0 || m_enhanceOriginPath.isEmpty())
        m_enhanceOriginPath = OriginalFile({});
    m_enhanced.SetPath(file);
    m_enhanceLevel = level;
    return true;
}

bool U7VideoClip::ClearEnhancedMedia()
{
    if (m_enhanceLevel == 0 && m_enhanced.Path().isEmpty())
        return true;
    // While reversed, the enhanced copy is not what plays, so its state is dropped without
    // reopening anything.
    if (!m_reversePlay && !ReopenOriginal(m_enhanceOriginPath))
        return false;
    ForgetEnhancedMedia();
    return true;
}

void U7VideoClip::ForgetEnhancedMedia()
{
    m_enhanceLevel = 0;
    m_enhanced.SetPath({});
    m_enhanceOriginPath.clear();
}

/// Finds and opens the copy that the clip's state calls for. Without one it plays on what it has.
void U7VideoClip::SyncPlaybackMedia()
{
    if (m_reversePlay) {
        if (const QString path = ResolveReverseMediaPath(); ReopenPlaybackFile(path, true)) {
            m_reversed.SetPath(path);
            m_maxDuration = std::max(ReversedLength(), m_media.Duration());
        }
    } else if (m_enhanceLevel > 0) {
        const QStringList candidates = m_enhanced.Candidates();
        // The search itself opens the files: it stops at the first that opens, which is then the
        // one playing, and only that path is remembered.
        const auto opens = [this](const QString& path) { return ReopenPlaybackFile(path, true); };
        if (const auto found = std::ranges::find_if(candidates, opens); found != candidates.end())
            m_enhanced.SetPath(*found);
    }
}
