#pragma once

#include <windows.h>

#include <exception>

// The application-wide error box over owner: the error's text with the full-stop rule, the program's title.
void ShowErrorBox(HWND owner, const std::exception_ptr& error) noexcept;
