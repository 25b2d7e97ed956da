#include "engine/sha256.h"

#if QUILVO_HAVE_OPENSSL
#include <openssl/evp.h>
#else
#include <QCryptographicHash>
#endif

namespace quilvo {

#if QUILVO_HAVE_OPENSSL

struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256()
    : m_state(std::make_unique<State>()) {}

void Sha256::add(QByteArrayView bytes) {
    if (m_state->ok && !bytes.isEmpty())
        m_state->ok = EVP_DigestUpdate(m_state->context, bytes.data(), size_t(bytes.size())) == 1;
}

QByteArray Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_state->ok || EVP_DigestFinal_ex(m_state->context, digest, &length) != 1)
        return {}; // no digest is never mistaken for a match
    m_state->ok = false;
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

#else

struct Sha256::State {
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

Sha256::Sha256()
    : m_state(std::make_unique<State>()) {}

void Sha256::add(QByteArrayView bytes) {
    m_state->hash.addData(bytes);
}

QByteArray Sha256::hex() {
    return m_state->hash.result().toHex();
}

#endif

Sha256::~Sha256() = default;

} // namespace quilvo
