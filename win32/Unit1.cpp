#include "win32/Unit1.h"

#include "core/Error.h"
#include "core/ErrorBoxText.h"
#include "core/FileSaving.h"
#include "core/FormDescription.h"
#include "core/JpegEncoder.h"
#include "core/WinText.h"
#include "core/WindowPlacement.h"

#include <commdlg.h>

#include <filesystem>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int Button1Id = 101;
constexpr int Button2Id = 102;

using nomer::DesignPixelsPerInch;

// The application's title: the executable's name without its extension.
std::wstring ApplicationTitle()
{
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    return std::filesystem::path(std::wstring(path.data(), length)).stem().wstring();
}

// A control's bounds in its parent's client coordinates.
RECT BoundsInParent(HWND control)
{
    RECT bounds{};
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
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

// The window as the fitting sees it: the real outer size from GetWindowRect, the client size from
// GetClientRect, each step through SetWindowPos; the limits are kept by WM_GETMINMAXINFO.
class FormFrame final : public nomer::PlacedWindow {
public:
    explicit FormFrame(TForm1& form) : form_(form) {}
    int Width() const override { return Outer().right - Outer().left; }
    int Height() const override { return Outer().bottom - Outer().top; }
    int ClientWidth() const override { return Client().right; }
    int ClientHeight() const override { return Client().bottom; }
    void SetWidth(int width) override { Resize(width, Height()); }
    void SetHeight(int height) override { Resize(Width(), height); }
    void SetMaxHeight(int height) override { form_.maxHeight_ = height; }
    void SetMinHeight(int height) override { form_.minHeight_ = height; }
    void SetMaxWidth(int width) override { form_.maxWidth_ = width; }
    void SetMinWidth(int width) override { form_.minWidth_ = width; }
    void SetLeft(int left) override { Move(left, Outer().top); }
    void SetTop(int top) override { Move(Outer().left, top); }

private:
    RECT Outer() const
    {
        RECT rect{};
        GetWindowRect(form_.Handle, &rect);
        return rect;
    }
    RECT Client() const
    {
        RECT rect{};
        GetClientRect(form_.Handle, &rect);
        return rect;
    }
    void Resize(int width, int height)
    {
        SetWindowPos(form_.Handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Move(int left, int top)
    {
        SetWindowPos(form_.Handle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    TForm1& form_;
};

// --- TImage ---

TImage::TImage()
    : area_([this] {
          // The area is laid out in device pixels already; its density is the window's.
          RECT client{};
          GetClientRect(Handle, &client);
          return nomer::PictureArea::Measure{client.right, client.bottom,
                                             static_cast<double>(PixelsPerInch(Handle)) / DesignPixelsPerInch};
      })
{
}

void TImage::Create(HINSTANCE instance, HWND parent, const nomer::Bounds& bounds)
{
    BaseWindow::Create(instance, L"", WS_CHILD | WS_VISIBLE, bounds, parent);
}

void TImage::Changed()
{
    InvalidateRect(Handle, nullptr, FALSE);
}

void TImage::FillPicture()
{
    area_.Fill();
    Changed();
}

void TImage::DrawNumber(const nomer::SerialText& text)
{
    area_.DrawNumber(text);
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

// --- TSaveDialog ---

bool TSaveDialog::Execute(HWND owner)
{
    if (!library_)
        // Only from the system folder, never from the working directory.
        library_.reset(LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    const FARPROC procedure = library_ ? GetProcAddress(library_.get(), "GetSaveFileNameW") : nullptr;
    if (procedure == nullptr)
        throw nomer::Error("Cannot load comdlg32.dll. " + nomer::SystemErrorText(GetLastError()));
    const auto getSaveFileName = reinterpret_cast<BOOL(WINAPI*)(OPENFILENAMEW*)>(reinterpret_cast<void*>(procedure));
    std::wstring file = FileName;
    file.resize(32768, L'\0'); // room for the longest path Windows takes
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = Filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = DefaultExt.c_str();
    // No overwrite prompt: an existing file is replaced without a question.
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!getSaveFileName(&dialog))
        return false;
    FileName = file.c_str();
    return true;
}

// --- TForm1 ---

void TForm1::DescribeClass(WNDCLASSEXW& windowClass)
{
    windowClass.hIcon = LoadIconW(windowClass.hInstance, L"MAINICON");
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

TForm1::TForm1(HINSTANCE instance) : instance_(instance)
{
    // Created hidden; the message loop's Show makes it visible after FormCreate.
    const nomer::Bounds& form = nomer::Form::Window.bounds;
    Create(instance, nomer::Utf16FromUtf8(nomer::Form::Window.caption).c_str(), WS_OVERLAPPEDWINDOW,
           {form.left, form.top, form.width, form.height});
    // The icon for the task bar and the title bar, 32 x 32 and the system's small size, from MAINICON.
    for (const auto& [which, size] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}})
        SendMessageW(Handle, WM_SETICON, which,
                     reinterpret_cast<LPARAM>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(size),
                                                         GetSystemMetrics(size), LR_SHARED)));
    // The form is laid out at 96 pixels per inch and scaled to the screen it starts on.
    dpi_ = PixelsPerInch(Handle);
    SetWindowPos(Handle, nullptr, Scaled(form.left), Scaled(form.top), Scaled(form.width), Scaled(form.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    formFont_.reset(CreateFontW(-MulDiv(nomer::FormFontPoints, static_cast<int>(dpi_), 72), 0, 0, 0, FW_NORMAL, FALSE,
                                FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_DONTCARE, nomer::Utf16FromUtf8(nomer::FormFontFace).c_str()));

    const auto scaled = [&](const nomer::Control& control) {
        const nomer::Bounds& bounds = control.bounds;
        return nomer::Bounds{Scaled(bounds.left), Scaled(bounds.top), Scaled(bounds.width), Scaled(bounds.height)};
    };
    const auto withFont = [&](HWND child) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.get()), FALSE);
        return child;
    };
    const auto createButton = [&](const nomer::Control& control, int id) {
        const nomer::Bounds& bounds = scaled(control);
        const HWND button = CreateWindowExW(0, L"BUTTON", nomer::Utf16FromUtf8(control.caption).c_str(),
                                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, bounds.left, bounds.top,
                                            bounds.width, bounds.height, Handle,
                                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (button == nullptr)
            throw nomer::Error("Cannot create the window");
        return withFont(button);
    };
    // Created in tab order, which is the dialog manager's: the picture takes no focus, then the buttons.
    static_assert(nomer::Form::Button1.tabOrder < nomer::Form::Button2.tabOrder, "Button1 is created first");
    Image1.Create(instance, Handle, scaled(nomer::Form::Image1));
    withFont(Image1.Handle);
    Button1 = createButton(nomer::Form::Button1, Button1Id);
    Button2 = createButton(nomer::Form::Button2, Button2Id);
    FormCreate();
}

TForm1::~TForm1()
{
    if (Handle != nullptr)
        DestroyWindow(Handle);
}

int TForm1::Scaled(int designPixels) const
{
    return MulDiv(designPixels, static_cast<int>(dpi_), DesignPixelsPerInch);
}

void TForm1::Show(int how)
{
    ShowWindow(Handle, how);
    UpdateWindow(Handle);
    SetFocus(Button1);
}

void TForm1::FormCreate()
{
    FormFrame frame(*this);
    const RECT button2 = BoundsInParent(Button2);
    nomer::FitClientArea(frame, button2.right + Scaled(nomer::ClientMargin),
                         button2.bottom + Scaled(nomer::ClientMargin));
    nomer::FreezeWindowSize(frame);
    nomer::CenterOnScreen(frame, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    Image1.FillPicture();
}

void TForm1::Button1Click()
{
    const nomer::SerialText text = serialSource_();
    Image1.FillPicture();
    Image1.DrawNumber(text);
}

void TForm1::Button2Click()
{
    SaveDialog1.Filter = nomer::Utf16FromUtf8(nomer::SaveFilterName) + L'\0' +
                         nomer::Utf16FromUtf8(nomer::SaveFilterPattern) + L'\0' + L'\0';
    SaveDialog1.DefaultExt = nomer::Utf16FromUtf8(nomer::SaveDefaultExt);
    SaveDialog1.FileName = nomer::Utf16FromUtf8(nomer::SaveFileName);
    if (!SaveDialog1.Execute(Handle))
        return;
    const nomer::JpegStream stream = nomer::EncodeJpeg(Image1.Picture());
    nomer::SaveFile(nomer::Utf8FromUtf16(SaveDialog1.FileName), stream);
}

bool TForm1::HandleKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN)
        return false;
    const HWND focus = GetFocus();
    if (focus != Button1 && focus != Button2)
        return false;
    SendMessageW(Handle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED), reinterpret_cast<LPARAM>(focus));
    return true;
}

void TForm1::HandleError(const std::exception_ptr& error) noexcept
{
    try {
        MessageBoxW(Handle, nomer::Utf16FromUtf8(nomer::ErrorBoxText(error)).c_str(), ApplicationTitle().c_str(),
                    MB_ICONERROR | MB_OK);
    } catch (...) {
        // Out of memory even for the message: say so without allocating.
        MessageBoxW(Handle, L"Out of memory.", L"nomer", MB_ICONERROR | MB_OK);
    }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // An error a handler raises goes to the error box through the window procedure's barrier.
        if (HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == Button1Id)
                Button1Click();
            else if (LOWORD(wParam) == Button2Id)
                Button2Click();
            return 0;
        }
        break;
    case WM_GETMINMAXINFO: {
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        if (minWidth_ > 0)
            limits.ptMinTrackSize.x = minWidth_;
        if (minHeight_ > 0)
            limits.ptMinTrackSize.y = minHeight_;
        if (maxWidth_ > 0)
            limits.ptMaxTrackSize.x = limits.ptMaxSize.x = maxWidth_;
        if (maxHeight_ > 0)
            limits.ptMaxTrackSize.y = limits.ptMaxSize.y = maxHeight_;
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus == Button1 || focus == Button2)
                focused_ = focus;
        }
        break;
    case WM_SETFOCUS:
        SetFocus(focused_ != nullptr ? focused_ : Button1);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}
