/*
 * Starts the program with the default serial source.
 */
#include "win32/Application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    return RunApplication(instance, show);
}
