/*
 * Turns 16-bit samples into a complete JPEG stream in memory, walking the image twice. The first
 * walk counts how often each size category of prediction difference occurs, and codeLengths()
 * turns the counts into Huffman code lengths. encode() then assigns the codes, writes the header
 * segments that describe them, and walks the image again to write each difference as a category
 * code plus extra bits. Both walks go through forEachDifference(), so every category met in the
 * second has a code from the first.
 */
#include "LosslessJpeg.h"

#include <algorithm>
#include <array>
#include <vector>

namespace LosslessJpeg {

namespace {

constexpr int Symbols = 17; // difference categories 0..16

// The number of bits in the magnitude: 0 gives 0, 5 and -5 both give 3, and 32767 gives 15.
int category(int diff)
{
    if (diff == -32768)
        return 16;
    int magnitude = diff < 0 ? -diff : diff;
    int bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// Difference of a sample from its prediction, in the 16-bit modular range.
int difference(int sample, int prediction)
{
    // Wraps modulo 65536, so a sample of 0 predicted as 65535 gives 1, not -65535; a decoder
    // adding modulo 65536 gets the sample back.
    int d = (sample - prediction) & 0xFFFF;
    return d >= 32768 ? d - 65536 : d;
}

// Code lengths from symbol frequencies, at most 16 bits, no code of all
// ones (the procedure of the JPEG standard, Annex K.2 and K.3).
std::array<int, Symbols> codeLengths(std::array<long, Symbols> freq)
{
    std::array<long, Symbols + 1> f{};
    std::copy(freq.begin(), freq.end(), f.begin());
    // The count of 1 and the last index make this symbol win the ties below, so it is merged first
    // and ends with a longest code.
    f[Symbols] = 1; // reserved: keeps the all-ones code unused
    std::array<int, Symbols + 1> size{};
    std::array<int, Symbols + 1> others;
    // Links the symbols of a merged tree into a chain; -1 ends it.
    others.fill(-1);
    for (;;) {
        int v1 = -1, v2 = -1;
        for (int i = 0; i <= Symbols; ++i) {
            if (f[size_t(i)] == 0)
                continue;
            // On equal counts the higher index is taken, as `<=` lets a later symbol replace an
            // earlier one.
            if (v1 < 0 || f[size_t(i)] <= f[size_t(v1)]) {
                v2 = v1;
                v1 = i;
            } else if (v2 < 0 || f[size_t(i)] <= f[size_t(v2)]) {
                v2 = i;
            }
        }
        if (v2 < 0)
            break;
        // Merging puts both trees one level deeper, so each symbol on either chain gains a bit,
        // and the second chain is hung on the end of the first.
        f[size_t(v1)] += f[size_t(v2)];
        f[size_t(v2)] = 0;
        ++size[size_t(v1)];
        while (others[size_t(v1)] >= 0) {
            v1 = others[size_t(v1)];
            ++size[size_t(v1)];
        }
        others[size_t(v1)] = v2;
        ++size[size_t(v2)];
        while (others[size_t(v2)] >= 0) {
            v2 = others[size_t(v2)];
            ++size[size_t(v2)];
        }
    }
    std::array<int, 33> bits{};
    for (int i = 0; i <= Symbols; ++i) {
        if (size[size_t(i)])
            ++bits[size_t(size[size_t(i)])];
    }
    // Shortens codes over 16 bits while keeping the code space exactly as full: of two codes of
    // length i, one moves up to i - 1, and the other shares the prefix of a shorter code j, giving
    // two codes of length j + 1.
    for (int i = 32; i > 16; --i) {
        while (bits[size_t(i)] > 0) {
            int j = i - 2;
            while (bits[size_t(j)] == 0)
                --j;
            bits[size_t(i)] -= 2;
            ++bits[size_t(i - 1)];
            bits[size_t(j + 1)] += 2;
            --bits[size_t(j)];
        }
    }
    int longest = 16;
    while (bits[size_t(longest)] == 0)
        --longest;
    --bits[size_t(longest)]; // drop the reserved symbol

    // Hand the lengths out again, most frequent symbols first.
    std::array<int, Symbols> order{};
    for (int i = 0; i < Symbols; ++i)
        order[size_t(i)] = i;
    // Symbols that never occur sort last and keep length 0, as the remaining lengths number
    // exactly the symbols in use.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return freq[size_t(a)] > freq[size_t(b)]; });
    std::array<int, Symbols> lengths{};
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int n = 0; n < bits[size_t(len)]; ++n)
            lengths[size_t(order[size_t(k++)])] = len;
    }
    return lengths;
}

class BitWriter
{
public:
    explicit BitWriter(QByteArray &out) : m_out(out) {}
    // Appends the low `count` bits of `bits` (count at most 24).
    void put(uint32_t bits, int count)
    {
        // Bits already written stay in the upper part of the buffer; the cast to a byte discards
        // them.
        m_buffer = (m_buffer << count) | (bits & ((1u << count) - 1));
        m_filled += count;
        while (m_filled >= 8) {
            m_filled -= 8;
            emitByte(uint8_t(m_buffer >> m_filled));
        }
    }
    void finish()
    {
        if (m_filled > 0)
            put((1u << (8 - m_filled)) - 1, 8 - m_filled); // pad with ones
    }

private:
    void emitByte(uint8_t byte)
    {
        m_out.append(char(byte));
        // A zero after 0xFF tells the decoder that this is data, not a marker. Real markers are
        // appended to the output directly and so bypass this.
        if (byte == 0xFF)
            m_out.append('\0'); // stuffing
    }
    QByteArray &m_out;
    uint64_t m_buffer = 0;
    int m_filled = 0;
};

void marker(QByteArray &out, uint8_t code, const QByteArray &payload)
{
    out.append(char(0xFF));
    out.append(char(code));
    // The length counts its own two bytes but not the marker: a 15-byte payload gives 17.
    const int length = int(payload.size()) + 2;
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
    out.append(payload);
}

template<typename Visit>
void forEachDifference(const uint16_t *samples, int width, int height, int components, int stride, Visit visit)
{
    for (int y = 0; y < height; ++y) {
        const uint16_t *row = samples + size_t(y) * size_t(stride);
        const uint16_t *above = y > 0 ? row - stride : nullptr;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                int prediction;
                // The left neighbour of the same component predicts; the first column uses the row
                // above, and the very first pixel uses mid-range.
                if (x > 0)
                    prediction = row[(x - 1) * components + c];
                else if (above)
                    prediction = above[c];
                else
                    prediction = 32768;
                visit(difference(row[x * components + c], prediction));
            }
        }
    }
}

} // namespace

