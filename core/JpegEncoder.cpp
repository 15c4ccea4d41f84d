#include "core/JpegEncoder.h"

#include "core/Error.h"

#include <array>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <new>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace nomer {

namespace {

constexpr std::size_t BlockSize = 4096;

// libjpeg's errors end in error_exit, which must not return. It jumps back to Compress, so no C++ exception
// ever unwinds through libjpeg's C frames; the error is raised once control is back in C++ code.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void ExitOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void DropMessage(j_common_ptr, int)
{
} // warnings and trace messages are of no use to the user
void DropOutput(j_common_ptr)
{
}

// Appends libjpeg's output to the stream in blocks of BlockSize bytes.
struct Destination {
    jpeg_destination_mgr base;
    JpegStream* stream;
    bool outOfMemory;
    std::array<JOCTET, BlockSize> block;
};

bool Append(Destination& destination, std::size_t count) noexcept
{
    try {
        destination.stream->insert(destination.stream->end(), destination.block.data(),
                                   destination.block.data() + count);
        return true;
    } catch (const std::bad_alloc&) {
        destination.outOfMemory = true;
        return false;
    }
}

void StartBlock(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->base.next_output_byte = destination->block.data();
    destination->base.free_in_buffer = destination->block.size();
}

boolean WriteBlock(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    // The error is raised outside the catch block: jumping out of a handler would leak the exception.
    if (!Append(*destination, destination->block.size()))
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    StartBlock(info);
    return TRUE;
}

void WriteLastBlock(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    if (!Append(*destination, destination->block.size() - destination->base.free_in_buffer))
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
}

// Everything between setjmp and the last libjpeg call lives in this one frame with no C++ object that a jump
// could skip; the caller owns the buffers. Returns 0, or libjpeg's message code when it stopped with an error.
int Compress(jpeg_compress_struct& info, ErrorManager& errors, Destination& destination, JSAMPROW* rows,
             JDIMENSION width, JDIMENSION height)
{
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ExitOnError;
    errors.base.emit_message = DropMessage;
    errors.base.output_message = DropOutput;
    if (setjmp(errors.jump) != 0) {
        const int code = errors.base.msg_code;
        jpeg_destroy_compress(&info);
        return code;
    }
    jpeg_create_compress(&info);
    destination.base.init_destination = StartBlock;
    destination.base.empty_output_buffer = WriteBlock;
    destination.base.term_destination = WriteLastBlock;
    info.dest = &destination.base;
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, JpegQuality, TRUE);
    info.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows + info.next_scanline, info.image_height - info.next_scanline);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return 0;
}

} // namespace

JpegStream EncodeJpeg(const NumberPicture& picture)
{
    JpegStream stream;
    if (picture.Width() == 0 || picture.Height() == 0)
        return stream;
    // The rows are handed over in place: the stream is complete before this returns, so no later drawing can
    // reach it, and a copy of the raster would cost a fifth of the encoding. libjpeg only reads input rows;
    // its API merely predates const.
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<JSAMPROW>(picture.Row(y));

    jpeg_compress_struct info{};
    ErrorManager errors{};
    Destination destination{};
    destination.stream = &stream;
    const int code = Compress(info, errors, destination, rows.data(), static_cast<JDIMENSION>(picture.Width()),
                              static_cast<JDIMENSION>(picture.Height()));
    if (destination.outOfMemory)
        throw std::bad_alloc();
    if (code != 0)
        throw Error("JPEG error #" + std::to_string(code));
    return stream;
}

} // namespace nomer
