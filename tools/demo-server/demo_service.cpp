#include "demo_service.h"

#include "core/json.h"

#include <QRandomGenerator>
#include <QTimeZone>

namespace quilvo::demo {

using http::RecordedRequest;
using http::ScriptedResponse;

namespace {

http::ScriptedResponse json(int status, const Json& body) {
    return http::ScriptedResponse::json(status, QByteArray::fromStdString(body.dump()));
}

http::ScriptedResponse error(int status, const char* message) {
    return json(status, Json{{"error", message}});
}

// The request body as JSON; null when it is not.
Json bodyOf(const http::RecordedRequest& request) {
    Json body = Json::parse(request.body.toStdString(), nullptr, false);
    return body.is_discarded() ? Json() : body;
}

const Json& models() {
    static const Json list = Json::array({
        {{"id", 1},
         {"title", "Nhảy theo video — chuẩn"},
         {"desc",
          "Nhân vật trong ảnh nhảy theo động tác của video mẫu. Hợp với ảnh toàn thân, nền đơn giản."},
         {"cost", 10},
         {"active", true},
         {"label", "Phổ biến"},
         {"engine", "Wan 2.2 Animate"},
         {"cats", {"Nhảy", "Toàn thân"}}},
        {{"id", 2},
         {"title", "Nhảy theo video — chất lượng cao"},
         {"desc", "Chi tiết khuôn mặt và trang phục rõ hơn, thời gian dựng lâu hơn."},
         {"cost", 25},
         {"active", true},
         {"engine", "Wan 2.2 Animate"},
         {"cats", {"Nhảy", "HD"}}},
        {{"id", 3},
         {"title", "Chân dung chuyển động"},
         {"desc", "Ảnh chân dung cử động đầu và biểu cảm theo video mẫu."},
         {"cost", 8},
         {"active", true},
         {"label", "Mới"},
         {"cats", {"Chân dung"}}},
        {{"id", 4},
         {"title", "Hoạt hình 2D"},
         {"desc", "Chuyển nhân vật sang phong cách hoạt hình rồi cho nhảy."},
         {"cost", 15},
         {"active", false},
         {"engine", "Wan 2.2 Animate"},
         {"cats", {"Hoạt hình"}}},
    });
    return list;
}

const Json& pricing() {
    static const Json prices{
        {"promoOn", true},
        {"promoDays", 7},
        {"packs",
         {{{"credits", 100}, {"vnd", 100000}},
          {{"credits", 300}, {"vnd", 270000}},
          {{"credits", 1000}, {"vnd", 800000}}}},
        {"tiers", {{{"min", 0}, {"gb", 5}}, {{"min", 500}, {"gb", 20}}, {{"min", 2000}, {"gb", 100}}}},
    };
    return prices;
}

// What a job created `age` seconds ago is doing.
QString statusAfter(qint64 age) {
    return age < 8    ? QStringLiteral("pending")
           : age < 25 ? QStringLiteral("processing")
                      : QStringLiteral("done");
}

QString statusLabel(const QString& status) {
    if (status == QLatin1String("pending"))
        return QStringLiteral("Đang chờ");
    if (status == QLatin1String("processing"))
        return QStringLiteral("Đang dựng");
    if (status == QLatin1String("done"))
        return QStringLiteral("Hoàn tất");
    return QStringLiteral("Lỗi");
}

QString randomHex(int bytes) {
    QByteArray raw(bytes, '\0');
    for (char& byte : raw)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

} // namespace

QString DemoService::sessionValue() {
    return QStringLiteral("demo.phien-dang-nhap.local");
}

DemoService::DemoService(quint16 port, QString password, QByteArray video, QByteArray photo)
    : m_server(port)
    , m_password(std::move(password))
    , m_video(std::move(video))
    , m_photo(std::move(photo)) {
    m_server.setRecording(false);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_jobs = {
        // Started with the demo: it finishes by itself half a minute later, so that a new user sees
        // a job end (its poster, its notification) without making one.
        {1004, QStringLiteral("Nhảy theo video — chuẩn"), now, QString()},
        {1003, QStringLiteral("Nhảy theo video — chuẩn"), now.addSecs(-2 * 3600), QStringLiteral("done")},
        {1002, QStringLiteral("Chân dung chuyển động"), now.addDays(-1), QStringLiteral("failed")},
        {1001, QStringLiteral("Nhảy theo video — chất lượng cao"), now.addDays(-3), QStringLiteral("done")},
    };
    m_keys = {{QStringLiteral("k0"), QStringLiteral("máy dựng nhà"), QStringLiteral("qv_live_3f9a"),
               now.addDays(-10).toMSecsSinceEpoch(), 60}};
    m_server.otherwise([this](const http::RecordedRequest& request) { return answer(request); });
}

bool DemoService::signedIn(const http::RecordedRequest& request) {
    for (const QByteArray& piece : request.header("cookie").split(';')) {
        const QByteArray trimmed = piece.trimmed();
        if (trimmed.startsWith("quilvo_auth=") && trimmed.mid(12) == sessionValue().toUtf8())
            return true;
    }
    return false;
}

http::ScriptedResponse DemoService::answer(const http::RecordedRequest& request) {
    const QByteArray method = request.method;
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path()));
    if (method == "GET" && path == QLatin1String("/api/ping"))
        return json(200, Json{{"ok", true}});
    if (method == "POST" && path == QLatin1String("/api/login"))
        return signIn(request);
    if (method == "GET" && path == QLatin1String("/api/models"))
        return json(200, models());
    if (method == "GET" && path == QLatin1String("/api/pricing"))
        return json(200, pricing());
    // Addresses to type into the create dialog, open to anyone as a web site's pictures are: a
    // picture and a reference video of the demo's own.
    if (method == "GET" && path == QLatin1String("/mau/anh.png") && !m_photo.isEmpty())
        return http::ScriptedResponse::text(200, m_photo, "image/png");
    if (method == "GET" && path == QLatin1String("/mau/mau.mp4") && !m_video.isEmpty())
        return http::ScriptedResponse::byteRange(m_video, "\"demo-video\"", request);

