#include "video_player/gst_first_frame.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <memory>

namespace quilvo {

namespace {

// A picture that has not come after this long is given up; it is looked for this often.
constexpr GstClockTime frameLimit = 10 * GST_SECOND;
constexpr GstClockTime pullStep = 50 * GST_MSECOND;

// One deleter for all the Owned pointers: the overload picks the release call that fits the type.
struct Unref {
    void operator()(GstElement* element) const { gst_object_unref(element); }
    void operator()(GstSample* sample) const { gst_sample_unref(sample); }
    void operator()(GstMessage* message) const { gst_message_unref(message); }
    void operator()(GstBus* bus) const { gst_object_unref(bus); }
};
template <typename T> using Owned = std::unique_ptr<T, Unref>;

// The pipeline's own words for why it stopped, when it said any.
QString busError(GstElement* pipeline) {
    const Owned<GstBus> bus(gst_element_get_bus(pipeline));
    // Does not wait: it takes an error already posted, or returns null.
    const Owned<GstMessage> message(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
    if (!message)
        return QStringLiteral("không có khung hình nào");
    GError* error = nullptr;
    gst_message_parse_error(message.get(), &error, nullptr);
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("không đọc được video");
    g_clear_error(&error);
    return text;
}

// Whether the pipeline has said it failed (the message stays on the bus for busError).
bool hasError(GstBus* bus) {
    while (const Owned<GstMessage> message{gst_bus_peek(bus)}) {
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR)
            return true;
        // Other messages (state changes, stream starts) are of no use here: dropped, so that the
        // next one can be seen.
        gst_message_unref(gst_bus_pop(bus));
    }
    return false;
}

} // namespace

QImage gstFirstFrame(const QByteArray& start, QString* failure) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) {
        *failure = QStringLiteral("không khởi động được GStreamer");
        return {};
    }
    GError* parseError = nullptr;
    const Owned<GstElement> pipeline(
        gst_parse_launch("appsrc name=source ! decodebin ! videoconvert ! video/x-raw,format=RGBA ! "
                         "appsink name=picture max-buffers=1 sync=false",
                         &parseError));
    if (!pipeline || parseError) {
        *failure = parseError ? QString::fromUtf8(parseError->message)
                              : QStringLiteral("không dựng được bộ giải mã");
        g_clear_error(&parseError);
        return {};
    }
    const Owned<GstElement> source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "source"));
    const Owned<GstElement> sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "picture"));
    // The bytes as they are, without a copy: they outlive the pipeline.
    GstBuffer* buffer =
        gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, const_cast<char*>(start.constData()),
                                    gsize(start.size()), 0, gsize(start.size()), nullptr, nullptr);
    gst_app_src_push_buffer(GST_APP_SRC(source.get()), buffer); // takes the buffer
    gst_app_src_end_of_stream(GST_APP_SRC(source.get()));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    // Waited for in short steps, so that bytes the decoder has given up on (an error on the bus, or
    // the end with no picture) end the wait at once instead of at the limit.
    const Owned<GstBus> bus(gst_element_get_bus(pipeline.get()));
    Owned<GstSample> sample;
    for (GstClockTime waited = 0; !sample && waited < frameLimit; waited += pullStep) {
        sample.reset(gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), pullStep));
        if (!sample && (gst_app_sink_is_eos(GST_APP_SINK(sink.get())) || hasError(bus.get())))
            break;
    }
    QImage picture;
    GstVideoInfo info;
    if (sample && gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()))) {
        GstMapInfo map;
        GstBuffer* frame = gst_sample_get_buffer(sample.get());
        if (frame && gst_buffer_map(frame, &map, GST_MAP_READ)) {
            picture = QImage(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                             GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGBA8888)
                          .copy();
            gst_buffer_unmap(frame, &map);
        }
    }
    if (picture.isNull())
        *failure = busError(pipeline.get());
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return picture;
}

} // namespace quilvo
