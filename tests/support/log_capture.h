#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every Qt log line written while it lives (and still lets them through to stderr).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    QString all() const { return lines().join(QLatin1Char('\n')); }
    bool contains(const QString& text) const { return all().contains(text); }
    void clear();

private:
    QtMessageHandler m_previous;
};
