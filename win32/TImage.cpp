#include "win32/TImage.h"

#include "core/FormDescription.h"
#include "core/windows/WinText.h"

#include <cstdint>
#include <vector>

namespace {

class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window) { context_ = BeginPaint(window, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope() { EndPaint(window_, &paint_); }
    HDC Context() const { return context_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC context_ = nullptr;
};

} // namespace

TImage::TImage() : area_(MakeArea())
{
}

nomer::PictureArea TImage::MakeArea()
{
    return nomer::PictureArea([this] {
        // The area is laid out in device pixels already; its density is the window's.
        RECT client{};
        GetClientRect(Handle, &client);
        return nomer::PictureArea::Measure{client.right, client.bottom,
                                           static_cast<double>(pixelsPerInch_) / nomer::DesignPixelsPerInch};
    });
}

void TImage::Create(HINSTANCE instance, HWND parent, const nomer::Bounds& bounds, UINT pixelsPerInch)
{
    pixelsPerInch_ = pixelsPerInch;
    BaseWindow::Create(instance, L"", WS_CHILD | WS_VISIBLE, bounds, parent);
}

void TImage::SetDensity(UINT pixelsPerInch)
{
    pixelsPerInch_ = pixelsPerInch;
    if (area_.Shown() == nullptr)
        return; // nothing made yet: the first drawing measures the area as it is then
    const std::optional<nomer::SerialText> number = number_;
    area_ = MakeArea();
    if (number)
        ShowNumber(*number);
    else
        FillPicture();
}

void TImage::Changed()
{
    InvalidateRect(Handle, nullptr, FALSE);
}

void TImage::FillPicture()
{
    area_.Fill();
    number_.reset();
    Changed();
}

void TImage::ShowNumber(const nomer::SerialText& text)
{
    // The old number is gone from the moment the picture is filled, even if drawing the new one fails.
    number_.reset();
    Changed();
    area_.ShowNumber(text);
    number_ = text;
    // Screen readers read the number from the picture control's text.
    SetWindowTextW(Handle, nomer::Utf16FromUtf8(text).c_str());
    Changed();
}

void TImage::Paint(HDC context) const
{
    const nomer::NumberPicture* shown = area_.Shown();
    if (shown == nullptr || shown->Width() == 0 || shown->Height() == 0)
        return;
    const nomer::NumberPicture& picture = *shown;
    // GDI takes 32-bit blue-green-red rows; the picture holds red-green-blue ones.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(picture.Width()) * picture.Height() * 4);
    std::uint8_t* out = rows.data();
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* in = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 0;
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width();
    info.bmiHeader.biHeight = -picture.Height(); // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(context, 0, 0, static_cast<DWORD>(picture.Width()), static_cast<DWORD>(picture.Height()), 0, 0, 0,
                      static_cast<UINT>(picture.Height()), rows.data(), &info, DIB_RGB_COLORS);
}

LRESULT TImage::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PaintScope paint(Handle);
        Paint(paint.Context());
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1; // the picture covers the whole area
    return DefWindowProcW(Handle, message, wParam, lParam);
}

void TImage::HandleError(const std::exception_ptr&) noexcept
{
    // Painting raises nothing the user could act on; the next paint tries again.
}
