// The encoder against a bare libjpeg loop with the same settings, and a press of the first button against
// QPainter::drawText of the same text on a QImage.
#include "bench/PressAsTheWindow.h"
#include "core/FormDescription.h"
#include "core/JpegEncoder.h"
#include "core/NumberFont.h"
#include "core/NumberPicture.h"
#include "core/SerialNumber.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

constexpr int PictureWidth = nomer::Form::Image1.bounds.width;
constexpr int PictureHeight = nomer::Form::Image1.bounds.height;

nomer::NumberPicture DrawnPicture()
{
    nomer::NumberPicture picture(PictureWidth, PictureHeight);
    nomer::FillPicture(picture);
    nomer::NumberFont font;
    nomer::DrawNumber(picture, font, nomer::DriveCSerialText());
    return picture;
}

void EncodeJpeg(benchmark::State& state)
{
    const nomer::NumberPicture picture = DrawnPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(nomer::EncodeJpeg(picture));
}
BENCHMARK(EncodeJpeg);

// The floor: libjpeg's own memory destination, rows handed over in place, no copy and no error handling.
void BareLibjpeg(benchmark::State& state)
{
    nomer::NumberPicture picture = DrawnPicture();
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y)
        rows[static_cast<std::size_t>(y)] = picture.Row(y);
    for (auto _ : state) {
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(picture.Width());
        info.image_height = static_cast<JDIMENSION>(picture.Height());
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, nomer::JpegQuality, TRUE);
        info.dct_method = JDCT_FLOAT;
        jpeg_start_compress(&info, TRUE);
        jpeg_write_scanlines(&info, rows.data(), info.image_height);
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        benchmark::DoNotOptimize(size);
        std::free(buffer);
    }
}
BENCHMARK(BareLibjpeg);

// A press after the first: read the serial, fill the picture, draw the number.
void Press(benchmark::State& state)
{
    PressAsTheWindow window;
    window.area.Fill(); // FormCreate's blank picture
    window.Press();
    for (auto _ : state) {
        window.Press();
        benchmark::DoNotOptimize(window.area.Shown()->Data());
    }
}
BENCHMARK(Press);

// The drawing alone, to set beside QPainter.
void FillAndDrawNumber(benchmark::State& state)
{
    nomer::NumberPicture picture(PictureWidth, PictureHeight);
    nomer::NumberFont font;
    const nomer::SerialText text = nomer::DriveCSerialText();
    for (auto _ : state) {
        nomer::FillPicture(picture);
        nomer::DrawNumber(picture, font, text);
        benchmark::DoNotOptimize(picture.Data());
    }
}
BENCHMARK(FillAndDrawNumber);

// The floor for drawing: Qt's own text on a QImage of the same format, with its glyph cache warm.
void QPainterDrawText(benchmark::State& state)
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_RGB888);
    QFont font(QString::fromUtf8(nomer::NumberFontFace));
    font.setPixelSize(64);
    font.setBold(true);
    const QString text = QString::fromStdString(nomer::DriveCSerialText());
    for (auto _ : state) {
        image.fill(QColor(nomer::FillColor.red, nomer::FillColor.green, nomer::FillColor.blue));
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(nomer::NumberColor.red, nomer::NumberColor.green, nomer::NumberColor.blue));
        painter.drawText(QRect(0, nomer::NumberTop, PictureWidth, PictureHeight - nomer::NumberTop),
                         Qt::AlignHCenter | Qt::AlignTop, text);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(QPainterDrawText);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
