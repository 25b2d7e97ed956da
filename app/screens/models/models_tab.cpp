#include "screens/models/models_tab.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/logging.h"
#include "screens/create_video/create_video_dialog.h"
#include "screens/models/card_grid.h"
#include "screens/models/model_card.h"
#include "service/api_client.h"
#include "service/observe_load.h"
#include "service/retry_backoff.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/panel.h"
#include "ui/pull_to_refresh.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quilvo {

namespace {

QWidget* centred(QWidget* inner, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    layout->addWidget(inner, 0, Qt::AlignHCenter);
    layout->addStretch();
    return box;
}

} // namespace

ModelsTab::ModelsTab(ConnectivityMonitor& monitor, Timings timings, QString baseUrl,
                     std::optional<QString> cookie, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_timings(timings)
    , m_baseUrl(std::move(baseUrl))
    , m_cookie(std::move(cookie)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_backoff = new RetryBackoff([this] { automaticReload(); }, m_timings.retrySchedule, this);
    startLoad();
}

ModelsTab::~ModelsTab() {
    // A retry that falls due after the tab is gone must not run.
    m_backoff->cancel();
}

void ModelsTab::manualReload() {
    m_backoff->reset();
    startLoad();
}

void ModelsTab::automaticReload() {
    if (!isVisible())
        return;
    startLoad(); // the backoff keeps its count
}

void ModelsTab::startLoad() {
    const int generation = ++m_loads;
    showBusy();
    runDetached(load(generation), lcScreens(),
                [self = QPointer<ModelsTab>(this), generation](const QString& text) {
                    if (self && generation == self->m_loads)
                        self->showError(text);
                });
}

QCoro::Task<> ModelsTab::load(int generation) {
    QPointer<ModelsTab> self = this;
    const LoadObserver observer{&m_monitor, m_backoff, this,
                                [self](const QString& text) {
                                    if (self)
                                        showMessage(self, text);
                                },
                                true};
    // A newer load decides what is shown; this one is still observed once.
    auto current = [&] { return self && generation == self->m_loads; };
    try {
        const Json answer =
            co_await observeLoad(ApiClient(m_baseUrl, m_cookie, m_timings).fetchModels(), observer);
        if (!current())
            co_return;
        showModels(readModels(answer));
    } catch (const ApiError& failure) {
        if (current())
            showError(failure.message);
    } catch (const std::exception& failure) {
        if (current())
            showError(QString::fromUtf8(failure.what()));
    } catch (...) {
        if (current())
            showError(QStringLiteral("Đã xảy ra lỗi."));
    }
}

void ModelsTab::setContent(QWidget* content, View view) {
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_grid = nullptr;
    m_layout->addWidget(content);
    m_view = view;
    emit viewChanged(view);
}

void ModelsTab::showBusy() {
    auto* spinner = new Spinner(28, 3, colors::accent);
    spinner->setObjectName(QStringLiteral("modelsBusy"));
    setContent(centred(spinner, this), View::busy);
}

void ModelsTab::showError(const QString& text) {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* icon = new QLabel(inner);
    icon->setPixmap(iconPixmap(QStringLiteral("error"), colors::error, 34));
    icon->setAccessibleName(QStringLiteral("Lỗi"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* message = new QLabel(text, inner);
    message->setObjectName(QStringLiteral("modelsError"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    setTextColor(message, colors::secondaryText);
    column->addWidget(message);
    auto* retry = new QPushButton(themedIcon(QStringLiteral("refresh"), colors::accent, 18),
                                  QStringLiteral("Thử lại"), inner);
    retry->setObjectName(QStringLiteral("modelsRetry"));
    connect(retry, &QPushButton::clicked, this, &ModelsTab::manualReload);
    column->addWidget(retry, 0, Qt::AlignHCenter);

    // As wide as the tab allows, up to 420 px, in the middle of it.
    auto* panel = new Panel(inner, 24);
    panel->setMaximumWidth(420);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* box = new QWidget(this);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(24, 24, 24, 24);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(panel, 100);
    row->addStretch(1);
    rows->addStretch();
    rows->addLayout(row);
    rows->addStretch();
    setContent(box, View::error);
}

void ModelsTab::showModels(const std::vector<ModelRecord>& models) {
    if (models.empty()) {
        auto* empty = new QLabel(QStringLiteral("Chưa có mô hình nào."));
        empty->setObjectName(QStringLiteral("modelsEmpty"));
        setTextColor(empty, colors::secondaryText);
        setContent(centred(empty, this), View::empty);
        return;
    }
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("modelsScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 20, 24, 24);
    auto* grid = new CardGrid(page);
    grid->setObjectName(QStringLiteral("modelsGrid"));
    grid->setAccessibleName(QStringLiteral("Danh sách mô hình"));
    pageLayout->addWidget(grid);
    pageLayout->addStretch();
    area->setWidget(page);
    area->viewport()->setAutoFillBackground(false);

    auto* pull = new PullToRefresh(area);
    connect(pull, &PullToRefresh::pulled, this, &ModelsTab::manualReload);
    for (const ModelRecord& model : models) {
        auto* card = new ModelCard(model);
        connect(card, &QAbstractButton::clicked, this, [this, card] { openModel(card->model()); });
        pull->watch(card);
        grid->addCell(card);
    }
    setContent(area, View::grid);
    m_grid = grid;
}

void ModelsTab::openModel(const ModelRecord& model) {
    if (!m_cookie || m_cookie->isEmpty()) {
        showMessage(this, QStringLiteral("Đăng nhập để tạo video"));
        return;
    }
    auto* dialog = new CreateVideoDialog(model, m_baseUrl, m_cookie, m_timings, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose); // its fields go with it
    connect(
        dialog, &QDialog::finished, this,
        [this](int result) {
            if (result == QDialog::Accepted)
                showMessage(this, QStringLiteral("Đã tạo job — xem ở tab Video của tôi"));
        },
        Qt::SingleShotConnection);
    dialog->open();
}

} // namespace quilvo
