#pragma once

#include "core/timings.h"
#include "screens/create_video/address_preview_loader.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <memory>

class QLabel;
class QTimer;

namespace quilvo {

class VideoFrames;

// Under an address field: what the address points at, small (a picture, or a video's first frame
// with a play mark), or a short grey line saying why there is none. Fetched once typing has paused;
// a fetch still running when the text changes, or the dialog closes, is dropped. From the fetch's
// start the picture's box holds its place with a turning mark, so the dialog does not move when
// the answer comes.
class AddressPreview : public QWidget {
    Q_OBJECT
public:
    AddressPreview(PreviewKind kind, Timings timings, VideoFrames* frames, QWidget* parent = nullptr);
    ~AddressPreview() override;

    // The field's text as it is now.
    void setAddress(const QString& text);

    bool hasPicture() const;
    QString line() const;
    bool loading() const { return m_loading; }
    static QSize pictureBox() { return {160, 96}; }

private:
    QCoro::Task<> load(QString address);
    void show(const PreviewOutcome& outcome);

    PreviewKind m_kind;
    Timings m_timings;
    VideoFrames* m_frames;
    QString m_address;
    QTimer* m_pause = nullptr;
    std::unique_ptr<QObject> m_fetch; // the running fetch ends when this goes
    QLabel* m_picture = nullptr;
    QLabel* m_line = nullptr;
    QWidget* m_spinner = nullptr;
    bool m_loading = false;
};

} // namespace quilvo
