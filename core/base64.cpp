#include "base64.h"

#include <array>

namespace {

constexpr std::array<signed char, 256> makeTable()
{
    std::array<signed char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = -1;
    for (int i = 0; i < 26; ++i) {
        table['A' + i] = static_cast<signed char>(i);
        table['a' + i] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        table['0' + i] = static_cast<signed char>(52 + i);
    table['+'] = 62;
    table['/'] = 63;
    return table;
}

constexpr std::array<signed char, 256> sextets = makeTable();

// The value of a letter of the alphabet, or -1 for any other character.
inline int sextet(unsigned int c)
{
    return c < 256 ? sextets[c] : -1;
}

// Code units of either width; a UTF-8 byte above ASCII and a UTF-16 unit above
// ASCII are both outside the alphabet, so both forms of a text decode alike.
template <typename Unit> QByteArray decode(const Unit *data, int size)
{
    // Never more than three bytes per four characters.
    QByteArray out(int((qint64(size) * 3) / 4), Qt::Uninitialized);
    char *next = out.data();
    unsigned int bits = 0;
    int count = 0;
    int i = 0;
    while (i < size) {
        // The common case first: runs of four letters of the alphabet on a byte boundary.
        while (count == 0 && i + 4 <= size) {
            const int a = sextet(data[i]), b = sextet(data[i + 1]), c = sextet(data[i + 2]),
                      d = sextet(data[i + 3]);
            if ((a | b | c | d) < 0)
                break;
            const unsigned int quad =
                unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
            next[0] = char(quad >> 16);
            next[1] = char(quad >> 8);
            next[2] = char(quad);
            next += 3;
            i += 4;
        }
        if (i == size)
            break;
        const int value = sextet(data[i++]);
        if (value < 0)
            continue;
        bits = (bits << 6) | unsigned(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            *next++ = char(bits >> count);
            bits &= (1u << count) - 1;
        }
    }
    out.truncate(int(next - out.constData()));
    return out;
}

} // namespace

QByteArray decodeBase64Skipping(const QByteArray &base64)
{
    return decode(reinterpret_cast<const uchar *>(base64.constData()), base64.size());
}

QByteArray decodeBase64Skipping(const QString &base64)
{
    return decode(base64.utf16(), base64.size());
}
