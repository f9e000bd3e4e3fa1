#include "PlatformSecrets.h"

#include "PlatformOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <unistd.h>

// A sealed secret is AES-256-GCM: the nonce, the cipher text, the tag.

namespace platform {
namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

enum Direction { kDecrypt = 0, kEncrypt = 1 };

const uchar* Bytes(const QByteArray& bytes)
{
    return reinterpret_cast<const uchar*>(bytes.constData());
}

uchar* Bytes(QByteArray& bytes)
{
    return reinterpret_cast<uchar*>(bytes.data());
}

QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, 0);
    return RAND_bytes(Bytes(bytes), count) == 1 ? bytes : QByteArray();
}

QString KeyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Veldra/secret.key";
}

QByteArray ReadKey()
{
    // Read at the start: a pipe or a device in its place is no key, and must not hold the start.
    QFile file(KeyPath());
    return OpenForReading(file) ? file.readAll() : QByteArray();
}

QByteArray ReadOrMakeKey()
{
    const QString path = KeyPath();
    if (QFileInfo(path).size() != kKeySize) {
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        // A temporary file is private from its first moment, and its renaming never replaces another process's key.
        QTemporaryFile file(path);
        if (file.open() && file.write(RandomBytes(kKeySize)) == kKeySize && file.flush() && fsync(file.handle()) == 0)
            file.setAutoRemove(!file.rename(path));
    }
    return ReadKey();
}

/// Changes `text` in place. The tag is written when encrypting, and checked when decrypting.
bool RunCipher(Direction direction, const QByteArray& key, const QByteArray& nonce, QByteArray& text, QByteArray& tag)
{
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> owner(EVP_CIPHER_CTX_new(),
                                                                                EVP_CIPHER_CTX_free);
    EVP_CIPHER_CTX* cipher = owner.get();
    uchar* bytes = Bytes(text);
    int size = 0;
    return cipher && key.size() == kKeySize && nonce.size() == kNonceSize &&
           EVP_CipherInit_ex(cipher, EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce), direction) == 1 &&
           EVP_CipherUpdate(cipher, bytes, &size, bytes, static_cast<int>(text.size())) == 1 &&
           (direction == kEncrypt || EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1) &&
           EVP_CipherFinal_ex(cipher, bytes + size, &size) == 1 &&
           (direction == kDecrypt || EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1);
}

} // namespace

QByteArray SealSecret(const QByteArray& secret)
{
    const QByteArray nonce = RandomBytes(kNonceSize);
    QByteArray text = secret;
    QByteArray tag(kTagSize, 0);
    if (!RunCipher(kEncrypt, ReadOrMakeKey(), nonce, text, tag))
        return {};
    return nonce + text + tag;
}

QByteArray UnsealSecret(const QByteArray& sealed)
{
    if (sealed.size() < kNonceSize + kTagSize)
        return {};
    QByteArray text = sealed.sliced(kNonceSize).chopped(kTagSize);
    QByteArray tag = sealed.last(kTagSize);
    return RunCipher(kDecrypt, ReadKey(), sealed.first(kNonceSize), text, tag) ? text : QByteArray();
}

} // namespace platform
