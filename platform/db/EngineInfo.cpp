/*
 * Reads the engine's version and word size over an open connection in two steps. First a query
 * reads the ENGINE_VERSION context variable from RDB$DATABASE and trims it. Then the attachment is
 * asked directly for isc_info_implementation, and the first platform code in the reply is mapped
 * to 64, 32 or 0 bits. The query is closed before the info call, and bits stays 0 unless the reply
 * passes the checks below.
 */
#include "platform/db/EngineInfo.h"

#include <array>

#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/db/Query.h"

namespace {

// The engine's platform code (isc_info_implementation) -> word size.
int BitsDaImplementacao(int codigo)
{
    // Only the codes listed give 64. A code of 0 means the engine named no platform, so the size
    // is left unknown. Any other code counts as 32.
    switch (codigo) {
    case isc_info_db_impl_linux_amd64:
    case isc_info_db_impl_freebsd_amd64:
    case isc_info_db_impl_winnt_amd64:
    case isc_info_db_impl_darwin_x64:
    case isc_info_db_impl_sun_amd64:
    case isc_info_db_impl_linux_ia64:
    case isc_info_db_impl_darwin_ppc64:
    case isc_info_db_impl_linux_s390x:
    case isc_info_db_impl_linux_arm64:
    case isc_info_db_impl_linux_ppc64el:
    case isc_info_db_impl_linux_ppc64:
    case isc_info_db_impl_linux_riscv64:
        return 64;
    case 0:
        return 0;
    default:
        return 32;
    }
}

} // namespace

EngineInfo engineInfo(Connection& conexao)
{
    EngineInfo info;
    Query versao(conexao, QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') AS VERSAO FROM RDB$DATABASE"));
    versao.open();
    info.version = versao.field(QStringLiteral("VERSAO")).asString().trimmed();
    versao.close();

    // Reply: item, 2-byte length, count, then (implementation, class) pairs; the first counts.
    const unsigned char pedido[] = {isc_info_implementation, isc_info_end};
    std::array<unsigned char, 64> resposta{};
    Firebird::IAttachment* anexo = conexao.attachment();
    FbClient::call([&](Firebird::ThrowStatusWrapper* s) {
        anexo->getInfo(s, sizeof(pedido), pedido, static_cast<unsigned>(resposta.size()), resposta.data());
    });
    // A reply that does not start with the requested item leaves bits at 0. The length is
    // little-endian over bytes 1 and 2: bytes 4 and 0 give 4. At least two bytes and a count of
    // one are needed before byte 4, the first implementation code, is trusted.
    if (resposta[0] == isc_info_implementation) {
        const int tamanho = resposta[1] | (resposta[2] << 8);
        if (tamanho >= 2 && resposta[3] >= 1)
            info.bits = BitsDaImplementacao(resposta[4]);
    }
    return info;
}