QByteArray encode(const uint16_t *samples, int width, int height, int components, int stride)
{
    std::array<long, Symbols> freq{};
    forEachDifference(samples, width, height, components, stride, [&](int d) { ++freq[size_t(category(d))]; });
    const std::array<int, Symbols> lengths = codeLengths(freq);

    // Canonical codes: by length, then by symbol.
    std::array<uint32_t, Symbols> codes{};
    // Kept in the order the codes are given out, because a decoder rebuilds the codes from the
    // table's counts and this order alone.
    std::vector<int> symbolsByLength;
    uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int s = 0; s < Symbols; ++s) {
            if (lengths[size_t(s)] == len) {
                codes[size_t(s)] = code++;
                symbolsByLength.push_back(s);
            }
        }
        // Lengths 1, 2 and 3 give the codes 0, 10 and 110; 111 stays free.
        code <<= 1;
    }

    QByteArray out;
    out.reserve(int(size_t(width) * height * components));
    out.append(char(0xFF));
    out.append(char(0xD8));

    QByteArray sof;
    sof.append(char(16));
    sof.append(char(height >> 8)).append(char(height & 0xFF));
    sof.append(char(width >> 8)).append(char(width & 0xFF));
    sof.append(char(components));
    // Identifiers count from 1 and must match those in the scan header below.
    for (int c = 0; c < components; ++c)
        sof.append(char(c + 1)).append(char(0x11)).append(char(0));
    marker(out, 0xC3, sof);

    QByteArray dht;
    // Table 0, which all components share.
    dht.append(char(0x00));
    for (int len = 1; len <= 16; ++len)
        dht.append(char(std::count(lengths.begin(), lengths.end(), len)));
    for (int s : symbolsByLength)
        dht.append(char(s));
    marker(out, 0xC4, dht);

    QByteArray sos;
    sos.append(char(components));
    for (int c = 0; c < components; ++c)
        sos.append(char(c + 1)).append(char(0x00));
    sos.append(char(1)).append(char(0)).append(char(0)); // predictor 1, no point transform
    marker(out, 0xDA, sos);

    BitWriter bits(out);
    forEachDifference(samples, width, height, components, stride, [&](int d) {
        const int cat = category(d);
        bits.put(codes[size_t(cat)], lengths[size_t(cat)]);
        // Categories 0 and 16 hold one value each, so the code alone is enough. Otherwise the low
        // bits follow, with negatives lowered by one so that their first bit is 0: 5 is written as
        // 101 and -5 as 010.
        if (cat > 0 && cat < 16)
            bits.put(uint32_t(d > 0 ? d : d - 1) & ((1u << cat) - 1), cat);
    });
    // The last partial byte must be flushed before the end marker, which has to start on a byte
    // boundary.
    bits.finish();
    out.append(char(0xFF));
    out.append(char(0xD9));
    return out;
}

} // namespace LosslessJpeg
