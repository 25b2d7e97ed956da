/*
 * Builds a modal dialog with two address fields and their previews, two choice boxes and an action
 * row, and turns the entries into one createJob call. A click goes through onSubmit(), which
 * ignores it while a job is being created, to the submit() coroutine: validate, go busy, call the
 * service, then accept() or show the failure through setError(). The dialog can be closed or
 * destroyed while the call runs, so submit() checks for that before it touches members again.
 */
#include "screens/create_video/create_video_dialog.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "core/user_facing_error.h"
#include "screens/create_video/address_preview.h"
#include "screens/create_video/create_video_form.h"
#include "service/api_client.h"
#include "service/session.h"
#include "ui/alert_label.h"
#include "ui/busy_button.h"
#include "ui/exact_text.h"
#include "ui/spoken_choice.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quilvo {

namespace {

// A field under its label, as one column.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new QLabel(label, box);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(themeFont(13, QFont::Medium));
    caption->setBuddy(field);
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

// Each item carries its choice's value as item data, which durationValue() and qualityValue() read
// back for the request; the label is only what the user sees. `current` is an index into
// `choices`, not a value.
template <size_t N>
QComboBox* choiceField(const std::array<Choice, N>& choices, int current, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (const Choice& choice : choices)
        combo->addItem(choice.label, choice.value);
    combo->setCurrentIndex(current);
    speakChoice(combo);
    return combo;
}

} // namespace

// The session is kept by reference and used again at each submit, so it must outlive the dialog.
CreateVideoDialog::CreateVideoDialog(ModelRecord model, Session& session, VideoFrames* frames,
                                     QWidget* parent)
    : QDialog(parent)
    , m_model(std::move(model))
    , m_session(session) {
    setObjectName(QStringLiteral("createVideoDialog"));
    // Taken from m_model, because the parameter `model` has been moved from by now.
    const QString title = QStringLiteral("Tạo: ") + m_model.title;
    setWindowTitle(title);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    // The model's title is part of this text; plain format keeps markup characters in it from
    // being read as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(themeFont(16, QFont::Bold));
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* content = new QWidget(this);
    // The fixed width makes a long error wrap instead of widening the dialog: 440 plus the two
    // side margins of 24 gives 488.
    content->setFixedWidth(440);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    addAddressFields(column, content, frames);
    column->addLayout(choiceRow(content));
    m_error = new AlertLabel(content);
    m_error->setObjectName(QStringLiteral("createError"));
    m_error->setWordWrap(true);
    m_error->setFont(themeFont(12.5));
    setTextColor(m_error, colors::error);
    // Hidden until the first failure; error() takes a hidden label to mean that there is no error.
    m_error->hide();
    column->addWidget(m_error);
    layout->addWidget(content);
    layout->addLayout(actionRow());
}

void CreateVideoDialog::addAddressFields(QVBoxLayout* column, QWidget* content, VideoFrames* frames) {
    m_photo = new QLineEdit(content);
    m_photo->setObjectName(QStringLiteral("photoUrl"));
    m_photo->setPlaceholderText(QStringLiteral("https://.../anh.png"));
    m_photo->setAccessibleName(QStringLiteral("URL ảnh nhân vật"));
    column->addWidget(labelled(QStringLiteral("URL ảnh nhân vật"), m_photo, content));
    // What the addresses point at, as the user types; never in the way of "Tạo video" (the service
    // may reach addresses this machine cannot).
    m_photoPreview = new AddressPreview(PreviewKind::picture, m_session.timings(), frames, content);
    connect(m_photo, &QLineEdit::textChanged, m_photoPreview, &AddressPreview::setAddress);
    column->addWidget(m_photoPreview);
    m_video = new QLineEdit(content);
    m_video->setObjectName(QStringLiteral("videoUrl"));
    m_video->setPlaceholderText(QStringLiteral("https://.../mau.mp4"));
    m_video->setAccessibleName(QStringLiteral("URL video tham chiếu (video nhảy mẫu)"));
    column->addWidget(labelled(QStringLiteral("URL video tham chiếu (video nhảy mẫu)"), m_video, content));
    m_videoPreview = new AddressPreview(PreviewKind::video, m_session.timings(), frames, content);
    connect(m_video, &QLineEdit::textChanged, m_videoPreview, &AddressPreview::setAddress);
    column->addWidget(m_videoPreview);
}

