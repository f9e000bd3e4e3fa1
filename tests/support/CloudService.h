#pragma once

#include "support/Servers.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace test {

/// What the service does to a request in place of, or before, its usual answer.
struct Fault {
    static constexpr int kAlways = -1;

    int code = 0; ///< Refuses in the envelope, with `msg`.
    QString msg = "refused";
    int status = 0;                      ///< An HTTP status, with `body` or an error page.
    std::optional<QByteArray> body = {}; ///< Answers with these bytes.
    int delayMs = 0;
    bool hang = false;        ///< Never answers; with `cut`, never finishes.
    bool cut = false;         ///< Sends half of the body it has announced, and closes.
    bool unannounced = false; ///< Announces no length: the body ends when the connection closes.
    bool hold = false;        ///< Answers after Release.
    int splitAt = 0;          ///< Sends the body in two writes, the first of this many bytes, with a pause between.
    int times = 1;
};

struct FormPart {
    QString name;
    QString fileName;
    QString contentType;
    QString storedPath;

    QByteArray Bytes() const;
};

struct LoggedRequest {
    QString method;
    QString path;                   ///< Decoded.
    QString query;                  ///< As it was sent.
    QMap<QString, QString> headers; ///< By lower-case name.
    QByteArray body;                ///< Empty for a multipart form.
    QList<FormPart> parts;

    QJsonObject Json() const;
};

/// Runs the loopback service (tests/cloud_service/), and points every base address of the deployment at it for as long
/// as it lives. After the constructor, none of its functions runs the event loop.
class CloudService {
public:
    /// As a path, stands for every path.
    static constexpr char kAnyPath[] = "*";

    CloudService();
    ~CloudService();
    Q_DISABLE_COPY_MOVE(CloudService)

    QString Url(const QString& path = {}) const;
    /// An address on loopback at which nothing listens.
    static QString ClosedUrl();

    /// Answers GETs of the path with these bytes, or with that file's, and returns the full address.
    QString Serve(const QString& path, const QByteArray& bytes) const;
    QString ServeFile(const QString& path, const QString& file) const;
    /// The address of "video.mp4", "picture.png", "sticker.gif", "sound.mp3", "subtitle.srt" or "font.ttf".
    QString SampleUrl(const QString& name) const;

    /// Faults of one path are played in the order in which they were scripted.
    void Script(const QString& path, const Fault& fault) const;
    /// Answers the next request of the path with this JSON.
    void Answer(const QString& path, const QJsonObject& reply) const;
    /// Lets held requests go, and ends the faults that were scripted for the path.
    void Release(const QString& path = kAnyPath) const;
    /// From now on, a request that meets no scripted fault is answered, with that chance, slowly, cut off, with HTTP
    /// 500, with 40301 or never (or only in the given ways: "slow", "cut", "500", "40301", "hang"). Which request of a
    /// path meets which fault depends only on the seed, so a failing run is repeated with its seed. A chance of 0 ends
    /// it.
    void RandomFaults(int seed, double chance, const QStringList& kinds = {}) const;
    /// The random faults played so far, oldest first, one line each ("path #request kind"), to tell with a failure.
    QStringList RandomFaultsPlayed() const;
    /// What has arrived so far, oldest first.
    QList<LoggedRequest> Requests(const QString& path = kAnyPath) const;

    /// An access token of that account, which is made if need be.
    QString SignIn(const QString& username = "tester", const QString& password = "tester's password") const;
    void ExpireLogins() const;
    /// The last code sent to a phone number or an e-mail address.
    QString VerificationCode(const QString& sentTo) const;
    /// That user scans every login QR code on show, waiting for one to be made where none is yet; false when none
    /// came.
    [[nodiscard]] bool ScanQrCodes(const QString& username) const;

    /// The bytes that the storage has accepted under that id; empty when there are none.
    QByteArray Uploaded(int resourceId) const;
    /// Jobs complete at that poll (the second by default); with 0, only through EndJobs.
    void SetPollsPerJob(int polls) const;
    /// Gives every unfinished job the status "Complete" or "Error".
    void EndJobs(const QString& status = "Complete") const;
    /// Makes that many jobs of a family of routes/ ("generation", "speech", "media process", ...) with those
    /// parameters, for an account that has signed in, as an earlier session would have left them.
    void AddJobs(const QString& family, int count, const QJsonObject& params, const QString& status = "Complete",
                 const QString& username = "tester") const;

private:
    QJsonValue Control(const QString& name, const QJsonObject& arguments = {}) const;

    std::optional<ChildProgram> m_program;
    QString m_base;
};

} // namespace test
