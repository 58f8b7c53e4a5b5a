// One process protecting a secret for the current user at a given moment:
// prints "ready", waits for a line on standard input, then protects "race"
// and prints "ok" and the blob in hexadecimal, or "error" and the code.
#include "platform/dataprotection.h"

#include <cstdio>

int main()
{
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    const unsigned char secret[] = {'r', 'a', 'c', 'e'};
    const dataprotection::Result result = dataprotection::protectData(secret, sizeof secret);
    if (!result.ok) {
        std::printf("error %u\n", unsigned(result.error));
    } else {
        std::printf("ok ");
        for (const unsigned char byte : result.bytes)
            std::printf("%02x", byte);
        std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
}
