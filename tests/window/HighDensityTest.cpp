// The window at a device pixel ratio of 2 (run with QT_SCALE_FACTOR=2): the designed layout in
// device-independent pixels, the picture drawn sharp in device pixels, and saved at that size.
#include "app/TApplication.h"
#include "core/JpegEncoder.h"
#include "core/NumberFont.h"
#include "core/NumberPicture.h"
#include "tests/support/Pictures.h"
#include "tests/window/WindowDrivers.h"
#include "ui/Unit1.h"

#include <QtTest>

#include <algorithm>
#include <string>

class HighDensityTest : public QObject {
    Q_OBJECT

private slots:
    void ThePictureIsKeptAndShownInDevicePixels()
    {
        TForm1 window;
        window.SetSerialSource([] { return nomer::SerialText("0001FFFF"); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.devicePixelRatioF(), 2.0);
        QCOMPARE(window.size(), QSize(401, 169));
        QCOMPARE(window.Image1->geometry(),
                 QRect(8, 8, nomer::test::DesignedPictureWidth, nomer::test::DesignedPictureHeight));

        QTest::mouseClick(window.Button1, Qt::LeftButton);
        const nomer::NumberPicture& picture = window.Image1->Picture();
        QCOMPARE(picture.Width(), 770);
        QCOMPARE(picture.Height(), 178);

        // The same pixels as the core draws at twice the density: a 128-pixel em, cells 16 pixels down.
        QCOMPARE(nomer::NumberFont(2 * nomer::DesignPixelsPerInch).EmPixels(), 128);
        QCOMPARE(nomer::DevicePixels(nomer::NumberTop, 2.0), 16);
        const nomer::NumberPicture expected = nomer::test::ReferencePicture("0001FFFF", 2.0);
        QVERIFY(nomer::test::SamePixels(picture, expected));
        // Against the design at twice its density.
        const std::string fault = nomer::test::DesignedLayoutFault(picture, "0001FFFF", 2.0);
        QVERIFY2(fault.empty(), fault.c_str());

        // Shown one raster pixel per device pixel, not scaled up from a 385 x 89 bitmap.
        const QImage shown = window.Image1->grab().toImage().convertToFormat(QImage::Format_RGB888);
        QCOMPARE(shown.size(), QSize(770, 178));
        for (int y = 0; y < 178; ++y)
            QVERIFY(std::equal(expected.Row(y), expected.Row(y) + expected.Stride(), shown.constScanLine(y)));

        // The saved picture has the device pixels: 770 x 178 in its frame header.
        const nomer::JpegStream stream = nomer::EncodeJpeg(picture);
        const std::uint8_t startOfFrame[] = {0xFF, 0xC0};
        const auto frame = std::search(stream.begin(), stream.end(), std::begin(startOfFrame), std::end(startOfFrame));
        QVERIFY(frame != stream.end());
        QCOMPARE((frame[5] << 8) | frame[6], 178);
        QCOMPARE((frame[7] << 8) | frame[8], 770);
    }

    void TheNumberShownIsTheCommittedPicture()
    {
        TForm1 window;
        QVERIFY(nomer::test::ShownWithNumber(window, "0001FFFF"));
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        const std::string face = nomer::NumberFont().Family();
        if (face != nomer::test::ReferenceFace)
            QSKIP(("the face is " + face + ", not the committed picture's " + nomer::test::ReferenceFace +
                   ": its glyphs differ too much to compare pixels; the designed layout is checked instead")
                      .c_str());
        const std::string fault = nomer::test::ReferenceFault(
            window.Image1->Picture(), nomer::test::CommittedReference(QStringLiteral("0001FFFF-2x.png")));
        QVERIFY2(fault.empty(), fault.c_str());
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    HighDensityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HighDensityTest.moc"
