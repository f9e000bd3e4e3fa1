/*
 * Opens a model file in a throwaway session and compares the shapes and types it declares with a
 * contract. CheckModelFile first makes sure the runtime is there, then loads the file and hands
 * the session to Mismatch, which stops at the first difference. ShapeFits decides whether a
 * declared shape meets the contract's text form, and ShapeText writes a declared shape in that
 * same form for the message. An empty string means the file fits; anything else is translated text
 * for the user.
 */
#include "onnx/ModelFileCheck.h"

#include "onnx/U7OnnxSession.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QStringList>

namespace {

// The context under which the strings below are looked up; a string without a translation comes
// back as its source text.
constexpr char kContext[] = "U7ModelStore";

QString Translated(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// Sizes that are not positive are free and print as a star: {-1, 3, 640, 640} becomes
// "*x3x640x640".
QString ShapeText(const std::vector<std::int64_t>& shape)
{
    QStringList sizes;
    for (const std::int64_t size : shape)
        sizes << (size > 0 ? QString::number(size) : QStringLiteral("*"));
    return sizes.join('x');
}

// A star in `wanted` or a free size in the model matches any size, but the rank must be equal.
// "1x3x*x*" accepts {1, 3, 512, 512} and {-1, 3, -1, -1}, and refuses {1, 4, 512, 512} and {3,
// 512, 512}.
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
    // Only the first input is compared; further inputs do not count as a mismatch.
    const U7OnnxTensorInfo& input = session.Inputs().front();
    const bool typeFits = input.type == U7OnnxType::Float || (contract.bytesToo && input.type == U7OnnxType::UInt8);
    const bool layoutFits =
        ShapeFits(input.shape, contract.input) || (contract.otherInput && ShapeFits(input.shape, contract.otherInput));
    if (!typeFits || !layoutFits) {
        return Translated(QT_TR_NOOP("它的输入 %1 不是功能所读的 %2"))
            .arg(ShapeText(input.shape), QString::fromLatin1(contract.input));
    }
    const auto outputs = static_cast<int>(session.Outputs().size());
    // More outputs than the contract reads are accepted.
    if (outputs < contract.outputs)
        return Translated(QT_TR_NOOP("它有 %1 个输出，功能要读 %2 个")).arg(outputs).arg(contract.outputs);
    // front() needs an output to exist, so a contract that names an output shape must also ask for
    // at least one output, which the count test above then enforces.
    if (contract.output && !ShapeFits(session.Outputs().front().shape, contract.output)) {
        return Translated(QT_TR_NOOP("它的输出 %1 不是功能所读的 %2"))
            .arg(ShapeText(session.Outputs().front().shape), QString::fromLatin1(contract.output));
    }
    return {};
}

} // namespace

QString onnxcheck::CheckModelFile(const QString& path, const U7ModelContract& contract)
{
    std::string runtime;
    // Asked before the file is touched, so that a missing runtime is not reported as a bad model.
    // On failure `runtime` holds the reason, on success the version.
    if (!U7OnnxSession::RuntimeAvailable(&runtime))
        return Translated(QT_TR_NOOP("推理组件 ONNX Runtime 无法加载：%1")).arg(QString::fromStdString(runtime));
    // Only what the file declares is wanted here: no optimisation, one thread.
    U7OnnxSessionOptions options;
    options.intraOpThreads = 1;
    options.graphOptimizationLevel = 0;
    U7OnnxSession session;
    std::string error;
    if (!session.Load(path, options, &error)) {
        // The runtime's own text goes to the log with the bare file name; the user gets the
        // general sentence below.
        qWarning().noquote() << "model check:" << QFileInfo(path).fileName() << QString::fromStdString(error);
        return Translated(QT_TR_NOOP("ONNX Runtime 无法把它当作模型加载"));
    }
    return Mismatch(session, contract);
}
