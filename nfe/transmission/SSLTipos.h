#pragma once

// Settings of the signing and HTTPS object. The library choices keep the values and order the
// INI file stores as ordinals; here every choice runs on OpenSSL, libcurl and xmlsec.

#include <cstdint>

enum class TSSLLib : std::uint8_t {
    libNone, libOpenSSL, libCapicom, libCapicomDelphiSoap, libWinCrypt, libCustom,
};

enum class TSSLCryptLib : std::uint8_t { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };

enum class TSSLHttpLib : std::uint8_t { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };

enum class TSSLXmlSignLib : std::uint8_t { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };

// TLS protocol. LT_TLSv1_2 means exactly 1.2 and LT_TLSv1_3 exactly 1.3; every other value
// means 1.2 or later (nothing older is ever negotiated).
enum class TSSLType : std::uint8_t {
    LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2,
};

// Where the certificate lives: a file (A1) or a device (A3, not supported here).
enum class TSSLTipoCertificado : std::uint8_t { tpcDesconhecido, tpcA1, tpcA3 };

// Text form of CalcularHash.
enum class TSSLHashFormato : std::uint8_t { hfHexa, hfBase64 };
