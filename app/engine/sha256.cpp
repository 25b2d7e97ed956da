#include "engine/sha256.h"

#include <QtGlobal>

#if QUILVO_HAVE_OPENSSL
#include <openssl/evp.h>
#elif defined(Q_OS_WIN)
// Only the hashing API, and no min/max macros over the standard library's.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <QCryptographicHash>
#endif

namespace quilvo {

#if QUILVO_HAVE_OPENSSL

struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Members initialise in declaration order, so `context` has to stay above `ok`, which uses it.
    bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256()
    : m_state(std::make_unique<State>()) {}

void Sha256::add(QByteArrayView bytes) {
    // After a failure `ok` stays false and later bytes are skipped, since a digest with a hole in
    // it would be wrong.
    if (m_state->ok && !bytes.isEmpty())
        m_state->ok = EVP_DigestUpdate(m_state->context, bytes.data(), size_t(bytes.size())) == 1;
}

QByteArray Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_state->ok || EVP_DigestFinal_ex(m_state->context, digest, &length) != 1)
        return {}; // no digest is never mistaken for a match
    // The context is finalised now; clearing `ok` makes a later add do nothing and a second hex
    // return empty.
    m_state->ok = false;
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

#elif defined(Q_OS_WIN)

// Windows' own implementation (CNG), which uses the processor's SHA instructions where it has them.
struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Both handles must be declared before `ok`, which fills them; if opening the provider fails,
    // && skips creating the hash.
    bool ok = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
              BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    // The hash goes before the provider it was created from, and either handle may still be null
    // after a failed setup.
    ~State() {
        if (hash)
            BCryptDestroyHash(hash);
        if (algorithm)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

Sha256::Sha256()
    : m_state(std::make_unique<State>()) {}

void Sha256::add(QByteArrayView bytes) {
    // BCryptHashData takes at most 4 GiB at once.
    while (m_state->ok && !bytes.isEmpty()) {
        // Steps of 1 GiB fit ULONG: 2.5 GiB goes in as 1, 1 and 0.5.
        const auto step = qMin<qsizetype>(bytes.size(), qsizetype(1) << 30);
        m_state->ok = BCRYPT_SUCCESS(BCryptHashData(
            m_state->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), ULONG(step), 0));
        bytes = bytes.sliced(step);
    }
}

QByteArray Sha256::hex() {
    unsigned char digest[32];
    if (!m_state->ok || !BCRYPT_SUCCESS(BCryptFinishHash(m_state->hash, digest, sizeof digest, 0)))
        return {}; // no digest is never mistaken for a match
    m_state->ok = false;
    return QByteArray(reinterpret_cast<const char*>(digest), int(sizeof digest)).toHex();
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

// There is no `ok` flag here, and Qt's result() can be read again, so a second call repeats the
// digest.
QByteArray Sha256::hex() {
    return m_state->hash.result().toHex();
}

#endif

// Defined here because unique_ptr needs the complete State to delete it.
Sha256::~Sha256() = default;

} // namespace quilvo
