#include "win32/TImage.h"

#include "core/FormDescription.h"
#include "core/SpokenSerial.h"
#include "core/windows/WinText.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// oleacc's identifiers, defined here: mingw-w64's import libraries carry some of them wrong.
constexpr GUID AccPropServicesClass{0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID AccPropServicesInterface{0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID RoleProperty{0xcb905ff2, 0x7bd1, 0x4c05, {0xb3, 0xc8, 0xe6, 0xc2, 0x41, 0x36, 0x4d, 0x70}};
// UI Automation's LiveSetting, which oleacc's annotations carry too.
constexpr GUID LiveSettingProperty{0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG LivePolite = 1;

VARIANT Integer(LONG value)
{
    VARIANT variant{};
    variant.vt = VT_I4;
    variant.lVal = value;
    return variant;
}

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

TImage::ComApartment::ComApartment() : began(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

TImage::ComApartment::~ComApartment()
{
    if (began)
        CoUninitialize();
}

void TImage::Create(HINSTANCE instance, HWND parent, const nomer::Bounds& bounds, UINT pixelsPerInch)
{
    pixelsPerInch_ = pixelsPerInch;
    BaseWindow::Create(instance, L"", WS_CHILD | WS_VISIBLE, bounds, parent);
    Annotate();
}

// A window of a class of its own is a plain client to screen readers: the picture is told to be a graphic,
// and a polite live region, so that its change of text at a press is read out wherever the focus is. Where
// oleacc cannot annotate, the picture is still named by its text.
void TImage::Annotate() noexcept
{
    apartment_.emplace();
    void* services = nullptr;
    if (FAILED(CoCreateInstance(AccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, AccPropServicesInterface,
                                &services)) ||
        services == nullptr)
        return;
    annotations_.reset(static_cast<IAccPropServices*>(services));
    annotations_->SetHwndProp(Handle, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, RoleProperty,
                              Integer(ROLE_SYSTEM_GRAPHIC));
    annotations_->SetHwndProp(Handle, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, LiveSettingProperty,
                              Integer(LivePolite));
}

void TImage::ClearAnnotations() noexcept
{
    if (annotations_ == nullptr)
        return;
    MSAAPROPID properties[] = {RoleProperty, LiveSettingProperty};
    annotations_->ClearHwndProps(Handle, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties,
                                 static_cast<int>(std::size(properties)));
    annotations_.reset();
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
    // Screen readers read the number from the picture control's text, spelled; the system tells them of the
    // new name, but they read out name changes of the focused control only.
    SetWindowTextW(Handle, nomer::Utf16FromUtf8(nomer::SpokenSerial(text)).c_str());
    // From Windows 8 a live region's change is read out wherever the focus is; told at every press, also one
    // that shows the same number again. Older systems ignore the event.
    constexpr DWORD LiveRegionChanged = 0x8019; // EVENT_OBJECT_LIVEREGIONCHANGED, for headers without it
    NotifyWinEvent(LiveRegionChanged, Handle, OBJID_CLIENT, CHILDID_SELF);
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
    if (message == WM_DESTROY)
        ClearAnnotations(); // oleacc keeps them until told
    return DefWindowProcW(Handle, message, wParam, lParam);
}

void TImage::HandleError(const std::exception_ptr&) noexcept
{
    // Painting raises nothing the user could act on; the next paint tries again.
}
