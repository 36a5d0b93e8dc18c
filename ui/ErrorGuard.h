#pragma once

#include <QString>

#include <exception>
#include <functional>

class TPrompts;

// The application title: shown on the task bar and as the title of error boxes.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The user's message of an error: what() for the library's errors and every std::exception,
// the empty text for anything else.
QString ExceptionMessage(const std::exception_ptr& error);

// Runs a handler body; an error escaping it is shown in the application's error box. What the
// body did before the error stays done. No exception leaves, so none crosses Qt's frames.
void RunGuarded(TPrompts& prompts, const std::function<void()>& body) noexcept;