    if (!signedIn(request))
        return error(401, "Chưa đăng nhập");
    if (method == "GET" && path == QLatin1String("/api/me"))
        return json(200, Json{{"name", "Người dùng demo"},
                              {"email", "demo@quilvo.local"},
                              {"credits", 120},
                              {"paidCredits", 100},
                              {"affCredits", 20},
                              {"refCode", "DEMO2026"}});
    if (method == "GET" && path == QLatin1String("/api/jobs"))
        return jobs();
    if (method == "POST" && path == QLatin1String("/api/dev/v1/create"))
        return createJob(request);
    if (method == "GET" && path == QLatin1String("/api/dev/v1/keys"))
        return keys();
    if (method == "POST" && path == QLatin1String("/api/dev/v1/keys"))
        return createKey(request);
    if (method == "DELETE" && path.startsWith(QLatin1String("/api/dev/v1/keys/")))
        return deleteKey(path.mid(17));
    if (method == "GET" && path.startsWith(QLatin1String("/api/jobs/")) &&
        path.endsWith(QLatin1String("/share"))) {
        const QString id = path.mid(10, path.size() - 10 - 6);
        return json(200, Json{{"shareUrl", QString(baseUrl() + QStringLiteral("/s/") + id).toStdString()}});
    }
    if (method == "GET" && path.startsWith(QLatin1String("/v/")))
        return video(path.mid(3), request);
    return error(404, "Không tìm thấy");
}

http::ScriptedResponse DemoService::signIn(const http::RecordedRequest& request) {
    const Json body = bodyOf(request);
    if (!body.is_object() || !body.contains("password") || !body["password"].is_string())
        return error(400, "Thiếu mật khẩu");
    if (QString::fromStdString(body["password"].get<std::string>()) != m_password)
        return error(401, "Sai mật khẩu");
    http::ScriptedResponse response = json(200, Json{{"ok", true}});
    response.headers.append(
        {"Set-Cookie", "quilvo_auth=" + sessionValue().toUtf8() + "; Path=/; SameSite=Lax"});
    return response;
}

