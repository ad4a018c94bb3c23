#pragma once

#include "app/data/requests/http_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QString>

// Counts the replies the application has received (or given up on) for addresses ending with a
// path, so that a test can wait until a late reply has reached the client and been dealt with.
class RepliesReceived {
public:
    explicit RepliesReceived(QString pathEnd) : m_pathEnd(std::move(pathEnd))
    {
        m_connection = QObject::connect(&HttpTransport::manager(), &QNetworkAccessManager::finished,
                                        [this](QNetworkReply* reply) {
                                            if (reply->url().toString().endsWith(m_pathEnd))
                                                ++m_count;
                                        });
    }
    ~RepliesReceived() { QObject::disconnect(m_connection); }
    RepliesReceived(const RepliesReceived&) = delete;
    RepliesReceived& operator=(const RepliesReceived&) = delete;

    int count() const { return m_count; }

private:
    QString m_pathEnd;
    int m_count = 0;
    QMetaObject::Connection m_connection;
};
