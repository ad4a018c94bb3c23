#pragma once

#include <QString>

#include <stdexcept>

// A failure reported by a platform facility (a printer link, a device channel), with the
// facility's error code, for instance "BT_NOT_CONNECTED".
class PlatformException : public std::runtime_error {
public:
    PlatformException(QString code, QString message = {})
        : std::runtime_error(("PlatformException(" + code + ", " + message + ")").toStdString())
        , code(std::move(code))
        , message(std::move(message))
    {
    }

    QString code;
    QString message;
};
