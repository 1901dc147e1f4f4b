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
    flushTextSink(sink);
    writeChecked(sink.stream, text.data(), text.size());
}

}  // namespace arborist
