// Looks at the running program's window from inside Wine, the way Windows itself sees it, and prints what it
// finds as NAME=VALUE lines: outer and client size, screen, the window's pixels per inch, the picture's size
// and text, each control's bounds in the client area, the focused control, whether the window is minimised and
// the text of an open error box. With "resize" it first tries to drag the window bigger; with
// "dpi DPI LEFT TOP WIDTH HEIGHT" it first tells the window it is on a screen of that density, suggesting
// those bounds.
#include "core/windows/WinHandles.h"
#include "core/windows/WinText.h"

#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string TextOf(HWND window)
{
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    return nomer::Utf8FromUtf16(text);
}

// WM_DPICHANGED as Windows sends it when the window goes to a screen of another density. Its rectangle is
// passed by address, so it is written into the program's own memory first.
bool SendDensityChange(HWND form, int dpi, const RECT& suggested)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(form, &processId);
    const nomer::UniqueKernelObject process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId));
    if (!process)
        return false;
    void* remote = VirtualAllocEx(process.get(), nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr)
        return false;
    const bool written = WriteProcessMemory(process.get(), remote, &suggested, sizeof suggested, nullptr);
    if (written)
        SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote));
    VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    return written;
}

// "left,top,width,height" of a control in its parent's client area.
std::string BoundsInParent(HWND control)
{
    RECT bounds{};
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
    return std::to_string(bounds.left) + "," + std::to_string(bounds.top) + "," +
           std::to_string(bounds.right - bounds.left) + "," + std::to_string(bounds.bottom - bounds.top);
}

// Aware of each monitor's density as the program is (its manifest says PerMonitorV2): Wine 10, like Windows,
// scales what an unaware process sees of other windows, which would hide the program's real sizes.
void SeeWindowsUnscaled()
{
    using SetContextFunction = BOOL(WINAPI*)(HANDLE);
    const FARPROC procedure = GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext");
    const HANDLE perMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    if (procedure == nullptr ||
        !reinterpret_cast<SetContextFunction>(reinterpret_cast<void*>(procedure))(perMonitorAwareV2))
        SetProcessDPIAware();
}

} // namespace

// The role oleacc reports for a window's client area (ROLE_SYSTEM_*), 0 if none. IAccessible's identifier is
// defined here: mingw-w64's liboleacc.a carries a wrong one.
long AccessibleRole(HWND window)
{
    constexpr GUID AccessibleInterface{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    const bool began = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    long found = 0;
    void* object = nullptr;
    if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), AccessibleInterface, &object)) &&
        object != nullptr) {
        auto* accessible = static_cast<IAccessible*>(object);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        VARIANT role{};
        if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4)
            found = role.lVal;
        accessible->Release();
    }
    if (began)
        CoUninitialize();
    return found;
}

// What screen readers are told of the picture while Button1 is pressed PRESSES times (a BM_CLICK each, as a
// click does): the count of its name changes and live-region changes, heard through an out-of-context hook.
struct HeardEvents {
    HWND picture = nullptr;
    int nameChanges = 0;
    int liveRegionChanges = 0;
};
// The events being counted: the hook's callback has no context argument.
HeardEvents*& Listening()
{
    static HeardEvents* events = nullptr;
    return events;
}

void CALLBACK EventHeard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD)
{
    HeardEvents* heard = Listening();
    if (heard == nullptr || window != heard->picture || object != OBJID_CLIENT)
        return;
    if (event == EVENT_OBJECT_NAMECHANGE)
        ++heard->nameChanges;
    if (event == 0x8019) // EVENT_OBJECT_LIVEREGIONCHANGED
        ++heard->liveRegionChanges;
}

HeardEvents PressAndListen(HWND form, int presses)
{
    HeardEvents events;
    events.picture = FindWindowExW(form, nullptr, L"TImage", nullptr);
    Listening() = &events;
    DWORD process = 0;
    GetWindowThreadProcessId(form, &process);
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_NAMECHANGE, 0x8019, nullptr, EventHeard, process, 0, WINEVENT_OUTOFCONTEXT);
    for (int press = 1; press <= presses; ++press) {
        PostMessageW(GetDlgItem(form, 101), BM_CLICK, 0, 0);
        // Until this press is heard, five seconds at most.
        const ULONGLONG deadline = GetTickCount64() + 5000;
        while (events.liveRegionChanges < press && GetTickCount64() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
    }
    if (hook != nullptr)
        UnhookWinEvent(hook);
    Listening() = nullptr;
    return events;
}

// The title and text of each visible message box owned by owner (null: one with no owner, as the box of a form
// that could not be made). A message box is a dialog of the system class "#32770"; its text is control 0xFFFF.
void PrintBoxes(HWND owner)
{
    for (HWND box = FindWindowW(L"#32770", nullptr); box != nullptr;
         box = FindWindowExW(nullptr, box, L"#32770", nullptr))
        if (GetWindow(box, GW_OWNER) == owner && IsWindowVisible(box)) {
            std::printf("box_title=%s\n", TextOf(box).c_str());
            std::printf("box_text=%s\n", TextOf(GetDlgItem(box, 0xFFFF)).c_str());
        }
}

int main(int argumentCount, char** arguments)
{
    SeeWindowsUnscaled();
    // The form by its class, hidden or shown.
    const HWND form = FindWindowW(L"TForm1", nullptr);
    if (form == nullptr) {
        std::printf("window=none\n");
        PrintBoxes(nullptr);
        return 1;
    }
    if (argumentCount == 3 && std::strcmp(arguments[1], "presses") == 0) {
        const HeardEvents events = PressAndListen(form, std::atoi(arguments[2]));
        std::printf("name_changes=%d\nlive_region_changes=%d\n", events.nameChanges, events.liveRegionChanges);
    }
    RECT outer{};
    if (argumentCount == 7 && std::strcmp(arguments[1], "dpi") == 0) {
        const int dpi = std::atoi(arguments[2]);
        const RECT suggested{std::atoi(arguments[3]), std::atoi(arguments[4]),
                             std::atoi(arguments[3]) + std::atoi(arguments[5]),
                             std::atoi(arguments[4]) + std::atoi(arguments[6])};
        std::printf("dpi_changed=%d\n", SendDensityChange(form, dpi, suggested) ? 1 : 0);
    }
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
    std::printf("picture_role=%ld\n", AccessibleRole(picture));
    std::printf("button_role=%ld\n", AccessibleRole(GetDlgItem(form, 101)));
    std::printf("image1_bounds=%s\n", BoundsInParent(picture).c_str());
    std::printf("button1_bounds=%s\n", BoundsInParent(GetDlgItem(form, 101)).c_str());
    std::printf("button2_bounds=%s\n", BoundsInParent(GetDlgItem(form, 102)).c_str());
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread);
    std::printf("focus_id=%d\n", thread.hwndFocus != nullptr ? GetDlgCtrlID(thread.hwndFocus) : 0);

    PrintBoxes(form);
    return 0;
}
