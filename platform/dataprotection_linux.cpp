// The Linux stand-in for the system's data protection: AES-256-GCM under a
// random key of the user's own, kept in a file only the user can read.
#include "platform/dataprotection.h"

#include "platform/programfolder_linux.h"
#include "platform/unixfd.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dataprotection {
namespace {

constexpr unsigned char blobVersion = 0x01;
constexpr std::size_t keySize = 32;
constexpr std::size_t nonceSize = 12;
constexpr std::size_t tagSize = 16;

constexpr char keyName[] = "protection.key";
constexpr mode_t othersBits = 077;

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

enum class KeyState {
    Missing,
    Usable,
    Exposed, // the user's, but others may read or change it
    Foreign, // a link, not a plain file, not the user's, or not a key
};

// Reads the key file of folder into key.
KeyState readKey(int folder, unsigned char *key)
{
    // O_NONBLOCK: a FIFO at the path must not hang the caller.
    const UnixFd fd(openat(folder, keyName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return errno == ENOENT ? KeyState::Missing : KeyState::Foreign;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        st.st_size != off_t(keySize) || !transferAll(::read, fd.get(), key, keySize))
        return KeyState::Foreign;
    return (st.st_mode & othersBits) ? KeyState::Exposed : KeyState::Usable;
}

// A new key, whole or not at all: written to a private file of its own in
// the same folder, then linked into place (the first key linked wins, and a
// process that loses reads the winner's) or, to replace a key that cannot be
// trusted, renamed over it.
bool createKey(int folder, bool replace)
{
    unsigned char suffix[8];
    if (RAND_bytes(suffix, int(sizeof suffix)) != 1)
        return false;
    std::string temporary = std::string(keyName) + ".";
    for (const unsigned char byte : suffix) {
        temporary += "0123456789abcdef"[byte >> 4];
        temporary += "0123456789abcdef"[byte & 15];
    }
    UnixFd fd(openat(folder, temporary.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        return false;
    unsigned char key[keySize];
    bool ok = fchmod(fd.get(), 0600) == 0 && RAND_bytes(key, int(keySize)) == 1 &&
              transferAll(::write, fd.get(), static_cast<const unsigned char *>(key), keySize) &&
              fsync(fd.get()) == 0;
    OPENSSL_cleanse(key, keySize);
    ok = fd.close() && ok;
    if (ok && replace) {
        ok = renameat(folder, temporary.c_str(), folder, keyName) == 0;
    } else if (ok) {
        ok = linkat(folder, temporary.c_str(), folder, keyName, 0) == 0 || errno == EEXIST;
    }
    if (!ok || !replace)
        unlinkat(folder, temporary.c_str(), 0);
    fsync(folder);
    return ok;
}

// Reads the user's key into key; makes it first when create is set. A key
// that others could read or replace is never used: with create set it is
// replaced by a fresh one, otherwise refused. What the user did not make
// (a link, a folder or another user's file in place of the key or of one of
// its folders) is refused and left alone.
std::uint32_t loadKey(bool create, unsigned char *key)
{
    // The key's folder; whatever a folder that others could write into held
    // is not trusted.
    const ProgramFolder folder = openProgramFolder(create);
    if (!folder.fd.valid())
        return folder.missing ? InvalidData : AccessDenied;
    KeyState state = readKey(folder.fd.get(), key);
    if (state == KeyState::Missing && !create)
        return InvalidData; // without a key nothing was ever protected for this user
    const bool untrusted =
        state == KeyState::Exposed || (folder.tampered && state != KeyState::Missing);
    if (state == KeyState::Foreign && !folder.tampered)
        return AccessDenied;
    if (untrusted && !create)
        return AccessDenied;
    if (state == KeyState::Missing || untrusted) {
        if (!createKey(folder.fd.get(), untrusted))
            return AccessDenied;
        state = readKey(folder.fd.get(), key);
    }
    if (state != KeyState::Usable) {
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
