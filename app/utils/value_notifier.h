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

// A process-wide counter whose listeners are told of every change.
class IntNotifier : public QObject {
    Q_OBJECT
public:
    explicit IntNotifier(int initial = 0) : m_value(initial) {}

    int value() const { return m_value; }
    void increment()
    {
        ++m_value;
        emit changed(m_value);
    }

signals:
    void changed(int value);

private:
    int m_value;
};
