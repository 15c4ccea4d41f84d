// Looks at the running program's window from inside Wine, the way Windows itself sees it, and prints what it
// finds as NAME=VALUE lines: outer and client size, screen, the window's pixels per inch, the picture's size
// and text, the focused control, whether the window is minimised and the text of an open error box. With "resize" it
// first tries to drag the window bigger.
#include "core/WinText.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string TextOf(HWND window)
{
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    return nomer::Utf8FromUtf16(text);
}

} // namespace

int main(int argumentCount, char** arguments)
{
    const HWND form = FindWindowW(L"TForm1", nullptr);
    if (form == nullptr) {
        std::printf("window=none\n");
        return 1;
    }
    RECT outer{};
    if (argumentCount > 1 && std::strcmp(arguments[1], "resize") == 0) {
        GetWindowRect(form, &outer);
        SetWindowPos(form, nullptr, 0, 0, outer.right - outer.left + 50, outer.bottom - outer.top + 50,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    GetWindowRect(form, &outer);
    RECT client{};
    GetClientRect(form, &client);
    std::printf("outer=%ld,%ld,%ld,%ld\n", outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
    std::printf("client=%ldx%ld\n", client.right, client.bottom);
    std::printf("screen=%dx%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

    std::printf("dpi=%u\n", GetDpiForWindow(form));
    std::printf("minimized=%d\n", IsIconic(form) ? 1 : 0);

    const HWND picture = FindWindowExW(form, nullptr, L"TImage", nullptr);
    RECT pictureArea{};
    GetClientRect(picture, &pictureArea);
    std::printf("picture=%ldx%ld\n", pictureArea.right, pictureArea.bottom);
    std::printf("picture_text=%s\n", TextOf(picture).c_str());
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread);
    std::printf("focus_id=%d\n", thread.hwndFocus != nullptr ? GetDlgCtrlID(thread.hwndFocus) : 0);

    // A message box is a dialog of the system class "#32770" owned by the window; its text is control 0xFFFF.
    for (HWND box = FindWindowW(L"#32770", nullptr); box != nullptr;
         box = FindWindowExW(nullptr, box, L"#32770", nullptr))
        if (GetWindow(box, GW_OWNER) == form && IsWindowVisible(box)) {
            std::printf("box_title=%s\n", TextOf(box).c_str());
            std::printf("box_text=%s\n", TextOf(GetDlgItem(box, 0xFFFF)).c_str());
        }
    return 0;
}
