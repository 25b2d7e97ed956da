#pragma once

#include "service/model_record.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quilvo {

class AddressPreview;
class AlertLabel;
class BusyButton;
class Session;
class VideoFrames;

// "Tạo: <model>": the two addresses (each with a preview of what it points at), the duration and
// the quality; "Tạo video" submits a job with
// createJob and closes with Accepted once it is created; "Bỏ" or Escape closes with Rejected at
// any time. Failures stay in the dialog, in red, with everything entered kept.
class CreateVideoDialog : public QDialog {
    Q_OBJECT
public:
    // `frames` makes the video address's poster; without it the address gets a line only.
    CreateVideoDialog(ModelRecord model, Session& session, VideoFrames* frames = nullptr,
                      QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    QString error() const;
    QString durationValue() const;
    QString qualityValue() const;
    // The job the dialog made, once it has closed with Accepted; empty when the service gave no id.
    QString createdJobId() const { return m_createdJobId; }
    const ModelRecord& model() const { return m_model; }

private:
    // The dialog's parts, top to bottom.
    void addAddressFields(QVBoxLayout* column, QWidget* content, VideoFrames* frames);
    QHBoxLayout* choiceRow(QWidget* content);
    QHBoxLayout* actionRow();

    void onSubmit();
    QCoro::Task<> submit();
    void setBusy(bool busy);
    void setError(const QString& text);

    ModelRecord m_model;
    Session& m_session;
    bool m_busy = false;
    QString m_createdJobId;
    QLineEdit* m_photo = nullptr;
    QLineEdit* m_video = nullptr;
    AddressPreview* m_photoPreview = nullptr;
    AddressPreview* m_videoPreview = nullptr;
    QComboBox* m_duration = nullptr;
    QComboBox* m_quality = nullptr;
    AlertLabel* m_error = nullptr;
    BusyButton* m_create = nullptr;
};

} // namespace quilvo
