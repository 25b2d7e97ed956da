/*
 * Loads the service's models and shows them as a grid of cards that lead to the create-video
 * dialog. fetch() waits for the list and hands the base page a function that builds the content
 * through contentFor(), so the widgets are made after the wait. A click goes to openModel(), and
 * an accepted dialog passes its new job to the session's job feed, which follows it from there.
 */
#include "screens/models/models_tab.h"

#include "screens/create_video/create_video_dialog.h"
#include "screens/models/card_grid.h"
#include "screens/models/model_card.h"
#include "service/api_client.h"
#include "service/job_feed.h"
#include "service/session.h"
#include "ui/message_bar.h"
#include "ui/page_parts.h"
#include "ui/pull_to_refresh.h"
#include "ui/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quilvo {

ModelsTab::ModelsTab(Session& session, QWidget* parent)
    : ServiceLoadPage(LoadRules{}, session, parent) {
    // The grid belongs to the shown content, so grid() goes back to null as soon as the page turns
    // to another view.
    connect(this, &ServiceLoadPage::viewChanged, this, [this](LoadView view) {
        if (view != LoadView::shown)
            m_grid = nullptr;
    });
    // Called here and not in the base constructor, where a virtual call would not reach this
    // class's fetch().
    start();
}

QCoro::Task<ServiceLoadPage::Show> ModelsTab::fetch(const ApiClient& client) {
    std::vector<ModelRecord> models = co_await client.fetchModels();
    // The list is moved out when the function runs, so one function builds the content once.
    co_return [this, models = std::move(models)]() mutable { return contentFor(std::move(models)); };
}

QWidget* ModelsTab::contentFor(std::vector<ModelRecord> models) {
    // An empty answer returns before a new grid exists, so the old pointer is dropped first.
    m_grid = nullptr;
    if (models.empty()) {
        answerIsEmpty();
        auto* empty = new QLabel(QStringLiteral("Chưa có mô hình nào."));
        empty->setObjectName(QStringLiteral("modelsEmpty"));
        setTextColor(empty, colors::secondaryText);
        return centredIn(empty, this);
    }
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("modelsScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus); // the grid is the stop
    auto* page = new QWidget;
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
    connect(pull, &PullToRefresh::pulled, this, &ModelsTab::reload);
    // Cards are made as they come near the screen (the grid keeps only those).
    grid->setItems(std::move(models), [this, pull](const ModelRecord& model) {
        auto* card = new ModelCard(model);
        connect(card, &QAbstractButton::clicked, this, [this, card] { openModel(card->model()); });
        // Cards are made later than the pull, so each is handed to it as it is made.
        pull->watch(card);
        return card;
    });
    m_grid = grid;
    return area;
}

void ModelsTab::openModel(const ModelRecord& model) {
    if (!session().signedIn()) {
        showMessage(this, QStringLiteral("Đăng nhập để tạo video"));
        return;
    }
    auto* dialog = new CreateVideoDialog(model, session(), m_frames, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose); // its fields go with it
    // The signal comes before the deferred deletion, so the handler can still read the dialog.
    connect(
        dialog, &QDialog::finished, this,
        [this, dialog](int result) {
            if (result != QDialog::Accepted)
                return;
            showMessage(this, QStringLiteral("Đã tạo job — xem ở tab Video của tôi"));
            // Without an id there is nothing to watch, and the message stands alone.
            if (!dialog->createdJobId().isEmpty()) {
                JobRecord job;
                job.id = dialog->createdJobId();
                job.status = QStringLiteral("pending");
                if (!dialog->model().title.isEmpty())
                    job.modelTitle = dialog->model().title;
                // Watched until it ends, wherever the user is by then.
                session().jobs().watchCreated(job);
            }
        },
        Qt::SingleShotConnection);
    dialog->open();
}

} // namespace quilvo
