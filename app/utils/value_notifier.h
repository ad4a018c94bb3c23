#pragma once

#include <QObject>

// A process-wide boolean whose listeners are told of every change.
class BoolNotifier : public QObject {
    Q_OBJECT
public:
    explicit BoolNotifier(bool initial = false) : m_value(initial) {}

    bool value() const { return m_value; }
    void setValue(bool value)
    {
        if (value == m_value)
            return;
        m_value = value;
        emit changed(value);
    }

signals:
    void changed(bool value);

private:
    bool m_value;
};
