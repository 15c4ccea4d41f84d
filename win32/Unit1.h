#pragma once

// The program's one window on Windows, with the Win32 API: the same components, geometry, captions and
// handlers as the form description.

#include "core/PictureArea.h"
#include "core/WinHandles.h"
#include "win32/BaseWindow.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <string>

// The picture area: owns the NumberPicture and shows it 1:1 at its top-left corner. Every drawing operation
// through it repaints, so changes show without further action by the handlers.
class TImage : public BaseWindow<TImage> {
public:
    static constexpr const wchar_t* ClassName = L"TImage";

    TImage();

    // A child of parent at bounds in its client coordinates (device pixels).
    void Create(HINSTANCE instance, HWND parent, const nomer::Bounds& bounds);

    // The raster comes into being at the first drawing access, with the area's size at that moment.
    const nomer::NumberPicture& Picture() { return area_.Picture(); }
    void FillPicture();
    void DrawNumber(const nomer::SerialText& text);

private:
    friend class BaseWindow<TImage>;
    static void DescribeClass(WNDCLASSEXW&) {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void HandleError(const std::exception_ptr& error) noexcept;
    void Paint(HDC context) const;
    void Changed();

    nomer::PictureArea area_;
};

// The save dialog's settings, given on every press, and the system's dialog that asks for the file.
class TSaveDialog {
public:
    std::wstring Filter; // pairs of description and pattern, each ended by L'\0'; the list by one more
    std::wstring DefaultExt;
    std::wstring FileName;
    // Shows the dialog modally over owner; true with FileName set to the chosen path, false on cancel.
    bool Execute(HWND owner);

private:
    // The common dialogs' library, loaded at the first Execute: linked in, it and the shell libraries it
    // brings would be loaded and initialised before the window could first paint.
    nomer::UniqueModule library_;
};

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
    void FormCreate();
    void Button1Click();
    void Button2Click();

    friend class BaseWindow<TForm1>;
    static void DescribeClass(WNDCLASSEXW& windowClass);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The application-wide error box: the error's text with the full-stop rule, the program's title.
    void HandleError(const std::exception_ptr& error) noexcept;
    int Scaled(int designPixels) const;

    HINSTANCE instance_;
    UINT dpi_ = 96;
    nomer::SerialSource serialSource_ = nomer::DriveCSerialText;
    nomer::UniqueFont formFont_;
    // The frozen outer size, kept by WM_GETMINMAXINFO; 0 means no limit.
    int maxWidth_ = 0, minWidth_ = 0, maxHeight_ = 0, minHeight_ = 0;
    // The button that had the focus when the window was last deactivated; it gets it back.
    HWND focused_ = nullptr;

    friend class FormFrame;
};
