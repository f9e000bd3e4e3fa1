#include "support/ModelServer.h"

#include "support/Program.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>

namespace test {
namespace {

constexpr char kFolder[] = "/pc-ext/";

/// The real models that tests use, each under the name the program asks for it by. Most are the very files the
/// program names; the others are public networks of the same contract (inputs, outputs and what they mean).
struct SharedModel {
    const char* modelName;
    const char* sharedFile;
};
// Two entries serve a file of another name than the one asked for; the other three use the same
// name twice.
constexpr SharedModel kSharedModels[] = {
    {"face_detection_yunet_2023mar.onnx", "face_detection_yunet_2023mar.onnx"},
    {"realesr-general-x4v3.onnx", "realesr-general-x4v3.onnx"},
    {"w600k_mbf.onnx", "mobilefacenet_128d.onnx"},
    {"face_landmarker_478.onnx", "face_landmarker_478.onnx"},
    {"yolox_tiny_person.onnx", "yolox_nano_person.onnx"},
};

} // namespace

QString ModelServer::Serve(const QString& modelName, const QString& file) const
{
    return m_service.ServeFile(kFolder + modelName, file);
}

QString ModelServer::ServeBytes(const QString& modelName, const QByteArray& bytes) const
{
    return m_service.Serve(kFolder + modelName, bytes);
}

void ModelServer::ServeFolder(const QString& folder) const
{
    const QDir dir(folder);
    // Subfolders are left out, so a file's bare name is its whole model name.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        Serve(name, dir.absoluteFilePath(name));
}

void ModelServer::Script(const QString& modelName, const Fault& fault) const
{
    m_service.Script(kFolder + modelName, fault);
}

void ModelServer::Release(const QString& modelName) const
{
    m_service.Release(kFolder + modelName);
}

QList<LoggedRequest> ModelServer::Requests(const QString& modelName) const
{
    return m_service.Requests(kFolder + modelName);
}

QString SharedModelFile(const QString& name)
{
    const QString path = QDir::cleanPath(SourcePath("../shared/models/" + name));
    return QFileInfo(path).isFile() ? path : QString();
}

QString SharedModelAs(const QString& modelName)
{
    for (const SharedModel& model : kSharedModels) {
        if (modelName == model.modelName)
            return SharedModelFile(model.sharedFile);
    }
    return {};
}

QString ServeSharedModels(const ModelServer& server)
{
    for (const SharedModel& model : kSharedModels) {
        const QString path = SharedModelFile(model.sharedFile);
        // The first absent file ends the loop, with the models before it in the table already
        // served.
        if (path.isEmpty())
            return QString("the real model %1 is not in the shared models folder beside the source tree")
                .arg(model.sharedFile);
        server.Serve(model.modelName, path);
    }
    return {};
}

QString MakeStandInModel(const QString& modelName)
{
    // Only the last suffix is dropped: "a.b.onnx" leads to "a.b.py".
    const QString script = SourcePath("tests/support/models/" + QFileInfo(modelName).completeBaseName() + ".py");
    const QString output = ScratchPath("stand-in-models/" + modelName);
    const Finished made = Run({PythonProgram(), "-B", script, output});
    // A script can end well without writing its file, so both are checked. ADD_FAILURE is used
    // because the ASSERT macros cannot return a value.
    if (!made.succeeded || !QFileInfo(output).isFile()) {
        ADD_FAILURE() << "the stand-in model " << modelName.toStdString()
                      << " was not made: " << made.errors.toStdString();
        return {};
    }
    return output;
}

} // namespace test
