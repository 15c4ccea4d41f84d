// The floor for start-up under Wine: the least a Win32 program of the same size and content can do, a blue
// label and two buttons in a window centred as ours is, built the same way (static, the same manifest) and
// with the form's font on its controls. With "--fit-steps" it is created at the form's designed outer size and
// makes the same one-pixel fitting steps as the program, through the same adapter, before it is centred.
#include "core/FormDescription.h"
#include "core/WindowPlacement.h"
#include "core/windows/WinHandles.h"
#include "core/windows/WinText.h"
#include "win32/FormFrame.h"

#include <windows.h>

#include <string_view>

namespace {

constexpr COLORREF FillColor = RGB(nomer::FillColor.red, nomer::FillColor.green, nomer::FillColor.blue);

HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, const nomer::Control& control,
                   HWND parent, HINSTANCE instance)
{
    const nomer::Bounds& bounds = control.bounds;
    return CreateWindowW(className, text, WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top, bounds.width,
                         bounds.height, parent, nullptr, instance, nullptr);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static HBRUSH blue = CreateSolidBrush(FillColor);
    switch (message) {
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(blue);
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show)
{
    const bool fitSteps = std::wstring_view(commandLine) == L"--fit-steps";
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"MinimalWindow";
    RegisterClassW(&windowClass);
    using namespace nomer::Form;
    RECT outer{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    const nomer::Bounds& designed = Window.bounds;
    const int width = fitSteps ? designed.width : outer.right - outer.left;
    const int height = fitSteps ? designed.height : outer.bottom - outer.top;
    const HWND window =
        CreateWindowW(L"MinimalWindow", L"\u041E\u041F\u0420\u0415\u0414\u0415\u041B\u0415\u041D\u0418\u0415",
                      WS_OVERLAPPEDWINDOW, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                      (GetSystemMetrics(SM_CYSCREEN) - height - nomer::VerticalReserve) / 2, width, height, nullptr,
                      nullptr, instance, nullptr);
    if (fitSteps) {
        SizeLimits limits;
        FormFrame frame(window, limits);
        nomer::FitClientArea(frame, ClientWidth, ClientHeight);
        nomer::CenterOnScreen(frame, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        frame.Place();
    }
    // The form's font at 96 pixels per inch.
    const nomer::UniqueFont font(CreateFontW(-MulDiv(nomer::FormFontPoints, nomer::DesignPixelsPerInch, 72), 0, 0, 0,
                                             FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                             nomer::Utf16FromUtf8(nomer::FormFontFace).c_str()));
    const HWND controls[] = {CreateControl(L"STATIC", L"", 0, Image1, window, instance),
                             CreateControl(L"BUTTON", L"\u041E\u041F\u0420\u0415\u0414\u0415\u041B\u0418\u0422\u042C",
                                           WS_TABSTOP, Button1, window, instance),
                             CreateControl(L"BUTTON", L"\u0421\u041E\u0425\u0420\u0410\u041D\u0418\u0422\u042C",
                                           WS_TABSTOP, Button2, window, instance)};
    for (const HWND control : controls)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    ShowWindow(window, show);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
