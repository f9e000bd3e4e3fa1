/*
 * Serves generated bodies over plain sockets, with framing, pace and holds set by the
 * constructor's arguments and the request's path. One thread accepts connections and gives each a
 * thread of its own, which reads one request head and answers it. The threads share the lists and
 * the release flag under one mutex, the counters and the stop flag as atomics. Descriptors stay
 * open until the destructor, which wakes and joins the threads before it closes them.
 */
#include "support/StreamServer.h"

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {
namespace {

constexpr qint64 kChunkBytes = 64 * 1024;
constexpr int kPatternLength = 251;

// Goes on after partial writes. MSG_NOSIGNAL turns a reader that has gone away into a false result
// instead of a SIGPIPE, which by default would end the test process.
bool SendAll(int socket, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(socket, bytes.constData() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += sent;
    }
    return true;
}

} // namespace

StreamServer::StreamServer(qint64 bodyBytes, qint64 holdAt, QByteArray contentType)
    : m_bodyBytes(bodyBytes), m_holdAt(holdAt), m_contentType(std::move(contentType))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address names port 0, so the kernel picks a free one, which getsockname reads back for
    // Url. Connections queue from listen on, even before the acceptor runs.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("StreamServer: cannot listen on loopback");
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

StreamServer::~StreamServer()
{
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    // Once the acceptor has ended, no socket or answer is added, so the lists can be walked below
    // without the lock.
    m_acceptor.join();
    {
        const std::scoped_lock lock(m_mutex);
        m_isReleased = true;
        for (const int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    m_released.notify_all();
    for (std::thread& answer : m_answers)
        answer.join();
    // Closed only after the joins: earlier, the system could give the number to another file while
    // an answer still used it.
    for (const int socket : m_sockets)
        ::close(socket);
    ::close(m_listener);
}

QString StreamServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QByteArray StreamServer::Body(qint64 bytes)
{
    QByteArray body(bytes, Qt::Uninitialized);
    for (qint64 i = 0; i < bytes; ++i)
        body[i] = static_cast<char>(i % kPatternLength);
    return body;
}

void StreamServer::Release()
{
    {
        const std::scoped_lock lock(m_mutex);
        m_isReleased = true;
    }
    m_released.notify_all();
}

void StreamServer::Accept()
{
    while (!m_stopping) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            return;
        const std::scoped_lock lock(m_mutex);
        m_sockets.push_back(socket);
        m_answers.emplace_back([this, socket] { Answer(socket); });
    }
}

void StreamServer::Answer(int socket)
{
    // The request's head; a body of a POST is left unread, as the answer does not depend on it.
    QByteArray head;
    char byte = 0;
    while (!head.endsWith("\r\n\r\n") && ::recv(socket, &byte, 1, 0) == 1)
        head += byte;
    if (!head.endsWith("\r\n\r\n"))
        return;
    ++m_requests;
    // "/redirect/302/file.bin" is sent on to "/file.bin" with that status.
    const QList<QByteArray> path = head.left(head.indexOf("\r\n")).split(' ').value(1).split('/');
    if (path.size() > 3 && path[1] == "redirect") {
        const QByteArray to = '/' + path.mid(3).join('/');
        SendAll(socket, "HTTP/1.1 " + path[2] + " Moved\r\nLocation: " + to +
                            "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        ::shutdown(socket, SHUT_WR);
        return;
    }
    // "/status/300/file.bin" is answered as any other path, but with that status.
    const QByteArray status = path.size() > 3 && path[1] == "status" ? path[2] : QByteArray("200");
    // "/length/N/file.bin" announces a body of N bytes, and sends it unchunked.
    const bool announced = path.size() > 3 && path[1] == "length";
    const QByteArray framing = announced ? "Content-Length: " + path[2] : QByteArray("Transfer-Encoding: chunked");
    if (!SendAll(socket, "HTTP/1.1 " + status + " OK\r\nContent-Type: " + m_contentType + "\r\n" + framing +
                             "\r\nConnection: close\r\n\r\n"))
        return;
    // "/trickle/MS/BYTES/file.bin" sends chunks of BYTES, one every MS milliseconds.
    const bool trickles = path.size() > 4 && path[1] == "trickle";
    const auto pause = std::chrono::milliseconds(trickles ? path[2].toInt() : 0);
    const qint64 chunkBytes = trickles ? std::clamp<qint64>(path[3].toLongLong(), 1, kChunkBytes) : kChunkBytes;
    // Any chunk is a slice of this, from its offset's place in the pattern.
    const QByteArray pattern = Body(kChunkBytes + kPatternLength);
    qint64 offset = 0;
    while (!m_stopping && (m_bodyBytes < 0 || offset < m_bodyBytes)) {
        // The size limit below makes a chunk end exactly here: with m_holdAt 100000 the chunks are
        // 65536 and 34464 bytes, then comes the wait. The default of -1 never matches.
        if (offset == m_holdAt) {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [this] { return m_isReleased; });
        }
        if (trickles && offset > 0) {
            std::unique_lock lock(m_mutex);
            // The destructor notifies this condition too, so a long pause does not delay the end.
            if (m_released.wait_for(lock, pause, [this] { return m_stopping.load(); }))
                break;
        }
        qint64 size = chunkBytes;
        if (m_bodyBytes >= 0)
            size = std::min(size, m_bodyBytes - offset);
        if (m_holdAt > offset)
            size = std::min(size, m_holdAt - offset);
        // At offset 65536 the slice starts at 25, as 65536 = 261 * 251 + 25. The pattern's extra
        // 251 bytes leave room for a full chunk from any start.
        const QByteArray data = pattern.mid(offset % kPatternLength, size);
        if (!SendAll(socket, announced ? data : QByteArray::number(size, 16) + "\r\n" + data + "\r\n"))
            return;
        offset += size;
        // Counts body bytes handed to the socket, without the chunk framing; the reader may not
        // have taken them yet.
        m_sent += size;
    }
    // An announced body has no end mark: if it is shorter than N, the reader learns so from the
    // end of the stream.
    if (!announced)
        SendAll(socket, "0\r\n\r\n");
    ::shutdown(socket, SHUT_WR);
}

} // namespace test
