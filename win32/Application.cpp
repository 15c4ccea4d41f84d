#include "win32/Application.h"

#include "win32/ErrorBox.h"
#include "win32/Unit1.h"

#include <commctrl.h>

#include <exception>

int RunApplication(HINSTANCE instance, int show, const FormSetup& setup)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    try {
        TForm1 form(instance);
        if (setup)
            setup(form);
        form.Show(show);
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (form.HandleKey(message) || IsDialogMessageW(form.Handle, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return static_cast<int>(message.wParam);
    } catch (...) {
        // The window could not be made: say why, with no window to own the box.
        ShowErrorBox(nullptr, std::current_exception());
        return 1;
    }
}
