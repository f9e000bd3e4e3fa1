#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace test {

/// A server on loopback that answers every request with HTTP 200 and a body of no announced length (chunked), written
/// as fast as the reader takes it: endless, or of a given length. It counts what it has written, so that a test can
/// tell how far ahead of its reader it got. A request of "/redirect/STATUS/PATH" is answered with that redirection to
/// "/PATH" instead, one of "/status/STATUS/PATH" gets its body with that status, and one of "/length/N/PATH" gets it
/// unchunked, with a length of N bytes announced (however long the body is); one of "/trickle/MS/BYTES/PATH" gets its
/// body in chunks of BYTES, one every MS milliseconds. Runs on threads of its own, until it is
/// destroyed.
class StreamServer {
public:
    /// Endless when `bodyBytes` is negative. With `holdAt`, it stops after that many bytes until Release.
    explicit StreamServer(qint64 bodyBytes = -1, qint64 holdAt = -1, QByteArray contentType = "image/png");
    ~StreamServer();
    Q_DISABLE_COPY_MOVE(StreamServer)

    QString Url(const QString& path = "/file.bin") const;
    /// The first `bytes` of every body it sends.
    static QByteArray Body(qint64 bytes);
    /// Bytes of bodies written so far, over all requests.
    qint64 Sent() const { return m_sent; }
    int Requests() const { return m_requests; }
    void Release();

private:
    void Accept();
    void Answer(int socket);

    const qint64 m_bodyBytes;
    const qint64 m_holdAt;
    const QByteArray m_contentType;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
    std::list<int> m_sockets;
    std::list<std::thread> m_answers;
    std::thread m_acceptor;
};

} // namespace test
