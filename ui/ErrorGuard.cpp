/*
 * Keeps the application title in Qt's application name and turns any exception escaping a guarded
 * body into an error box under that title; rethrowing the captured exception lets the catch
 * clauses take a std::exception's what() or fall back to a fixed text.
 */
#include "ui/ErrorGuard.h"

#include "ui/Prompts.h"

#include <QCoreApplication>

void SetApplicationTitle(const QString& title) {
    QCoreApplication::setApplicationName(title);
}

QString ApplicationTitle() {
    return QCoreApplication::applicationName();
}

QString ExceptionMessage(const std::exception_ptr& error) {
    const QString unknown = QStringLiteral("Unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        const QString message = QString::fromUtf8(known.what());
        return message.isEmpty() ? unknown : message;
    } catch (...) {
        return unknown;
    }
}

void RunGuarded(TPrompts& prompts, const std::function<void()>& body) noexcept {
    try {
        body();
    } catch (...) {
        prompts.ShowError(ApplicationTitle(), ExceptionMessage(std::current_exception()));
    }
}
