#pragma once

#include <exception>
#include <functional>

// The application-wide error box: every error that ends a handler is shown here, and the program runs on.
void ShowErrorBox(const std::exception_ptr& error);

// Runs one event handler; an error it raises goes to the error box instead of unwinding through Qt.
void RunHandler(const std::function<void()>& handler);
