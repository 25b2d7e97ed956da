#pragma once

#include "scripted_http_server.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quilvo::demo {

// The demo account's password when none is given (the one the README names).
inline constexpr const char* defaultPassword = "quilvo-demo";

// A local stand-in for the Quilvo service, for trying the program without an account: a few
// models, a price list, one demo user signed in with a password given at start, jobs that move
// from "pending" to "done" as time passes, share links and developer keys. Everything is kept in
// memory and forgotten when it stops. Listens on 127.0.0.1 only.
class DemoService {
public:
    // `video`: the MP4 served at /v/<id> for every finished job (none: those answer 404), also
    // at /mau/mau.mp4 as a reference video to type in; `photo`: a picture at /mau/anh.png.
    DemoService(quint16 port, QString password, QByteArray video = {}, QByteArray photo = {});

    QString baseUrl() const { return m_server.baseUrl(); }
    // The session value the demo hands out at sign-in.
    static QString sessionValue();

private:
    struct Job {
        qint64 id;
        QString modelTitle;
        QDateTime createdAt;
        QString fixedStatus; // empty: follows the time since creation
    };
    struct Key {
        QString id;
        QString name;
        QString prefix;
        qint64 createdAt;
        int perMinute;
    };

    http::ScriptedResponse answer(const http::RecordedRequest& request);
    http::ScriptedResponse signIn(const http::RecordedRequest& request);
    http::ScriptedResponse jobs() const;
    http::ScriptedResponse createJob(const http::RecordedRequest& request);
    http::ScriptedResponse keys() const;
    http::ScriptedResponse createKey(const http::RecordedRequest& request);
    http::ScriptedResponse deleteKey(const QString& id);
    http::ScriptedResponse video(const QString& id, const http::RecordedRequest& request) const;
    QString statusOf(const Job& job) const;
    static bool signedIn(const http::RecordedRequest& request);

    http::ScriptedServer m_server;
    QString m_password;
    QByteArray m_video;
    QByteArray m_photo;
    QList<Job> m_jobs;
    QList<Key> m_keys;
    qint64 m_nextJobId = 1005;
    int m_nextKeyId = 1;
};

} // namespace quilvo::demo