// The layout is returned without a parent; the caller's addLayout() takes it over. The widgets in
// it belong to `content` from the start.
QHBoxLayout* CreateVideoDialog::choiceRow(QWidget* content) {
    auto* choices = new QHBoxLayout;
    choices->setSpacing(10);
    m_duration = choiceField(CreateVideoForm::durations(), CreateVideoForm::defaultDuration, content);
    m_duration->setObjectName(QStringLiteral("duration"));
    m_duration->setAccessibleName(QStringLiteral("Thời lượng")); // Windows' screen readers' name for it
    m_quality = choiceField(CreateVideoForm::qualities(), CreateVideoForm::defaultQuality, content);
    m_quality->setObjectName(QStringLiteral("quality"));
    m_quality->setAccessibleName(QStringLiteral("Chất lượng")); // Windows' screen readers' name for it
    // Equal stretch shares the row evenly: with 10 of spacing in a width of 440, each column gets
    // 215 as long as its contents fit.
    choices->addWidget(labelled(QStringLiteral("Thời lượng"), m_duration, content), 1);
    choices->addWidget(labelled(QStringLiteral("Chất lượng"), m_quality, content), 1);
    return choices;
}

QHBoxLayout* CreateVideoDialog::actionRow() {
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Bỏ"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    // Push buttons in a QDialog are auto-default unless told otherwise. Without this, "Bỏ" would
    // become the default button when focused, and Enter would cancel instead of submitting.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    // The spinner in the accent colour: the busy button is disabled, grey.
    m_create = new BusyButton(QStringLiteral("Tạo video"), colors::accent, 16, this);
    m_create->setBusyLook(QString(), QStringLiteral("Đang tạo video…"));
    m_create->setObjectName(QStringLiteral("createButton"));
    m_create->setProperty("primary", true);
    m_create->setDefault(true);
    m_create->setMinimumWidth(120);
    connect(m_create, &QPushButton::clicked, this, &CreateVideoDialog::onSubmit);
    actions->addWidget(m_create);
    return actions;
}

QString CreateVideoDialog::error() const {
    // isHidden() looks at the label's own state; isVisible() would also be false while the dialog
    // itself is not on screen, and a standing error would be lost.
    return m_error->isHidden() ? QString() : m_error->text();
}

QString CreateVideoDialog::durationValue() const {
    return m_duration->currentData().toString();
}

QString CreateVideoDialog::qualityValue() const {
    return m_quality->currentData().toString();
}

void CreateVideoDialog::onSubmit() {
    if (m_busy)
        return;
    // The handler may be called after the dialog is gone, hence the QPointer. It ends the busy
    // state first, since onSubmit() would otherwise ignore further clicks.
    runDetached(submit(), lcScreens(), [self = QPointer<CreateVideoDialog>(this)](const QString& text) {
        if (self) {
            self->setBusy(false);
            self->setError(text);
        }
    });
}

QCoro::Task<> CreateVideoDialog::submit() {
    // Checked before setBusy(true), so an invalid entry returns with the button still ready for
    // another try.
    if (const auto invalid = CreateVideoForm::validate(m_photo->text(), m_video->text())) {
        setError(*invalid);
        co_return;
    }
    setBusy(true);
    // The old error goes; its room stays until the outcome, so nothing moves under the pointer.
    m_error->setMinimumHeight(m_error->isVisible() ? m_error->height() : 0);
    // Emptied but not hidden: a hidden label takes no room in the layout, so the height reserved
    // above would have no effect. Meanwhile error() returns an empty string.
    m_error->setText(QString());
    // The fields stay editable while the job is being created; these copies live in the
    // coroutine's frame, so later typing does not reach the request.
    const QString photo = m_photo->text().trimmed();
    const QString video = m_video->text().trimmed();
    QPointer<CreateVideoDialog> self = this;
    try {
        // Thrown inside the try so that it ends like a service failure, with the busy state
        // cleared and the text shown. Past this check *m_model.id is sure to hold a value.
        if (!m_model.id)
            throw UserFacingError(QStringLiteral("Mô hình này không có mã (id) hợp lệ."));
        const ApiClient client = m_session.client();
        QString jobId = co_await client.createJob(photo, video, *m_model.id, qualityValue(), durationValue());
        // `self` has to be tested first, since isVisible() may not be called on a destroyed
        // dialog.
        if (!self || !isVisible())
            co_return; // closed while the job was being created: nothing more to say
        // Set before accept(), which emits accepted() and finished(): a slot on either can already
        // read createdJobId().
        m_createdJobId = std::move(jobId);
        accept();
    } catch (...) {
        // Worked out before the check on `self`, which is possible because it needs nothing of the
        // dialog; the failure passes through userFacingText() even when no dialog is left to show
        // it.
        const QString text = userFacingText(std::current_exception(), lcScreens());
        if (!self)
            co_return;
        setBusy(false);
        setError(text);
    }
}

// Only the create button changes its look; "Bỏ" is left alone, so the dialog can be closed while a
// job is being created.
void CreateVideoDialog::setBusy(bool busy) {
    m_busy = busy;
    m_create->setBusy(busy);
}

void CreateVideoDialog::setError(const QString& text) {
    // Gives up the height submit() reserved, so the label fits its new text: a one-line error
    // after a three-line one takes one line.
    m_error->setMinimumHeight(0);
    m_error->announce(text); // heard as it appears, since the focus stays where it was
}

} // namespace quilvo
