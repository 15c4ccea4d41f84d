// The real window with one failure put in, as the system could make it fail; the end-to-end tests press the
// buttons and look for the error box. The command line names the failure:
//   (none)        the serial number can't be read, as from a drive C: that is not ready;
//   dialog CODE   the save dialog fails with CommDlgExtendedError's CODE (hexadecimal), 0 being a cancel;
//   start         the buttons can't be created, after the form's window exists.
#include "core/Error.h"
#include "win32/Application.h"
#include "win32/Unit1.h"

#include <cwchar>
#include <string_view>

namespace {

// Refuses every window created as a child of the form, as a system out of window handles would: the CBT
// hook's answer to HCBT_CREATEWND makes CreateWindowEx fail.
LRESULT CALLBACK RefuseFormChildren(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const HWND parent = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->hwndParent;
        wchar_t className[32] = {};
        if (parent != nullptr && GetClassNameW(parent, className, 32) > 0 &&
            std::wstring_view(className) == TForm1::ClassName)
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show)
{
    const std::wstring_view failure(commandLine);
    if (failure == L"start") {
        SetWindowsHookExW(WH_CBT, RefuseFormChildren, nullptr, GetCurrentThreadId());
        return RunApplication(instance, show);
    }
    if (failure.starts_with(L"dialog ")) {
        const DWORD code = std::wcstoul(commandLine + 7, nullptr, 16);
        return RunApplication(instance, show, [code](TForm1& form) {
            form.SaveDialog1.SetCalls({[](OPENFILENAMEW*) { return FALSE; }, [code] { return code; }});
        });
    }
    return RunApplication(instance, show, [](TForm1& form) {
        form.SetSerialSource([]() -> nomer::SerialText {
            throw nomer::Error("Cannot read the serial number of drive C:\\. The device is not ready");
        });
    });
}
