#pragma once

#include <QObject>

#include <utility>

// The signal every state holder shares; screens connect to it and read the holder's state.
class CubitBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void stateChanged();
};

// A state holder: one current state, replaced as a whole; listeners are told of every change.
template <typename State>
class Cubit : public CubitBase {
public:
    explicit Cubit(State initial, QObject* parent = nullptr) : CubitBase(parent), m_state(std::move(initial)) {}

    const State& state() const { return m_state; }

protected:
    // Replaces the state and tells the listeners, unless it equals the current one.
    void emitState(State state)
    {
        if (state == m_state)
            return;
        m_state = std::move(state);
        emit stateChanged();
    }
    // Replaces the state without telling anyone: for letting go of what the state holds.
    void replaceQuietly(State state) { m_state = std::move(state); }

private:
    State m_state;
};
