/*
 * Encodes bytes as padded base64 straight into a FileWriter, over any number of calls. An encoder
 * carries up to two bytes between calls, so the digits do not depend on where the calls split the
 * input. finishBase64 must follow the last putBase64.
 */
#include "mesh_formats/base64.h"

#include <algorithm>

namespace arborist {

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes four digits of six bits each, high bits first; returns
// the end of the digits.
char* putGroup(char* out, unsigned a, unsigned b, unsigned c) {
    const unsigned group = (a << 16) | (b << 8) | c;
    out[0] = kDigits[(group >> 18) & 63u];
    out[1] = kDigits[(group >> 12) & 63u];
    out[2] = kDigits[(group >> 6) & 63u];
    out[3] = kDigits[group & 63u];
    return out + 4;
}

// 16384 groups is 64 KiB of text, well under the writer's buffer, so textRoomFor can always give
// the room asked for.
constexpr std::size_t kGroupsPerPiece = 16384;

}  // namespace

void putBase64(FileWriter& writer, Base64Encoder& encoder, const unsigned char* bytes, std::size_t length) {
    // First completes a group that an earlier call began, taking one or two bytes from the input.
    while (encoder.carriedCount > 0 && encoder.carriedCount < 3 && length > 0) {
        if (encoder.carriedCount == 2) {
            commitText(writer, putGroup(textRoomFor(writer, 4), encoder.carried[0], encoder.carried[1], bytes[0]));
            encoder.carriedCount = 0;
        } else {
            encoder.carried[encoder.carriedCount++] = bytes[0];
        }
        ++bytes;
        --length;
    }
    while (length >= 3) {
        const std::size_t groups = std::min(length / 3, kGroupsPerPiece);
        char* out = textRoomFor(writer, 4 * groups);
        for (std::size_t i = 0; i < groups; ++i, bytes += 3) {
            out = putGroup(out, bytes[0], bytes[1], bytes[2]);
        }
        commitText(writer, out);
        length -= 3 * groups;
    }
    // At most two bytes are left here; they wait for the next call or for finishBase64.
    for (; length > 0; ++bytes, --length) {
        encoder.carried[encoder.carriedCount++] = bytes[0];
    }
}

void finishBase64(FileWriter& writer, Base64Encoder& encoder) {
    if (encoder.carriedCount == 0) {
        return;
    }
    char group[4];
    // One carried byte gives two digits and "=="; two carried bytes give three digits and "=".
    putGroup(group, encoder.carried[0], encoder.carriedCount == 2 ? encoder.carried[1] : 0u, 0u);
    group[3] = '=';
    if (encoder.carriedCount == 1) {
        group[2] = '=';
    }
    putBytes(writer, group, sizeof group);
    encoder.carriedCount = 0;
}

}  // namespace arborist
