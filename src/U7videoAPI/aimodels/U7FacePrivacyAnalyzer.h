#pragma once

#include "aimodels/U7FacePrivacyAnalysis.h"
#include "clipmodel/ParamMap.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

class QDataStream;

/// The face analyses of the process, by media range, and which clip uses which. An analysis travels in its clip's
/// records, so that copies and reopened drafts need not analyse again. Safe to call from any thread.
class U7FacePrivacyAnalyzer {
public:
    static U7FacePrivacyAnalyzer* Instance();

    /// Names one range of one file in its present state.
    static QString MakeCacheKey(const QString& mediaPath, std::int64_t start, std::int64_t duration);

    /// Null when the clip has none.
    std::shared_ptr<const U7FacePrivacyAnalysis> GetResult(const QString& clipId) const;
    bool HasReadyResult(const QString& clipId) const;

    /// Always writes one record, an empty one for a clip without a successful analysis.
    void SerializeResult(QDataStream& stream, const QString& clipId) const;
    /// Consumes one record; true when it held a successful analysis, which is now the clip's.
    bool DeserializeResult(QDataStream& stream, const QString& clipId, const QString& mediaPath, std::int64_t start,
                           std::int64_t duration);

    /// The same record in Base64, under `U7FacePrivacyParams::kAnalysis`; nothing without a successful analysis.
    void SaveResultToParams(const QString& clipId, ParamMap& params) const;
    bool RestoreResultFromParams(const QString& clipId, const QString& mediaPath, std::int64_t start,
                                 std::int64_t duration, const ParamMap& params);

private:
    U7FacePrivacyAnalyzer() = default;

    void InstallResult(const QString& clipId, const QString& cacheKey, U7FacePrivacyAnalysis analysis);

    mutable std::mutex m_mutex;
    std::map<QString, QString> m_cacheKeyOfClip;
    std::map<QString, std::shared_ptr<const U7FacePrivacyAnalysis>> m_results;
};
