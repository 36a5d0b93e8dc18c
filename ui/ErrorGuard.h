#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>

class TPrompts;

// The application title: shown on the task bar and as the title of error boxes.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The user's message of an error: what() for the library's errors and every std::exception,
// "Unknown error" for anything else and for an empty what(), so no error shows as a blank.
QString ExceptionMessage(const std::exception_ptr& error);

// Runs a handler body; an error escaping it is shown in the application's error box. What the
// body did before the error stays done. No exception leaves, so none crosses Qt's frames.
void RunGuarded(TPrompts& prompts, const std::function<void()>& body) noexcept;

// A window's handler, run through the error guard.
template <typename Window>
void RunHandler(TPrompts& prompts, Window& window, void (Window::*handler)()) {
    RunGuarded(prompts, [&window, handler] { (window.*handler)(); });
}

// Every emission of the sender's signal runs the window's handler through the error guard.
template <typename Sender, typename Signal, typename Window>
void BindGuarded(TPrompts& prompts, Sender* sender, Signal signal, Window& window,
                 void (Window::*handler)()) {
    QObject::connect(sender, signal, &window,
                     [&prompts, &window, handler] { RunHandler(prompts, window, handler); });
}
