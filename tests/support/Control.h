#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

// The control of `window` named `objectName`, which must be a T. A missing name or a control
// of another type throws, so the test fails at the line that asked for it.
template <class T> T& Control(const QObject& window, const QString& objectName) {
    const QList<QObject*> named = window.findChildren<QObject*>(objectName);
    if (named.isEmpty())
        throw std::logic_error("no control named " + objectName.toStdString());
    for (QObject* object : named)
        if (auto* control = dynamic_cast<T*>(object))
            return *control;
    throw std::logic_error("control " + objectName.toStdString() + " is a " +
                           named.front()->metaObject()->className() +
                           ", not of the type asked for");
}
