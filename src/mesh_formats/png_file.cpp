#include "mesh_formats/png_file.h"

#include "driver/console.h"
#include "driver/help.h"

#include <csetjmp>
#include <png.h>
#include <string>
#include <vector>

namespace arborist {

namespace {

// What the callbacks share with the writing. libpng leaves a callback by a long jump, so a
// failure is noted here and the run stopped once libpng is left.
struct PngWriting {
    FileWriter* writer = nullptr;
    bool writeFailed = false;  // the file's own message is printed already
    char libraryMessage[256] = "";
};

void writeToFile(png_structp png, png_bytep bytes, png_size_t length) {
    auto* writing = static_cast<PngWriting*>(png_get_io_ptr(png));
    try {
        putBytes(*writing->writer, bytes, length);
    } catch (const FatalError&) {
        writing->writeFailed = true;
    }
    if (writing->writeFailed) {
        png_error(png, "write failed");
    }
}

void flushNothing(png_structp) {}

void noteError(png_structp png, png_const_charp message) {
    auto* writing = static_cast<PngWriting*>(png_get_error_ptr(png));
    std::snprintf(writing->libraryMessage, sizeof writing->libraryMessage, "%s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Everything between setjmp and the last libpng call: no object with a destructor lives
// here, since libpng leaves by a long jump when it fails. False when it failed.
bool writeWithLibpng(png_structp png, png_infop info, int width, int height, const PictureRows& rows,
                     unsigned char* row, char* software) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Software");
    text.text = software;
    png_set_text(png, info, &text, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        rows(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

void writePngPicture(FileWriter& writer, int width, int height, const PictureRows& rows) {
    PngWriting writing;
    writing.writer = &writer;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writing, noteError, ignoreWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        fatalError("Cannot write the picture [%s]: out of memory", writer.path.c_str());
    }
    png_set_write_fn(png, &writing, writeToFile, flushNothing);
    std::string software = std::string(kProgramName) + " " + kProgramVersion;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    bool written = false;
    try {
        written = writeWithLibpng(png, info, width, height, rows, row.data(), software.data());
    } catch (...) {
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    if (writing.writeFailed) {
        throw FatalError{};
    }
    if (!written) {
        fatalError("Cannot write the picture [%s]: %s", writer.path.c_str(), writing.libraryMessage);
    }
}

}  // namespace arborist
