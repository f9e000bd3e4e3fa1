#include "aimodels/U7ModelStoreCheck.h"

#include "aimodels/onnx/U7OnnxSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace {

constexpr char kContext[] = "U7ModelStore";
/// Verdicts kept; the stores have eight files, and each download checks one more name before it is put in place.
constexpr qsizetype kMaxVerdicts = 64;

std::atomic<std::uint64_t> g_filesLoaded{0};

QString Translated(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

struct Verdict {
    qint64 size = -1;
    qint64 modified = 0;
    QString reason;
};

std::mutex& VerdictLock()
{
    static std::mutex lock;
    return lock;
}

/// By path. Guarded by `VerdictLock`.
QHash<QString, Verdict>& Verdicts()
{
    static QHash<QString, Verdict> verdicts;
    return verdicts;
}

QString ShapeText(const std::vector<std::int64_t>& shape)
{
    QStringList sizes;
    for (const std::int64_t size : shape)
        sizes << (size > 0 ? QString::number(size) : QStringLiteral("*"));
    return sizes.join('x');
}

bool ShapeFits(const std::vector<std::int64_t>& declared, const char* wanted)
{
    const QStringList sizes = QString::fromLatin1(wanted).split('x');
    if (declared.size() != static_cast<std::size_t>(sizes.size()))
        return false;
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const QString& size = sizes[static_cast<qsizetype>(i)];
        if (size != "*" && declared[i] > 0 && declared[i] != size.toLongLong())
            return false;
    }
    return true;
}

/// What the loaded model lacks of the contract; empty when nothing.
QString Mismatch(const U7OnnxSession& session, const U7ModelContract& contract)
{
    if (session.Inputs().empty())
        return Translated(QT_TR_NOOP("它没有输入"));
    const U7OnnxTensorInfo& input = session.Inputs().front();
    const bool typeFits = input.type == U7OnnxType::Float || (contract.bytesToo && input.type == U7OnnxType::UInt8);
    const bool layoutFits =
        ShapeFits(input.shape, contract.input) || (contract.otherInput && ShapeFits(input.shape, contract.otherInput));
    if (!typeFits || !layoutFits) {
        return Translated(QT_TR_NOOP("它的输入 %1 不是功能所读的 %2"))
            .arg(ShapeText(input.shape), QString::fromLatin1(contract.input));
    }
    const auto outputs = static_cast<int>(session.Outputs().size());
    if (outputs < contract.outputs)
        return Translated(QT_TR_NOOP("它有 %1 个输出，功能要读 %2 个")).arg(outputs).arg(contract.outputs);
    if (contract.output && !ShapeFits(session.Outputs().front().shape, contract.output)) {
        return Translated(QT_TR_NOOP("它的输出 %1 不是功能所读的 %2"))
            .arg(ShapeText(session.Outputs().front().shape), QString::fromLatin1(contract.output));
    }
    return {};
}

QString Load(const QString& path, const U7ModelContract& contract)
{
    std::string runtime;
    if (!U7OnnxSession::RuntimeAvailable(&runtime))
        return Translated(QT_TR_NOOP("推理组件 ONNX Runtime 无法加载：%1")).arg(QString::fromStdString(runtime));
    // Only what the file declares is wanted here: no optimisation, one thread.
    U7OnnxSessionOptions options;
    options.intraOpThreads = 1;
    options.graphOptimizationLevel = 0;
    U7OnnxSession session;
    std::string error;
    ++g_filesLoaded;
    if (!session.Load(path, options, &error)) {
        qWarning().noquote() << "model check:" << QFileInfo(path).fileName() << QString::fromStdString(error);
        return Translated(QT_TR_NOOP("ONNX Runtime 无法把它当作模型加载"));
    }
    return Mismatch(session, contract);
}

} // namespace

QString U7ModelStoreCheck::Check(const QString& path, const U7ModelContract& contract)
{
    const QFileInfo file(path);
    Verdict verdict{file.size(), file.lastModified().toMSecsSinceEpoch(), {}};
    {
        const std::scoped_lock lock(VerdictLock());
        const auto known = Verdicts().constFind(path);
        if (known != Verdicts().cend() && known->size == verdict.size && known->modified == verdict.modified)
            return known->reason;
    }
    // Loading runs outside the lock, so that a check of one file does not hold up a look at another; two threads may
    // then load the same file once each, and agree.
    verdict.reason = Load(path, contract);
    const std::scoped_lock lock(VerdictLock());
    if (Verdicts().size() >= kMaxVerdicts)
        Verdicts().clear();
    Verdicts().insert(path, verdict);
    return verdict.reason;
}

std::uint64_t U7ModelStoreCheck::FilesLoaded()
{
    return g_filesLoaded;
}
