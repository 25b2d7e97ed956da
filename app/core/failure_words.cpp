#include "core/failure_words.h"

#include "core/logging.h"

#include <cerrno>
#include <string>
#include <utility>

namespace quilvo {

namespace {

// Error numbers whose cause a user can act on, in the words a user reads.
const std::pair<int, const char*> fileCauses[] = {
    {ENOSPC, "ổ đĩa đã đầy"},
#ifdef EDQUOT
    {EDQUOT, "đã hết dung lượng được phép dùng trên ổ đĩa"},
#endif
    {EFBIG, "tệp lớn hơn mức ổ đĩa cho phép"},
    {EACCES, "không có quyền truy cập"},
    {EPERM, "không có quyền truy cập"},
    {EROFS, "ổ đĩa chỉ cho phép đọc"},
    {ENOENT, "không tìm thấy tệp hoặc thư mục"},
    {EIO, "lỗi đọc ghi của ổ đĩa"},
    {ENAMETOOLONG, "đường dẫn quá dài"},
    {EISDIR, "đường dẫn là một thư mục"},
    {ENOTDIR, "một phần của đường dẫn không phải thư mục"},
    {EMFILE, "đang mở quá nhiều tệp cùng lúc"},
    {ENFILE, "đang mở quá nhiều tệp cùng lúc"},
    {EBUSY, "tệp đang được chương trình khác dùng"},
#ifdef ETXTBSY
    {ETXTBSY, "tệp đang được chương trình khác dùng"},
#endif
    {EXDEV, "không chuyển được tệp sang ổ đĩa khác"},
};

const char* const otherFileFailure = "lỗi của hệ thống tệp";

// The C library's words for an error number, unless they are the words it has for numbers it
// does not know ("Unknown error" on Windows, for several numbers that it defines): such words
// name no cause.
QString causeText(int number) {
    static const std::string unknown = std::generic_category().message(-1);
    const std::string text = std::generic_category().message(number);
    if (text == unknown || text.rfind("Unknown error", 0) == 0)
        return {};
    return QString::fromStdString(text);
}

QString fileWordsFor(int number) {
    for (const auto& [known, words] : fileCauses)
        if (known == number)
            return QString::fromUtf8(words);
    return QString::fromUtf8(otherFileFailure);
}

} // namespace

QString fileFailureWords(const QString& systemText, int errorNumber) {
    const QString said = systemText.trimmed();
    qCInfo(lcCore) << "file failure:" << said << errorNumber;
    // On Linux Qt gives the C library's words for the error number: find the number they stand
    // for. (On Windows Qt gives the system's own words, in the system's language, which match
    // none: the number decides there.)
    if (!said.isEmpty())
        for (const auto& [number, words] : fileCauses)
            if (causeText(number).compare(said, Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(words);
    return errorNumber != 0 ? fileWordsFor(errorNumber) : QString::fromUtf8(otherFileFailure);
}

QString fileFailureWords(const std::error_code& error) {
    qCInfo(lcCore) << "file failure:" << QString::fromStdString(error.message());
    const std::error_condition condition = error.default_error_condition();
    if (condition.category() == std::generic_category())
        return fileWordsFor(condition.value());
    return QString::fromUtf8(otherFileFailure);
}

QString networkFailureWords(QNetworkReply::NetworkError error, const QString& qtText) {
    qCInfo(lcCore) << "network failure:" << error << qtText;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("máy chủ từ chối kết nối");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("máy chủ đóng kết nối giữa chừng");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("không tìm thấy máy chủ");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("máy chủ không trả lời kịp");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("kết nối đã bị huỷ");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("không lập được kết nối an toàn (TLS)");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("mạng tạm thời gián đoạn");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("chuyển hướng quá nhiều lần");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("chuyển hướng tới địa chỉ không an toàn");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("lỗi máy chủ proxy");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("máy chủ trả lời sai giao thức");
    default:
        return QStringLiteral("lỗi mạng");
    }
}

QString processFailureWords(QProcess::ProcessError error, const QString& qtText) {
    qCInfo(lcCore) << "process failure:" << error << qtText;
    switch (error) {
    case QProcess::FailedToStart:
        return QStringLiteral("không tìm thấy chương trình hoặc không có quyền chạy nó");
    case QProcess::Crashed:
        return QStringLiteral("chương trình dừng đột ngột");
    case QProcess::Timedout:
        return QStringLiteral("chương trình không trả lời kịp");
    default:
        return QStringLiteral("lỗi khi chạy chương trình");
    }
}

} // namespace quilvo
