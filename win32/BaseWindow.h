#pragma once

// The plumbing every window of the program shares, on the model of the Win32 samples' BaseWindow template:
// the window class registered from the derived class's description, the static window procedure that finds
// the C++ object behind a handle, the barrier that keeps C++ exceptions out of user32's frames, and the
// ownership of the window: it goes with its object, also with one whose constructor threw after Create.
//
// Derived supplies:
//   static constexpr const wchar_t* ClassName;
//   static void DescribeClass(WNDCLASSEXW& windowClass);   // icons, background: whatever differs from the rest
//   LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
//   void HandleError(const std::exception_ptr& error) noexcept;   // what a message that raised leaves behind

#include "core/Error.h"
#include "core/FormDescription.h"

#include <windows.h>

#include <exception>

template <typename Derived>
class BaseWindow {
public:
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;

    // Set from WM_NCCREATE on, null again after WM_NCDESTROY or Destroy.
    HWND Handle = nullptr;

protected:
    BaseWindow() = default;
    // The window goes with its object at the latest.
    ~BaseWindow() { Destroy(); }

    // Destroys the window, taken from this object first: its last messages, WM_DESTROY among them, get the
    // default handling, so a window destroyed for its object ends nothing of its own (the form's loop). Only a
    // window the user closes while its object lives has its WM_DESTROY handled. A derived class whose handlers
    // use its members calls this while they are whole: in its destructor, and in its constructor when that
    // fails after Create. Child windows go with it, told by their own objects.
    void Destroy() noexcept
    {
        if (Handle == nullptr)
            return;
        SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
        DestroyWindow(Handle);
        Handle = nullptr;
    }

    // Registers the class on first use (a later registration finds it there) and creates the window with this
    // object behind it, at bounds in device pixels (in the parent's client area for a child).
    void Create(HINSTANCE instance, const wchar_t* text, DWORD style, const nomer::Bounds& bounds,
                HWND parent = nullptr, int id = 0)
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = Derived::ClassName;
        Derived::DescribeClass(windowClass);
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            throw nomer::Error("Cannot register the window class");
        if (CreateWindowExW(0, Derived::ClassName, text, style, bounds.left, bounds.top, bounds.width, bounds.height,
                            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                            static_cast<Derived*>(this)) == nullptr)
            throw nomer::Error("Cannot create the window");
    }

private:
    // The edge between user32 and the program: no C++ exception goes past it.
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto* created = static_cast<Derived*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            created->Handle = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        }
        auto* self = reinterpret_cast<Derived*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr)
            return DefWindowProcW(window, message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            self->Handle = nullptr;
            return DefWindowProcW(window, message, wParam, lParam);
        }
        try {
            return self->HandleMessage(message, wParam, lParam);
        } catch (...) {
            self->HandleError(std::current_exception());
        }
        return 0;
    }
};
