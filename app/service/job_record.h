#pragma once

#include "core/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace quilvo {

// One video job of the videos list, read tolerantly from one element of the answer of fetchJobs.
// Every member is turned into text (a JSON text as it is, any other value as its JSON form);
// null or missing gives none, and an element that is not an object has no members at all.
struct JobRecord {
    QString id;
    QString status; // the code: "pending", "processing", "done", or anything else
    std::optional<QString> statusLabel;
    std::optional<QString> modelTitle;
    QString createdAt; // the creation time as shown ("5/3 9:07"); empty when missing or unreadable

    static JobRecord fromJson(const Json& value);

    bool inProgress() const {
        return status == QLatin1String("pending") || status == QLatin1String("processing");
    }
    bool done() const { return status == QLatin1String("done"); }
    // "Video" when the job has no model title.
    QString title() const { return modelTitle ? *modelTitle : QStringLiteral("Video"); }
    // The status label (the code when there is none), " · ", and the creation time when known.
    QString subtitle() const;

    bool operator==(const JobRecord& other) const = default;
};

// What a search looks at in one job: its model title and its raw status code, case-folded once,
// so that a keystroke over a long list compares plain text instead of folding every title again.
// Kept as one UTF-8 text, the two apart by a control character no query holds: half the memory
// of the title as the job keeps it, in one allocation, for lists of a hundred thousand jobs.
struct JobSearchKey {
    QByteArray text;

    static JobSearchKey of(const JobRecord& job);
    // What the user typed, as `matches` takes it: trimmed and case-folded.
    static QByteArray query(const QString& typed);
    // Whether the title or the status code contains `query` (made by query()); an empty one
    // matches every job.
    bool matches(const QByteArray& query) const { return query.isEmpty() || text.contains(query); }

private:
    // Simple case folding of each character; both sides of a search go through it.
    static QString fold(QStringView text);
};

// The video address of a job: the base URL, "/v/" and the id as one path segment (an id can never
// point elsewhere on the service).
QString videoAddress(const QString& baseUrl, const QString& jobId);

// "5/3 9:07": day and month without leading zeros, the hour 0 to 23, two-digit minutes.
QString formatJobTime(const QDateTime& time);
// An ISO-8601 date and time; without a zone it is local time, with one it is moved to local time.
std::optional<QDateTime> parseJobTime(const QString& text);

// Every element of a JSON array, in order; anything else gives no jobs.
std::vector<JobRecord> readJobs(const Json& answer);
bool anyInProgress(const std::vector<JobRecord>& jobs);

} // namespace quilvo
