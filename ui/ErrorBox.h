#pragma once

#include <exception>
#include <functional>

// The application-wide error box: every error that ends a handler is shown here, and the program runs on.
void ShowErrorBox(const std::exception_ptr& error);

// Runs one event handler: the one route by which its errors reach the error box. Every handler the window has
// runs through it, as Qt cannot be unwound through (on armhf an error crossing Qt's frames ends the program).
// A box that cannot be shown ends the program here, in the open, never inside Qt.
void RunHandler(const std::function<void()>& handler) noexcept;
