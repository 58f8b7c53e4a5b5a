// The Linux stand-in for the system's data protection: AES-256-GCM under a
// random key of the user's own, kept in a file only the user can read.
#include "dataprotection.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dataprotection {
namespace {

constexpr unsigned char blobVersion = 0x01;
constexpr std::size_t keySize = 32;
constexpr std::size_t nonceSize = 12;
constexpr std::size_t tagSize = 16;

// The key lies in the user's application data folder:
// $XDG_DATA_HOME (when absolute) or $HOME/.local/share, then Korvelia/KORVELIA.
std::string keyFolder()
{
    const char *xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd *pw = getpwuid(geteuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
            return std::string();
        base = std::string(home) + "/.local/share";
    }
    return base + "/Korvelia/KORVELIA";
}

// mkdir -p; folders made here are the user's alone.
bool makeFolders(const std::string &path)
{
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs read or write until size bytes have moved; false on an error or an
// early end of the file.
template <typename Byte, typename Io> bool transferAll(Io io, int fd, Byte *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = io(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// A new key file: created exclusively (never through an existing file or a
// symbolic link), mode 0600. Losing a race to another process is fine: its
// key is then the user's key.
bool createKeyFile(const std::string &path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    unsigned char key[keySize];
    bool ok = fchmod(fd, 0600) == 0 && RAND_bytes(key, int(keySize)) == 1 &&
              transferAll(::write, fd, static_cast<const unsigned char *>(key), keySize) &&
              fsync(fd) == 0;
    OPENSSL_cleanse(key, keySize);
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(path.c_str());
    return ok;
}

// Reads the user's key into key; makes it first when create is set.
std::uint32_t loadKey(bool create, unsigned char *key)
{
    const std::string folder = keyFolder();
    if (folder.empty())
        return AccessDenied;
    const std::string path = folder + "/protection.key";
    // O_NONBLOCK: a FIFO at the path must not hang the caller.
    constexpr int readFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = open(path.c_str(), readFlags);
    if (fd < 0 && errno == ENOENT) {
        // Without a key nothing was ever protected for this user.
        if (!create)
            return InvalidData;
        if (!makeFolders(folder) || !createKeyFile(path))
            return AccessDenied;
        fd = open(path.c_str(), readFlags);
    }
    if (fd < 0)
        return AccessDenied;
    struct stat st;
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                    st.st_size == off_t(keySize) && transferAll(::read, fd, key, keySize);
    close(fd);
    if (!ok) {
        OPENSSL_cleanse(key, keySize);
        return AccessDenied;
    }
    return NoError;
}

Result failure(std::uint32_t error)
{
    Result result;
    result.error = error;
    return result;
}

// One AES-256-GCM pass. Encrypting: in is the plain text, tag receives the
// tag. Decrypting: in is the cipher text, tag holds the tag to check.
std::uint32_t gcm(bool encrypt, const unsigned char *key, const unsigned char *nonce,
                  const unsigned char *in, std::size_t size, unsigned char *out, unsigned char *tag)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return CryptoFailure;
    const int enc = encrypt ? 1 : 0;
    int len = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, int(nonceSize), nullptr) == 1 &&
              EVP_CipherInit_ex(ctx, nullptr, nullptr, key, nonce, enc) == 1 &&
              // The version byte is authenticated with the data.
              EVP_CipherUpdate(ctx, nullptr, &len, &blobVersion, 1) == 1;
    if (ok && size > 0)
        ok = EVP_CipherUpdate(ctx, out, &len, in, int(size)) == 1;
    if (ok && !encrypt)
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, int(tagSize), tag) == 1;
    std::uint32_t error = ok ? NoError : CryptoFailure;
    if (ok && EVP_CipherFinal_ex(ctx, out + size, &len) != 1)
        error = encrypt ? CryptoFailure : InvalidData; // a wrong tag: not ours or damaged
    if (error == NoError && encrypt &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, int(tagSize), tag) != 1)
        error = CryptoFailure;
    EVP_CIPHER_CTX_free(ctx);
    return error;
}

} // namespace

// Blob: version byte, 12-byte nonce, cipher text (as long as the data), 16-byte tag.
Result protectData(const unsigned char *data, std::size_t size)
{
    if ((!data && size > 0) || size > std::size_t(INT_MAX) - 64)
        return failure(InvalidParameter);
    unsigned char key[keySize];
    const std::uint32_t keyError = loadKey(true, key);
    if (keyError != NoError)
        return failure(keyError);

    Result result;
    result.bytes.resize(1 + nonceSize + size + tagSize);
    unsigned char *blob = result.bytes.data();
    blob[0] = blobVersion;
    unsigned char *nonce = blob + 1;
    std::uint32_t error = CryptoFailure;
    if (RAND_bytes(nonce, int(nonceSize)) == 1)
        error = gcm(true, key, nonce, data, size, nonce + nonceSize, nonce + nonceSize + size);
    OPENSSL_cleanse(key, keySize);
    if (error != NoError)
        return failure(error);
    result.ok = true;
    return result;
}

Result unprotectData(const unsigned char *blob, std::size_t size)
{
    if (!blob && size > 0)
        return failure(InvalidParameter);
    if (size < 1 + nonceSize + tagSize || blob[0] != blobVersion ||
        size > std::size_t(INT_MAX) - 64)
        return failure(InvalidData);
    unsigned char key[keySize];
    const std::uint32_t keyError = loadKey(false, key);
    if (keyError != NoError)
        return failure(keyError);

    const std::size_t plainSize = size - 1 - nonceSize - tagSize;
    const unsigned char *nonce = blob + 1;
    unsigned char tag[tagSize];
    std::memcpy(tag, blob + size - tagSize, tagSize);
    Result result;
    result.bytes.resize(plainSize + 1); // room for the final call's (empty) output
    const std::uint32_t error =
        gcm(false, key, nonce, nonce + nonceSize, plainSize, result.bytes.data(), tag);
    OPENSSL_cleanse(key, keySize);
    if (error != NoError) {
        OPENSSL_cleanse(result.bytes.data(), result.bytes.size());
        return failure(error);
    }
    result.bytes.resize(plainSize);
    result.ok = true;
    return result;
}

} // namespace dataprotection
