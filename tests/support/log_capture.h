#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every Qt log line written while it lives (and still lets them through to stderr).
// The request traces (developerTrace) are switched on meanwhile and read as the developer-log
// lines they are, unless `traces` is asShipped: then the log is the one the program writes.
class LogCapture {
public:
    enum class Traces { on, asShipped };
    explicit LogCapture(Traces traces = Traces::on);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // The lines written as warnings or worse.
    QStringList warnings() const;
    QString all() const { return lines().join(QLatin1Char('\n')); }
    bool contains(const QString& text) const { return all().contains(text); }
    void clear();

private:
    QtMessageHandler m_previous;
    bool m_tracing;
};
