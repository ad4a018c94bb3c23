#pragma once

#include "app/presentation/state/merchant_bloc.h"

#include <QObject>
#include <QStringList>

#include <vector>

// Records every state a request state machine delivers, in order, and lets a test wait for the
// next ones (the event loop runs meanwhile; a request that never answers ends the test by its
// time limit).
class StateRecorder : public QObject {
    Q_OBJECT
public:
    explicit StateRecorder(MerchantBloc& bloc);

    const std::vector<MerchantStatePtr>& states() const { return m_states; }
    // The class names of the states received so far.
    QStringList names() const;
    // Runs the event loop until at least count states have been received.
    void waitForCount(size_t count);
    // Runs the event loop until a state of class T has been received; returns the first one.
    template <typename T>
    const T& waitFor()
    {
        for (;;) {
            for (const MerchantStatePtr& state : m_states)
                if (const T* found = stateAs<T>(state))
                    return *found;
            waitForCount(m_states.size() + 1);
        }
    }

private:
    std::vector<MerchantStatePtr> m_states;
};
