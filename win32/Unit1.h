#pragma once

// The program's one window on Windows, with the Win32 API: the same components, geometry, captions and
// handlers as the form description. Here: the window's creation, its handlers and its window procedure; the
// plumbing is BaseWindow's, the picture TImage's, the dialog TSaveDialog's, the fitting FormFrame's.

#include "core/SerialNumber.h"
#include "core/windows/WinHandles.h"
#include "win32/BaseWindow.h"
#include "win32/FormFrame.h"
#include "win32/TImage.h"
#include "win32/TSaveDialog.h"

#include <windows.h>

#include <array>
#include <exception>
#include <utility>

class TForm1 : public BaseWindow<TForm1> {
public:
    static constexpr const wchar_t* ClassName = L"TForm1";

    explicit TForm1(HINSTANCE instance);
    ~TForm1();

    TImage Image1;
    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    TSaveDialog SaveDialog1;

    // Where the first button gets its number; tests put a failing source here.
    void SetSerialSource(nomer::SerialSource source) { serialSource_ = std::move(source); }

    void Show(int how);
    // Enter (and the keypad's Enter) presses the focused button; Tab and Space are the dialog manager's.
    bool HandleKey(const MSG& message);

private:
    // The form at the screen's density, the picture and the buttons, created in tab order, with the form's font.
    void MakeControls(HINSTANCE instance);
    void FormCreate();
    void Button1Click();
    void Button2Click();

    friend class BaseWindow<TForm1>;
    static void DescribeClass(WNDCLASSEXW& windowClass);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The application-wide error box: the error's text with the full-stop rule, the program's title.
    void HandleError(const std::exception_ptr& error) noexcept;
    int Scaled(int designPixels) const;
    nomer::Bounds ScaledBounds(const nomer::Control& control) const;
    // Each control with its designed bounds, in creation order.
    std::array<std::pair<const nomer::Control&, HWND>, 3> Controls() const;
    nomer::UniqueFont MakeFormFont() const;
    // The client area ends ClientMargin beyond the last control, and the outer size stays.
    void FitAroundControls(FormFrame& frame);
    // Per-monitor v2: the window went to a screen of another density. The controls' bounds, the form's font,
    // the picture and the margins are made at that density, as at start-up on such a screen; the window takes
    // the suggested place and is fitted around its controls again.
    void DensityChanged(UINT dpi, const RECT& suggested);
    void RememberFocus();
    void RestoreFocus();

    UINT dpi_ = nomer::DesignPixelsPerInch;
    nomer::SerialSource serialSource_ = nomer::DriveCSerialReader();
    nomer::UniqueFont formFont_;
    SizeLimits sizeLimits_;
    // The button that had the focus when the window was last deactivated or minimised; it gets it back.
    HWND focused_ = nullptr;
    bool minimized_ = false;
};
