/*
 * Shows a small preview of whatever an address field points at. setAddress() wipes the earlier
 * result and starts the pause timer; when that fires, load() shows the box with its spinner,
 * awaits loadPreview() and passes the outcome to show(). m_fetch ties these together: it exists
 * while a fetch runs, and destroying it both ends that fetch and tells the suspended load() that
 * its answer is no longer wanted.
 */
#include "screens/create_video/address_preview.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "service/outside_fetch.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace quilvo {

namespace {

// A round play mark in the middle of a video's poster.
QPixmap withPlayMark(const QImage& poster) {
    QPixmap pixmap = QPixmap::fromImage(poster);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Sized by the shorter side so the mark fits any shape. A 160 by 90 poster gives a radius of
    // 18 around (80, 45), and a triangle from x 73.7 to 89.9 and y 36 to 54.
    const qreal radius = std::min(pixmap.width(), pixmap.height()) * 0.2;
    const QPointF centre(pixmap.width() / 2.0, pixmap.height() / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawEllipse(centre, radius, radius);
    QPainterPath triangle;
    triangle.moveTo(centre + QPointF(-radius * 0.35, -radius * 0.5));
    triangle.lineTo(centre + QPointF(radius * 0.55, 0));
    triangle.lineTo(centre + QPointF(-radius * 0.35, radius * 0.5));
    triangle.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(triangle);
    return pixmap;
}

} // namespace

AddressPreview::AddressPreview(PreviewKind kind, Timings timings, VideoFrames* frames, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_timings(timings)
    , m_frames(frames) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_picture = new QLabel(this);
    m_picture->setObjectName(kind == PreviewKind::picture ? QStringLiteral("photoPreview")
                                                          : QStringLiteral("videoPreview"));
    m_picture->setAccessibleName(kind == PreviewKind::picture ? QStringLiteral("Ảnh xem trước")
                                                              : QStringLiteral("Khung hình đầu của video"));
    m_picture->setFixedSize(pictureBox());
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(colors::hoverGrey.name()));
    // The spinner lies on top of the picture label and is in no layout, so it is centred by hand;
    // this relies on the box having a fixed size.
    m_spinner = new Spinner(22, 2, colors::accent, m_picture);
    m_spinner->move((pictureBox().width() - m_spinner->width()) / 2,
                    (pictureBox().height() - m_spinner->height()) / 2);
    m_spinner->hide();
    row->addWidget(m_picture, 0, Qt::AlignLeft | Qt::AlignTop);
    m_line = new QLabel(this);
    m_line->setObjectName(kind == PreviewKind::picture ? QStringLiteral("photoPreviewLine")
                                                       : QStringLiteral("videoPreviewLine"));
    // The line can carry failure text from the fetch, which must not be read as markup.
    m_line->setTextFormat(Qt::PlainText);
    m_line->setWordWrap(true);
    m_line->setFont(themeFont(12));
    setTextColor(m_line, colors::secondaryText);
    m_line->hide();
    row->addWidget(m_line, 1, Qt::AlignVCenter);
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(m_timings.previewPause);
    // The address is read when the timer fires, not when it was started, so the fetch is for the
    // latest text.
    connect(m_pause, &QTimer::timeout, this, [this] { runDetached(load(m_address), lcScreens()); });
    hide();
}

AddressPreview::~AddressPreview() = default;

void AddressPreview::setAddress(const QString& text) {
    // Stopping and restarting the timer on every change means a burst of typing leads to one
    // fetch, after the last change.
    m_pause->stop();
    m_fetch.reset(); // what runs for an earlier text ends here
    m_address = text.trimmed();
    m_picture->clear();
    m_picture->hide();
    m_line->clear();
    m_line->hide();
    m_spinner->hide();
    m_loading = false;
    // Hides the whole widget, so an empty or half-typed address takes no room in the dialog. The
    // timer is already stopped, so nothing is fetched later.
    if (!isFetchableAddress(m_address)) {
        hide();
        return;
    }
    m_pause->start();
}

bool AddressPreview::hasPicture() const {
    // isVisibleTo() asks whether the label itself is shown within this widget, so the answer does
    // not depend on the dialog being on screen.
    return m_picture->isVisibleTo(this) && !m_picture->pixmap().isNull();
}

QString AddressPreview::line() const {
    // The loading notice uses the same label, so it is left out here: callers get only the text of
    // a finished preview.
    return m_line->isVisibleTo(this) && !m_loading ? m_line->text() : QString();
}

// The address is taken by value: the coroutine needs its own copy to compare with m_address, which
// may change during the await.
QCoro::Task<> AddressPreview::load(QString address) {
    // Assigning a new object destroys any earlier one, so at most one fetch at a time has a live
    // token.
    m_fetch = std::make_unique<QObject>();
    // The box the answer will fill, turning while it comes (a slow site takes up to its limit).
    m_loading = true;
    m_picture->clear();
    m_picture->show();
    m_spinner->show();
    m_line->setText(m_kind == PreviewKind::picture ? QStringLiteral("Đang tải ảnh xem trước…")
                                                   : QStringLiteral("Đang tải khung hình xem trước…"));
    m_line->show();
    // Qualified because the private show(const PreviewOutcome&) hides QWidget's own show().
    QWidget::show();
    QPointer<QObject> fetch = m_fetch.get();
    // Checked first after the await, since m_address can be read only while the widget exists. The
    // `fetch` pointer also catches a text that was changed and then changed back: the address
    // matches again, but the token is gone.
    QPointer<AddressPreview> self = this;
    const PreviewOutcome outcome =
        co_await loadPreview(m_kind, address, pictureBox(), m_timings.previewLimit, m_frames, fetch);
    // The text changed or the dialog went while this ran: nothing of it is shown.
    if (!self || !fetch || address != m_address)
        co_return;
    m_fetch.reset();
    show(outcome);
}

void AddressPreview::show(const PreviewOutcome& outcome) {
    m_loading = false;
    m_spinner->hide();
    // The box stays where it was while loading, empty when there is no picture: nothing moves.
    if (!outcome.picture.isNull()) {
        const QPixmap pixmap = m_kind == PreviewKind::video ? withPlayMark(outcome.picture)
                                                            : QPixmap::fromImage(outcome.picture);
        m_picture->setPixmap(pixmap);
    }
    m_line->setText(outcome.line);
    m_line->setVisible(!outcome.line.isEmpty());
    // With neither a picture nor a line, the whole widget goes away instead of leaving an empty
    // box.
    setVisible(!outcome.picture.isNull() || !outcome.line.isEmpty());
}

} // namespace quilvo