QString DemoService::statusOf(const Job& job) const {
    return job.fixedStatus.isEmpty() ? statusAfter(job.createdAt.secsTo(QDateTime::currentDateTimeUtc()))
                                     : job.fixedStatus;
}

http::ScriptedResponse DemoService::video(const QString& id, const http::RecordedRequest& request) const {
    const auto job = std::find_if(m_jobs.begin(), m_jobs.end(),
                                  [&](const Job& candidate) { return QString::number(candidate.id) == id; });
    if (job == m_jobs.end() || statusOf(*job) != QLatin1String("done"))
        return error(404, "Không có video này");
    if (m_video.isEmpty())
        return error(404, "Bản demo không có tệp video");
    return http::ScriptedResponse::byteRange(m_video, "\"demo-video\"", request);
}

http::ScriptedResponse DemoService::jobs() const {
    Json list = Json::array();
    for (const Job& job : m_jobs) {
        const QString status = statusOf(job);
        list.push_back({{"id", job.id},
                        {"status", status.toStdString()},
                        {"statusLabel", statusLabel(status).toStdString()},
                        {"modelTitle", job.modelTitle.toStdString()},
                        {"createdAt", job.createdAt.toString(Qt::ISODate).toStdString()}});
    }
    return json(200, list);
}

http::ScriptedResponse DemoService::createJob(const http::RecordedRequest& request) {
    const Json body = bodyOf(request);
    if (!body.is_object() || !body.value("modelId", Json()).is_number_integer())
        return error(400, "Thiếu mô hình");
    const auto model = std::find_if(models().begin(), models().end(),
                                    [&](const Json& m) { return m["id"] == body["modelId"]; });
    if (model == models().end())
        return error(404, "Không có mô hình này");
    if ((*model)["active"] != true)
        return error(409, "Mô hình đang tạm tắt");
    for (const char* member : {"imageUrl", "videoUrl"})
        if (!body.value(member, Json()).is_string() || body[member].get<std::string>().empty())
            return error(400, "Thiếu địa chỉ ảnh hoặc video");
    const Job job{m_nextJobId++, QString::fromStdString((*model)["title"].get<std::string>()),
                  QDateTime::currentDateTimeUtc(), QString()};
    m_jobs.prepend(job);
    return json(200, Json{{"jobId", job.id}});
}

http::ScriptedResponse DemoService::keys() const {
    Json list = Json::array();
    for (const Key& key : m_keys) {
        Json item{{"id", key.id.toStdString()},
                  {"name", key.name.toStdString()},
                  {"prefix", key.prefix.toStdString()},
                  {"createdAt", key.createdAt}};
        if (key.perMinute != 60)
            item["rateLimit"] = {{"windowMs", 60000}, {"max", key.perMinute}};
        list.push_back(item);
    }
    return json(200, Json{{"keys", list}});
}

http::ScriptedResponse DemoService::createKey(const http::RecordedRequest& request) {
    const Json body = bodyOf(request);
    if (!body.is_object() || !body.value("name", Json()).is_string())
        return error(400, "Thiếu tên key");
    int perMinute = 60;
    if (body.contains("rateLimit") && body["rateLimit"].is_object() &&
        body["rateLimit"].value("max", Json()).is_number())
        perMinute = body["rateLimit"]["max"].get<int>();
    const QString secret = QStringLiteral("qv_live_") + randomHex(16);
    const Key key{QStringLiteral("k%1").arg(m_nextKeyId++),
                  QString::fromStdString(body["name"].get<std::string>()), secret.left(12),
                  QDateTime::currentMSecsSinceEpoch(), perMinute};
    m_keys.append(key);
    return json(200, Json{{"id", key.id.toStdString()},
                          {"name", key.name.toStdString()},
                          {"prefix", key.prefix.toStdString()},
                          {"key", secret.toStdString()}});
}

http::ScriptedResponse DemoService::deleteKey(const QString& id) {
    const auto removed = m_keys.removeIf([&](const Key& key) { return key.id == id; });
    return removed > 0 ? http::ScriptedResponse::text(204, QByteArray()) : error(404, "Không có key này");
}

} // namespace quilvo::demo
