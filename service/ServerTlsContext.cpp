#include "service/ServerTlsContext.h"

#include "support/Exception.h"
#include "support/Require.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string SslErrorText() {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "connection closed";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

bool SetBuiltInDhGroup(SSL_CTX* context) {
    EVP_PKEY_CTX* generator = EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr);
    EVP_PKEY* parameters = nullptr;
    bool ok = generator && EVP_PKEY_paramgen_init(generator) > 0 &&
              EVP_PKEY_CTX_set_group_name(generator, "ffdhe2048") > 0 &&
              EVP_PKEY_paramgen(generator, &parameters) > 0;
    EVP_PKEY_CTX_free(generator);
    if (ok && SSL_CTX_set0_tmp_dh_pkey(context, parameters) == 1)
        return true;
    EVP_PKEY_free(parameters);
    return false;
}

// The service's historical mode: TLS 1.2, ADH-AES256-SHA, no certificate.
void SetUpAnonymous(SSL_CTX* context) {
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_security_level(context, 0);
    if (SSL_CTX_set_cipher_list(context, "ADH-AES256-SHA:@SECLEVEL=0") != 1)
        throw Exception("The TLS library offers no ADH-AES256-SHA: " + SslErrorText());
    // The built-in 2048-bit group of RFC 7919: no parameter file, and a
    // third of the handshake cost of the 3072-bit group chosen by default.
    if (!SetBuiltInDhGroup(context))
        throw Exception("Cannot set the Diffie-Hellman group: " + SslErrorText());
}

// The library's default protocols, ciphers and security level, none of them
// anonymous, with the given certificate.
void SetUpCertificate(SSL_CTX* context, const std::string& certFile, const std::string& keyFile) {
    Forbid(certFile.empty() || keyFile.empty(), "A certificate needs both its file and its key");
    // Opened here first so that the message can say why in the system's words.
    auto mustRead = [](const char* what, const std::string& file) {
        std::FILE* handle = std::fopen(file.c_str(), "rb");
        if (!handle)
            throw Exception(std::string("Cannot read the ") + what + " " + file + ": " +
                            std::strerror(errno));
        std::fclose(handle);
    };
    mustRead("certificate file", certFile);
    mustRead("key file", keyFile);
    ERR_clear_error();
    if (SSL_CTX_use_certificate_chain_file(context, certFile.c_str()) != 1)
        throw Exception("Cannot use the certificate file " + certFile + ": " + SslErrorText());
    const auto mismatch = [&] {
        return Exception("The key file " + keyFile + " does not belong to the certificate " +
                         certFile + ": " + SslErrorText());
    };
    if (SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        const unsigned long code = ERR_peek_error();
        if (ERR_GET_LIB(code) == ERR_LIB_X509 && ERR_GET_REASON(code) == X509_R_KEY_VALUES_MISMATCH)
            throw mismatch();
        throw Exception("Cannot use the key file " + keyFile + ": " + SslErrorText());
    }
    if (SSL_CTX_check_private_key(context) != 1)
        throw mismatch();
    // A client makes one call per connection and keeps one session per
    // service: a second TLS 1.3 ticket would never be used.
    SSL_CTX_set_num_tickets(context, 1);
}

} // namespace

ssl_ctx_st* NewServerTlsContext(const TServiceOptions& options) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context)
        throw Exception("Cannot create the TLS context: " + SslErrorText());
    try {
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        if (options.CertFile.empty() && options.KeyFile.empty())
            SetUpAnonymous(context);
        else
            SetUpCertificate(context, options.CertFile, options.KeyFile);
        SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
        // Stateless resumption only: tickets sealed with a key of this
        // context, no cache of sessions to grow with the number of clients.
        SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
        SSL_CTX_clear_options(context, SSL_OP_NO_TICKET);
        SSL_CTX_set_timeout(context, static_cast<long>(ServerSessionLifetime.count()));
    } catch (...) {
        SSL_CTX_free(context);
        throw;
    }
    return context;
}
