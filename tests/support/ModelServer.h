#pragma once

#include "support/CloudService.h"

#include <QString>

#include <gtest/gtest.h>

namespace test {

/// The server of the local models' files: the loopback service, answering under "/pc-ext/" as the model stores ask,
/// with the model base setting pointed at it for as long as it lives.
class ModelServer {
public:
    /// Serves a file of the disk, or bytes, under the name the program asks for; returns the address.
    QString Serve(const QString& modelName, const QString& file) const;
    QString ServeBytes(const QString& modelName, const QByteArray& bytes) const;
    /// Serves each file of the folder under its own name.
    void ServeFolder(const QString& folder) const;
    void Script(const QString& modelName, const Fault& fault) const;
    /// Lets the requests go that a `hold` holds.
    void Release(const QString& modelName) const;
    QList<LoggedRequest> Requests(const QString& modelName) const;

private:
    CloudService m_service;
};

/// A file of the shared folder of real models, found beside the source tree; empty when that folder or file is absent.
QString SharedModelFile(const QString& name);

/// The real models there, each under the name the program asks for; empty when all are there, else the reason why
/// a test that needs them is skipped.
QString ServeSharedModels(const ModelServer& server);
/// The path of one real model by the program's name, such as "realesr-general-x4v3.onnx"; empty when it is absent.
QString SharedModelAs(const QString& modelName);

/// Makes the stand-in model of `tests/support/models/<model file stem>.py` in the scratch folder, and returns its
/// path; empty, with the test failed, when the script fails.
QString MakeStandInModel(const QString& modelName);

} // namespace test

/// Skips the test when the shared real models are absent, and serves them otherwise.
#define VELDRA_SERVE_SHARED_MODELS(server)                                                                             \
    do {                                                                                                               \
        if (const QString reason = test::ServeSharedModels(server); !reason.isEmpty())                                 \
            GTEST_SKIP() << reason.toStdString();                                                                      \
    } while (false)
