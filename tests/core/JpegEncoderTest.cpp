#include "core/JpegEncoder.h"
#include "core/Error.h"
#include "core/NumberFont.h"
#include "core/NumberPicture.h"
#include "tests/support/Pictures.h"

#include "tests/core/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace {

using namespace nomer::test;

using nomer::NumberPicture;

// cjpeg and djpeg, the references these tests compare with, are among the tests' build dependencies: without
// them a test fails, saying where they come from.
testing::AssertionResult Installed(const std::string& tool)
{
    if (RunCommand("command -v " + tool + " >/dev/null") == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << tool << " is missing: install the package libjpeg-turbo-progs";
}

// The designed settings, written out here rather than read from the encoder: quality 100 (all-ones tables),
// the floating-point DCT, libjpeg's defaults otherwise.
constexpr char DesignedSettings[] = "-quality 100 -dct float";

// What libjpeg's own command-line encoder writes for the same pixels with the designed settings.
std::vector<std::uint8_t> ReferenceEncoding(const NumberPicture& picture)
{
    ScratchFolder folder;
    WritePpm(folder / "in.ppm", picture);
    const std::string command = std::string("cjpeg ") + DesignedSettings + " -outfile '" +
                                (folder / "out.jpg").string() + "' '" + (folder / "in.ppm").string() + "'";
    EXPECT_EQ(RunCommand(command), 0);
    return ReadBytes(folder / "out.jpg");
}

// The stream decoded by libjpeg's own djpeg, as 8-bit RGB rows; an empty picture when djpeg gave none.
NumberPicture Decoded(const nomer::JpegStream& stream)
{
    ScratchFolder folder;
    WriteTextFile(folder / "in.jpg", std::string(stream.begin(), stream.end()));
    EXPECT_EQ(RunCommand("djpeg -ppm -outfile '" + (folder / "out.ppm").string() + "' '" +
                         (folder / "in.jpg").string() + "'"),
              0);
    const auto bytes = ReadBytes(folder / "out.ppm");
    const std::string header(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 32));
    int width = 0, height = 0, maximum = 0, offset = 0;
    if (std::sscanf(header.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &offset) != 3 || width <= 0 ||
        height <= 0 || maximum != 255 ||
        bytes.size() < static_cast<std::size_t>(offset) + 1 + static_cast<std::size_t>(width) * height * 3) {
        ADD_FAILURE() << "djpeg wrote no whole 8-bit PPM picture (" << bytes.size() << " bytes)";
        return NumberPicture();
    }
    NumberPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(bytes.begin() + offset + 1 + y * width * 3, width * 3, picture.Row(y));
    return picture;
}

