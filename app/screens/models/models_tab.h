#pragma once

#include "screens/common/service_load_page.h"
#include "service/model_record.h"

#include <vector>

namespace quilvo {

class CardGrid;
class VideoFrames;

// The "Mô hình" tab: the service's generation models as cards in a grid. It loads them when it
// is created, reloads by itself after lost connections and on "Thử lại" or a pull past the top of
// the grid; a card opens the create-video dialog.
class ModelsTab : public ServiceLoadPage {
    Q_OBJECT
public:
    explicit ModelsTab(Session& session, QWidget* parent = nullptr);

    CardGrid* grid() const { return m_grid; }

    // What makes the posters of the create dialog's video addresses; none: a line only.
    void setVideoFrames(VideoFrames* frames) { m_frames = frames; }

    // Opens the create-video dialog for a model, or says that a sign-in is needed.
    void openModel(const ModelRecord& model);

protected:
    QCoro::Task<Show> fetch(const ApiClient& client) override;
    QWidget* contentFor(std::vector<ModelRecord> models);

private:
    CardGrid* m_grid = nullptr;
    VideoFrames* m_frames = nullptr;
};

} // namespace quilvo
