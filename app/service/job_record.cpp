#include "service/job_record.h"

#include "core/json.h"
#include "core/path_segment.h"

namespace quilvo {

namespace {

// Shown texts are cut to a display length; the id is kept whole, it goes into addresses.
std::optional<QString> text(const Json& object, const char* key) {
    return memberDisplayText(object, key);
}

// The codes every job carries one of, each held once for all jobs rather than once a job.
QString shared(QString status) {
    static const QString known[] = {QStringLiteral("done"), QStringLiteral("pending"),
                                    QStringLiteral("processing"), QStringLiteral("error"),
                                    QStringLiteral("failed")};
    for (const QString& code : known)
        if (status == code)
            return code;
    return status;
}

} // namespace

JobRecord JobRecord::fromJson(const Json& value) {
    JobRecord job;
    if (!value.is_object())
        return job;
    job.id = memberText(value, "id").value_or(QString());
    job.status = shared(text(value, "status").value_or(QString()));
    job.statusLabel = text(value, "statusLabel");
    job.modelTitle = text(value, "modelTitle");
    // Formatted once here, where the jobs are read (off the UI thread for a long list).
    if (const auto created = text(value, "createdAt"))
        if (const auto time = parseJobTime(*created))
            job.createdAt = formatJobTime(*time);
    return job;
}

QString JobRecord::subtitle() const {
    const QString line = statusLabel ? *statusLabel : status;
    return line + QStringLiteral(" · ") + createdAt;
}

namespace {
// Between the title and the status code: a query never holds it, so no match spans the two.
constexpr char keySeparator = '\x1f';
} // namespace

JobSearchKey JobSearchKey::of(const JobRecord& job) {
    JobSearchKey key;
    if (job.modelTitle)
        key.text = fold(*job.modelTitle).toUtf8();
    key.text += keySeparator;
    key.text += fold(job.status).toUtf8();
    key.text.squeeze(); // a hundred thousand of them: no room left over in each
    return key;
}

QByteArray JobSearchKey::query(const QString& typed) {
    QByteArray query = fold(QStringView(typed).trimmed()).toUtf8();
    query.replace(keySeparator, "");
    return query;
}

QString JobSearchKey::fold(QStringView text) {
    // One character at a time: QString::toCaseFolded takes tens of times longer, which a list of
    // ten thousand titles feels. Letters outside the basic plane are kept as they are.
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            *out++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        else if (c.isSurrogate())
            *out++ = c;
        else
            *out++ = QChar(char16_t(QChar::toCaseFolded(char32_t(u))));
    }
    return folded;
}

QString videoAddress(const QString& baseUrl, const QString& jobId) {
    return baseUrl + QStringLiteral("/v/") + pathSegment(jobId);
}

QString formatJobTime(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    return QStringLiteral("%1/%2 %3:%4")
        .arg(date.day())
        .arg(date.month())
        .arg(clock.hour())
        .arg(clock.minute(), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parseJobTime(const QString& text) {
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

std::vector<JobRecord> readJobs(const Json& answer) {
    return readEach<JobRecord>(answer);
}

bool anyInProgress(const std::vector<JobRecord>& jobs) {
    return std::any_of(jobs.begin(), jobs.end(), [](const JobRecord& job) { return job.inProgress(); });
}

} // namespace quilvo