// The largest difference in a single channel, not a sum: (10, 20, 30) and (12, 20, 25) are 5
// apart.
int Distance(nomer::Color a, nomer::Color b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

TEST(EncodeJpeg, EqualsLibjpegsOwnEncoderByteForByte)
{
    ASSERT_TRUE(Installed("cjpeg"));
    for (const char* text : {"", "04103D2D", "88888888", "ABCDEF01"}) {
        SCOPED_TRACE(*text != '\0' ? text : "blank");
        const NumberPicture picture = ReferencePicture(text);
        const nomer::JpegStream stream = nomer::EncodeJpeg(picture);
        EXPECT_EQ(stream, ReferenceEncoding(picture));
        EXPECT_EQ(nomer::EncodeJpeg(picture), stream) << "encoding twice gives the same bytes";
    }
    // Sizes that are not multiples of the 16-pixel blocks, and a single pixel.
    for (const auto& [width, height] : {std::pair{1, 1}, {17, 3}, {770, 178}}) {
        NumberPicture picture(width, height);
        nomer::FillPicture(picture);
        picture.FillRectangle(0, 0, width / 2, height / 2, DesignedNumberColor);
        EXPECT_EQ(nomer::EncodeJpeg(picture), ReferenceEncoding(picture)) << width << "x" << height;
    }
}

// marker is the byte after 0xFF; body leaves out the two length bytes.
struct Segment {
    int marker;
    std::vector<std::uint8_t> body;
};

// The marker segments up to and including SOS; the stream must then end in EOI.
std::vector<Segment> Segments(const nomer::JpegStream& stream)
{
    std::vector<Segment> segments;
    // Skips SOI, which has no length field. The loop then needs 4 readable bytes for the marker
    // and the length.
    std::size_t position = 2;
    while (position + 4 <= stream.size() && stream[position] == 0xFF) {
        const int marker = stream[position + 1];
        // The length is stored high byte first and counts its own two bytes but not the marker.
        // The 14-byte APP0 body therefore has length 16: it runs from position + 4 up to position
        // + 18, where the next marker starts.
        const std::size_t length = stream[position + 2] * 256u + stream[position + 3];
        segments.push_back({marker,
                            {stream.begin() + static_cast<long>(position) + 4,
                             stream.begin() + static_cast<long>(position + 2 + length)}});
        position += 2 + length;
        // Compressed data follows SOS without a length, so stepping from segment to segment ends
        // here.
        if (marker == 0xDA)
            break;
    }
    return segments;
}

TEST(EncodeJpeg, WritesBaselineJfifWithAllOnesTablesAnd420Sampling)
{
    const nomer::JpegStream stream = nomer::EncodeJpeg(ReferencePicture("0001FFFF"));
    // Must stop the test on failure: with an empty stream, size() - 2 below would wrap round to a
    // huge index.
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(stream[0], 0xFF);
    EXPECT_EQ(stream[1], 0xD8); // SOI
    EXPECT_EQ(stream[stream.size() - 2], 0xFF);
    EXPECT_EQ(stream[stream.size() - 1], 0xD9); // EOI

    const auto segments = Segments(stream);
    std::vector<int> markers;
    for (const auto& segment : segments)
        markers.push_back(segment.marker);
    // In order: APP0, two quantization tables, SOF0, four Huffman tables and SOS. SOF0 (0xC0) is
    // what marks the stream as baseline; a progressive one would have 0xC2.
    EXPECT_EQ(markers, (std::vector<int>{0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
    // The checks below index segments 0 to 8, so a wrong count has to end the test here.
    ASSERT_EQ(segments.size(), 9u);

    // APP0: "JFIF\0", version 1.01, density unit 0, density 1:1, no thumbnail.
    EXPECT_EQ(segments[0].body, (std::vector<std::uint8_t>{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
    for (int table = 0; table < 2; ++table) {
        // One byte for precision and table number, then 64 steps of 1, hence 65.
        std::vector<std::uint8_t> ones(65, 1);
        ones[0] = static_cast<std::uint8_t>(table); // 8-bit precision, table number
        EXPECT_EQ(segments[1 + static_cast<std::size_t>(table)].body, ones);
    }
    // SOF0: precision 8, 89 rows, 385 columns; Y 2x2 table 0, Cb and Cr 1x1 table 1.
    EXPECT_EQ(segments[3].body, (std::vector<std::uint8_t>{8, 0, 89, 1, 129, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // DHT: DC 0, AC 0, DC 1, AC 1; the standard tables' code counts for DC luminance come first.
    EXPECT_EQ(segments[4].body[0], 0x00);
    // The high digit is the class, 0 for DC and 1 for AC, and the low digit is the table number:
    // 0x10 is AC table 0.
    EXPECT_EQ(segments[5].body[0], 0x10);
    EXPECT_EQ(segments[6].body[0], 0x01);
    EXPECT_EQ(segments[7].body[0], 0x11);
    // The 16 bytes after the class and number byte say how many codes there are of each length
    // from 1 to 16 bits. They add up to 1 + 5 + 6 = 12 codes, one for each DC size category from 0
    // to 11.
    EXPECT_EQ(std::vector<std::uint8_t>(segments[4].body.begin() + 1, segments[4].body.begin() + 17),
              (std::vector<std::uint8_t>{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    // SOS: three components, tables 0 / 1 / 1, spectral 0..63, no successive approximation.
    EXPECT_EQ(segments[8].body, (std::vector<std::uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
}

TEST(EncodeJpeg, DecodesToThePictureTheRightWayUp)
{
    ASSERT_TRUE(Installed("djpeg"));
    NumberPicture picture = ReferencePicture();
    const nomer::JpegStream blank = nomer::EncodeJpeg(picture);
    const NumberPicture decodedBlank = Decoded(blank);
    ASSERT_EQ(decodedBlank.Width(), DesignedPictureWidth);
    ASSERT_EQ(decodedBlank.Height(), DesignedPictureHeight);
    int worst = 0;
    for (int y = 0; y < DesignedPictureHeight; ++y)
        for (int x = 0; x < DesignedPictureWidth; ++x)
            worst = std::max(worst, Distance(decodedBlank.Pixel(x, y), DesignedFillColor));
    EXPECT_LE(worst, 2);

    picture.FillRectangle(0, 0, DesignedPictureWidth, 16, DesignedNumberColor); // a navy band along the top only
    const NumberPicture banded = Decoded(nomer::EncodeJpeg(picture));
    ASSERT_EQ(banded.Width(), DesignedPictureWidth);
    ASSERT_EQ(banded.Height(), DesignedPictureHeight);
    EXPECT_LE(Distance(banded.Pixel(100, 0), DesignedNumberColor), 2);
    EXPECT_LE(Distance(banded.Pixel(100, 88), DesignedFillColor), 2);
}

TEST(EncodeJpeg, AnEmptyPictureGivesAnEmptyStream)
{
    // Besides the default picture, a zero width and a zero height are tried separately, so
    // checking just one of the two would not pass.
    EXPECT_TRUE(nomer::EncodeJpeg(NumberPicture()).empty());
    EXPECT_TRUE(nomer::EncodeJpeg(NumberPicture(0, DesignedPictureHeight)).empty());
    EXPECT_TRUE(nomer::EncodeJpeg(NumberPicture(DesignedPictureWidth, 0)).empty());
}

TEST(EncodeJpeg, ALibjpegErrorBecomesAnErrorWithItsMessageCode)
{
    NumberPicture tooWide(70000, 1); // libjpeg's limit is 65500 pixels
    nomer::FillPicture(tooWide);
    // The second round meets the same error after a successful encoding, so state left behind by
    // either outcome would show.
    for (int attempt = 0; attempt < 2; ++attempt) { // and the encoder works on after it
        try {
            nomer::EncodeJpeg(tooWide);
            FAIL() << "no error";
        } catch (const nomer::Error& error) {
            // The number is taken from jerror.h, so the expected text follows the libjpeg the test
            // is built with.
            EXPECT_EQ(std::string(error.what()), "JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG));
        }
        EXPECT_FALSE(nomer::EncodeJpeg(ReferencePicture()).empty());
    }
}

} // namespace
