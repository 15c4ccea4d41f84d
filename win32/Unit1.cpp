#include "win32/Unit1.h"

#include "core/Error.h"
#include "core/FileSaving.h"
#include "core/FormDescription.h"
#include "core/JpegEncoder.h"
#include "core/WindowPlacement.h"
#include "core/windows/WinText.h"
#include "win32/ErrorBox.h"
#include "win32/FormFrame.h"
#include "win32/PixelsPerInch.h"

namespace {

constexpr int Button1Id = 101;
constexpr int Button2Id = 102;

// A control's bounds in its parent's client coordinates.
RECT BoundsInParent(HWND control)
{
    RECT bounds{};
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

} // namespace

void TForm1::DescribeClass(WNDCLASSEXW& windowClass)
{
    // The icon for the task bar and the title bar, 32 x 32 and the system's small size, from MAINICON: given
    // with the class, every window of it has them from its creation on, with no message to send.
    const auto icon = [&](int size) {
        return static_cast<HICON>(LoadImageW(windowClass.hInstance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(size),
                                             GetSystemMetrics(size), LR_SHARED));
    };
    windowClass.hIcon = icon(SM_CXICON);
    windowClass.hIconSm = icon(SM_CXSMICON);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

TForm1::TForm1(HINSTANCE instance)
{
    // Created hidden; the message loop's Show makes it visible after FormCreate.
    const nomer::Bounds& form = nomer::Form::Window.bounds;
    Create(instance, nomer::Utf16FromUtf8(nomer::Form::Window.caption).c_str(), WS_OVERLAPPEDWINDOW, form);
    try {
        MakeControls(instance);
        FormCreate();
    } catch (...) {
        // A form that could not be made leaves no window behind, and ends no message loop: the error box that
        // says why has one of its own.
        Destroy();
        throw;
    }
}

TForm1::~TForm1()
{
    Destroy(); // while the members the handlers use are whole
}

void TForm1::MakeControls(HINSTANCE instance)
{
    const nomer::Bounds& form = nomer::Form::Window.bounds;
    // The form is laid out at 96 pixels per inch and scaled to the screen it starts on (at 96, where it is).
    dpi_ = PixelsPerInch(Handle);
    if (dpi_ != nomer::DesignPixelsPerInch)
        SetWindowPos(Handle, nullptr, Scaled(form.left), Scaled(form.top), Scaled(form.width), Scaled(form.height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    formFont_ = MakeFormFont();

    const auto createButton = [&](const nomer::Control& control, int id) {
        const nomer::Bounds bounds = ScaledBounds(control);
        const HWND button = CreateWindowExW(0, L"BUTTON", nomer::Utf16FromUtf8(control.caption).c_str(),
                                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, bounds.left, bounds.top,
                                            bounds.width, bounds.height, Handle,
                                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (button == nullptr)
            throw nomer::Error("Cannot create the window");
        return button;
    };
    // Created in tab order, which is the dialog manager's: the picture takes no focus, then the buttons.
    static_assert(nomer::Form::Button1.tabOrder < nomer::Form::Button2.tabOrder, "Button1 is created first");
    Image1.Create(instance, Handle, ScaledBounds(nomer::Form::Image1), dpi_);
    Button1 = createButton(nomer::Form::Button1, Button1Id);
    Button2 = createButton(nomer::Form::Button2, Button2Id);
    for (const auto& [control, child] : Controls())
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.get()), FALSE);
}

int TForm1::Scaled(int designPixels) const
{
    return MulDiv(designPixels, static_cast<int>(dpi_), nomer::DesignPixelsPerInch);
}

nomer::Bounds TForm1::ScaledBounds(const nomer::Control& control) const
{
    const nomer::Bounds& bounds = control.bounds;
    return {Scaled(bounds.left), Scaled(bounds.top), Scaled(bounds.width), Scaled(bounds.height)};
}

std::array<std::pair<const nomer::Control&, HWND>, 3> TForm1::Controls() const
{
    return {{{nomer::Form::Image1, Image1.Handle}, {nomer::Form::Button1, Button1}, {nomer::Form::Button2, Button2}}};
}

nomer::UniqueFont TForm1::MakeFormFont() const
{
    return nomer::UniqueFont(CreateFontW(-MulDiv(nomer::FormFontPoints, static_cast<int>(dpi_), 72), 0, 0, 0, FW_NORMAL,
                                         FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                         nomer::Utf16FromUtf8(nomer::FormFontFace).c_str()));
}

void TForm1::FitAroundControls(FormFrame& frame)
{
    const RECT button2 = BoundsInParent(Button2);
    nomer::FitClientArea(frame, button2.right + Scaled(nomer::ClientMargin),
                         button2.bottom + Scaled(nomer::ClientMargin));
    nomer::FreezeWindowSize(frame);
}

void TForm1::DensityChanged(UINT dpi, const RECT& suggested)
{
    dpi_ = dpi;
    nomer::UniqueFont font = MakeFormFont();
    for (const auto& [control, child] : Controls()) {
        const nomer::Bounds bounds = ScaledBounds(control);
        SetWindowPos(child, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    formFont_ = std::move(font); // the controls hold the new font before the old one goes
    Image1.SetDensity(dpi);
    // The old frozen size would hold the window at it.
    sizeLimits_ = {};
    SetWindowPos(Handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    FormFrame frame(Handle, sizeLimits_);
    FitAroundControls(frame);
}

void TForm1::Show(int how)
{
    ShowWindow(Handle, how);
    UpdateWindow(Handle);
    SetFocus(Button1);
}

void TForm1::FormCreate()
{
    FormFrame frame(Handle, sizeLimits_);
    FitAroundControls(frame);
    nomer::CenterOnScreen(frame, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    frame.Place();
    Image1.FillPicture();
}

void TForm1::Button1Click()
{
    // Read first: a failed reading leaves the picture as it was.
    Image1.ShowNumber(serialSource_());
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

void TForm1::RememberFocus()
{
    const HWND focus = GetFocus();
    if (focus == Button1 || focus == Button2)
        focused_ = focus;
}

void TForm1::RestoreFocus()
{
    SetFocus(focused_ != nullptr ? focused_ : Button1);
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
    ShowErrorBox(Handle, error);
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
    case WM_DPICHANGED:
        DensityChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_GETMINMAXINFO:
        sizeLimits_.Apply(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    // The focus goes back to the button that had it whenever the form is activated or restored: while the form
    // is minimised no control can take it, and restoring an active form activates nothing.
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            RememberFocus();
        else if (HIWORD(wParam) == 0)
            RestoreFocus();
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            RememberFocus();
            minimized_ = true;
        } else if (minimized_) {
            minimized_ = false;
            if (GetActiveWindow() == Handle)
                RestoreFocus();
        }
        break;
    case WM_SETFOCUS:
        RestoreFocus();
        return 0;
    case WM_DESTROY:
        // Only when the user closes the form (BaseWindow::Destroy takes the window from the object first).
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}
