#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Protection of a secret for the current user, as the Remote Desktop client
// expects its password: the blob can be read back only by the same user on
// the same machine. Bytes in, bytes and a status out, so that each operating
// system can implement it with its own service and nothing else.
namespace dataprotection {

// Status codes, numbered as the system's own error codes.
enum Error : std::uint32_t {
    NoError = 0,
    AccessDenied = 5,            // the user's key could not be made or read
    InvalidData = 13,            // not a blob of this user, or a damaged one
    InvalidParameter = 87,       // a null pointer with a non-zero size
    CryptoFailure = 0x80090020u, // the cipher itself failed
};

struct Result
{
    bool ok = false;
    // When ok is false: one of Error; on Windows the GetLastError() code of
    // the system's call, in the same numbering.
    std::uint32_t error = NoError;
    std::vector<unsigned char> bytes;
};

// Protects size bytes at data; the result's bytes are the protected blob.
Result protectData(const unsigned char *data, std::size_t size);

// The counterpart: the bytes that protectData was given.
Result unprotectData(const unsigned char *blob, std::size_t size);

} // namespace dataprotection
