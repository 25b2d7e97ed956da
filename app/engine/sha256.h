#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace quilvo {

// SHA-256 of a stream of bytes. With OpenSSL's libcrypto (where the build finds it) it uses the
// processor's SHA instructions and keeps pace with a fast line (about 1.5 GB/s here, against
// about 0.2 GB/s for Qt's own implementation, which is the fallback).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(QByteArrayView bytes);
    // The digest of everything added, lower-case hex; the object is done after it.
    QByteArray hex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace quilvo
