#include "fault_drill.h"

#include "test_session.h"

#include "platform/platform_services.h"
#include "screens/account/account_tab.h"
#include "screens/api_keys/api_keys_page.h"
#include "screens/models/models_tab.h"
#include "screens/pricing/pricing_tab.h"
#include "screens/videos/videos_tab.h"
#include "ui/elided_text.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <map>

namespace quilvo::test {

const QString serverErrorText = QStringLiteral("Máy chủ bận");

const QList<std::pair<const char*, Fault>> allFaults{
    {"500 with the service's text", Fault::serverError},
    {"not HTTP", Fault::notHttp},
    {"reset mid-body", Fault::resetMidBody},
    {"stall past the limit", Fault::stall},
    {"headers that never end", Fault::endlessHeaders},
    {"1 MB of garbage", Fault::garbage},
    {"invalid UTF-8", Fault::invalidUtf8},
    {"over the size limit", Fault::overLimit},
    {"expands past the limit", Fault::compressedOverLimit},
    {"deep nesting", Fault::deepNesting},
    {"redirect loop", Fault::redirectLoop},
    {"redirect to another origin", Fault::redirectElsewhere},
};

const QList<ScreenRoute> loadingScreens{
    {"models", Screen::models, "/api/models", "models.json"},
    {"pricing", Screen::pricing, "/api/pricing", "pricing.json"},
    {"videos", Screen::videos, "/api/jobs", "jobs.json"},
    {"account", Screen::account, "/api/me", "me.json"},
    {"API keys", Screen::apiKeys, "/api/dev/v1/keys", "dev_v1_keys.json"},
};

QByteArray answerSeed(const char* seedFile) {
    QFile file(QStringLiteral(QUILVO_ANSWER_SEEDS "/") + QLatin1String(seedFile));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FakeResponse faultyResponse(Fault fault, const QByteArray& path, const QByteArray& good,
                            const QString& elsewhere) {
    FakeResponse response = FakeResponse::json(200, good);
    switch (fault) {
    case Fault::serverError:
        response = FakeResponse::json(500, QByteArray(R"({"error":")") + serverErrorText.toUtf8() + "\"}");
        break;
    case Fault::notHttp:
        response.raw = "this is not HTTP\r\n\r\n";
        break;
    case Fault::resetMidBody:
        response.closeMidBody = true;
        break;
    case Fault::stall:
        response.neverAnswer = true;
        break;
    case Fault::endlessHeaders:
        response.trickleHeadersMs = 20;
        break;
    case Fault::garbage: {
        QByteArray noise(1024 * 1024, Qt::Uninitialized);
        for (char& c : noise)
            c = char(QRandomGenerator::global()->generate());
        response = FakeResponse::text(200, noise, "application/json");
        break;
    }
    case Fault::invalidUtf8: {
        // Malformed bytes inside a text: read with replacement characters, the rest as sent.
        QByteArray body = good;
        if (body.startsWith('['))
            body.replace(QByteArray("\":\""), QByteArray("\":\"\xff\xfe\xc3\x28"));
        else
            body = "{\"note\":\"\xed\xa0\x80\xff\"," + body.mid(1);
        response = FakeResponse::json(200, body);
        break;
    }
    case Fault::overLimit:
        response = FakeResponse::json(200, "[" + QByteArray(33 * 1024 * 1024, ' ') + "]");
        break;
    case Fault::compressedOverLimit: {
        // zlib-wrapped deflate (qCompress without its 4-byte length) of 40 MiB of spaces.
        // Packed once: compressing 40 MiB costs more than the whole case.
        static const QByteArray packed = qCompress("[" + QByteArray(40 * 1024 * 1024, ' ') + "]", 9).mid(4);
        response = FakeResponse::json(200, packed);
        response.headers.append({QByteArray("Content-Encoding"), QByteArray("deflate")});
        break;
    }
    case Fault::deepNesting:
        response = FakeResponse::json(200, QByteArray(100'000, '[') + QByteArray(100'000, ']'));
        break;
    case Fault::redirectLoop:
        response = FakeResponse::redirect(path);
        break;
    case Fault::redirectElsewhere:
        response = FakeResponse::redirect(elsewhere.toUtf8() + path);
        break;
    }
    return response;
}

namespace {

// A screen and how a drill reads it: every one has a view and a reload.
template <typename S, typename V> ScreenUnderTest underTest(S* raw, V error, V shown) {
    ScreenUnderTest s;
    s.failed = [raw, error] { return raw->view() == error; };
    s.shown = [raw, shown] { return raw->view() == shown; };
    s.reload = [raw] { raw->reload(); };
    s.widget = raw;
    return s;
}

using Opener = ScreenUnderTest (*)(MonitorFixture& fx, UrlLauncher* launcher, const Timings& timings,
                                   const QString& base, const QString& cookie);

const std::map<Screen, Opener> openers{
    {Screen::models,
     [](MonitorFixture& fx, UrlLauncher*, const Timings& timings, const QString& base,
        const QString& cookie) {
         return underTest(new ModelsTab(sessionFor(fx.monitor, timings, base, cookie)), LoadView::error,
                          LoadView::shown);
     }},
    {Screen::pricing,
     [](MonitorFixture& fx, UrlLauncher* launcher, const Timings& timings, const QString& base,
        const QString& cookie) {
         return underTest(new PricingTab(sessionFor(fx.monitor, timings, base, cookie), launcher),
                          LoadView::error, LoadView::shown);
     }},
    {Screen::videos,
     [](MonitorFixture& fx, UrlLauncher*, const Timings& timings, const QString& base,
        const QString& cookie) {
         return underTest(new VideosTab(sessionFor(fx.monitor, timings, base, cookie), PlatformServices{}),
                          LoadView::error, LoadView::shown);
     }},
    {Screen::account,
     [](MonitorFixture& fx, UrlLauncher* launcher, const Timings& timings, const QString& base,
        const QString& cookie) {
         return underTest(new AccountTab(sessionFor(fx.monitor, timings, base, cookie), launcher,
                                         QStringLiteral("https://quilvo.example")),
                          AccountTab::View::error, AccountTab::View::shown);
     }},
    {Screen::apiKeys,
     [](MonitorFixture& fx, UrlLauncher*, const Timings& timings, const QString& base,
        const QString& cookie) {
         return underTest(new ApiKeysPage(sessionFor(fx.monitor, timings, base, cookie)), LoadView::error,
                          LoadView::shown);
     }},
};

} // namespace

ScreenUnderTest openScreen(Screen screen, MonitorFixture& fx, UrlLauncher* launcher, const Timings& timings,
                           const QString& baseUrl) {
    const QString base = baseUrl.isEmpty() ? fx.service.baseUrl() : baseUrl;
    ScreenUnderTest s = openers.at(screen)(fx, launcher, timings, base, QStringLiteral("tok.en"));
    s.window = std::make_unique<ScreenWindow>();
    s.window->hold(s.widget);
    return s;
}

QStringList shownTexts(QWidget* screen) {
    QStringList texts;
    for (QLabel* label : screen->findChildren<QLabel*>())
        if (label->isVisibleTo(screen))
            texts << label->text();
    for (ElidedText* text : screen->findChildren<ElidedText*>())
        if (text->isVisibleTo(screen))
            texts << text->text();
    for (QAbstractItemView* view : screen->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(screen) || !view->model())
            continue;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts << view->model()->index(row, 0).data(Qt::DisplayRole).toString();
    }
    return texts;
}

bool shows(QWidget* screen, const QString& text) {
    return shownTexts(screen).join(QLatin1Char('\n')).contains(text);
}

QPushButton* retryButton(QWidget* screen) {
    for (QPushButton* button : screen->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Thử lại") && button->isVisibleTo(screen))
            return button;
    return nullptr;
}

} // namespace quilvo::test
