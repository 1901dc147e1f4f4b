/*
 * Flushes the buffered text to its stream, writes text too long for the buffer around it, and
 * builds fixed pieces that hold one number.
 */
#include "output/text_sink.h"

#include "output/binary_io.h"

namespace arborist {

void flushTextSink(TextSink& sink) {
    if (sink.used > 0) {
        writeChecked(sink.stream, sink.buffer, sink.used);
        sink.used = 0;
    }
}

void putLongText(TextSink& sink, std::string_view text) {
    // Flushing first keeps the text already assembled ahead of the long text in the stream.
    flushTextSink(sink);
    writeChecked(sink.stream, text.data(), text.size());
}

TextPiece numberedPiece(std::string_view before, long number, std::string_view after) {
    TextPiece piece;
    char* out = putText(piece.text, before);
    out = putInt(out, number);
    out = putText(out, after);
    piece.length = static_cast<std::size_t>(out - piece.text);
    return piece;
}

}  // namespace arborist
