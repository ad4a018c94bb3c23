#pragma once

#include "platform/instance_channel.h"
#include "platform/instance_lock.h"

#include <QObject>
#include <QString>

#include <memory>

// One running copy of the program per user: the first start holds the instance lock and
// listens; a later start asks it to come to the front and ends, so that two copies never
// upload the same sale queue side by side or overwrite each other's preferences.
class RunningInstance final : public QObject {
    Q_OBJECT
public:
    // The folder the lock lives in: the user's settings folder of the program.
    static QString defaultFolder();

    // The instance of this process when no other process runs for `folder`, else null.
    static std::unique_ptr<RunningInstance> claim(const QString& folder);
    // Asks the running instance of `folder` to come to the front; false when it cannot be reached.
    static bool askToShow(const QString& folder);

signals:
    // A later start asked this one to come to the front.
    void showRequested();

private:
    RunningInstance(std::unique_ptr<platform::InstanceLock> lock, const QString& serverName);

    std::unique_ptr<platform::InstanceLock> m_lock;
    std::unique_ptr<platform::InstanceChannelListener> m_channel;
};
