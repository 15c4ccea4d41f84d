// The real window with a serial source that always fails, as a drive C: that can't be read makes it fail:
// the end-to-end test presses the first button and looks for the error box.
#include "core/Error.h"
#include "win32/Application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    return RunApplication(instance, show, []() -> nomer::SerialText {
        throw nomer::Error("Cannot read the serial number of drive C:\\. The device is not ready");
    });
}
