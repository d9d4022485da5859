#pragma once

// Digest algorithms of XML signatures, shared by the signature skeleton and the signer.

#include <cstdint>

enum class TSSLDgst : std::uint8_t {
    dgstSHA1,
    dgstSHA256,
    dgstSHA512,
};
