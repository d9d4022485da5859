#include "platform/db/Services.h"

#include <vector>

#include "platform/db/FbClient.h"

namespace {

QByteArray blocoInicio(FbClient::Xpb& spb)
{
    return QByteArray(reinterpret_cast<const char*>(spb.buffer()), static_cast<qsizetype>(spb.length()));
}

} // namespace

Services::Services(ConnectionParams params) : FParams(std::move(params))
{
}

void Services::backup(const QString& arquivo, const BackupOptions& opcoes, const Verbose& linhas) const
{
    int flags = 0;
    if (opcoes.convert)
        flags |= isc_spb_bkp_convert;
    if (opcoes.noGarbageCollection)
        flags |= isc_spb_bkp_no_garbage_collect;
    if (opcoes.metadataOnly)
        flags |= isc_spb_bkp_metadata_only;
    if (opcoes.ignoreLimbo)
        flags |= isc_spb_bkp_ignore_limbo;
    if (opcoes.ignoreChecksums)
        flags |= isc_spb_bkp_ignore_checksums;

    FbClient::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_backup);
    spb.text(isc_spb_dbname, FParams.database);
    spb.text(isc_spb_bkp_file, arquivo);
    spb.integer(isc_spb_options, flags);
    if (linhas)
        spb.tag(isc_spb_verbose);
    executar(blocoInicio(spb), linhas);
}

void Services::restore(const QString& arquivo, RestoreMode modo, const Verbose& linhas) const
{
    FbClient::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_restore);
    spb.text(isc_spb_bkp_file, arquivo);
    spb.text(isc_spb_dbname, FParams.database);
    spb.integer(isc_spb_options, modo == RestoreMode::Replace ? isc_spb_res_replace : isc_spb_res_create);
    if (linhas)
        spb.tag(isc_spb_verbose);
    executar(blocoInicio(spb), linhas);
}

void Services::executar(const QByteArray& pedido, const Verbose& linhas) const
{
    FbClient::Xpb spa(Firebird::IXpbBuilder::SPB_ATTACH);
    spa.text(isc_spb_user_name, FParams.user.isEmpty() ? QStringLiteral("SYSDBA") : FParams.user);
    if (!FParams.isEmbedded())
        spa.text(isc_spb_password, FParams.password);
    spa.text(isc_spb_config, FParams.isEmbedded() ? QStringLiteral("Providers=Engine12") : QStringLiteral("Providers=Remote"));

    const QByteArray endereco = FParams.serviceManager().toUtf8();
    Firebird::IProvider* provedor = FbClient::master()->getDispatcher();
    Firebird::IService* servico = nullptr;
    try {
        servico = FbClient::call(
            [&](auto* s) { return provedor->attachServiceManager(s, endereco.constData(), spa.length(), spa.buffer()); });
    } catch (...) {
        provedor->release();
        throw;
    }
    provedor->release();

    try {
        FbClient::call([&](auto* s) {
            servico->start(s, static_cast<unsigned>(pedido.size()), reinterpret_cast<const unsigned char*>(pedido.constData()));
        });
        // Reads the service's output line by line until it ends; a failure of the backup or
        // restore comes back as the error of this query.
        const unsigned char itens[] = {isc_info_svc_line};
        std::vector<unsigned char> resposta(32000);  // the service API takes at most 64 KiB - 1
        for (bool fim = false; !fim;) {
            FbClient::call([&](auto* s) {
                servico->query(s, 0, nullptr, sizeof itens, itens, static_cast<unsigned>(resposta.size()), resposta.data());
            });
            const unsigned char* p = resposta.data();
            const unsigned char* limite = p + resposta.size();
            while (p < limite && *p != isc_info_end) {
                const unsigned char item = *p++;
                if (item == isc_info_svc_line && p + 2 <= limite) {
                    const unsigned tamanho = p[0] | (p[1] << 8);
                    p += 2;
                    if (tamanho == 0) {
                        fim = true;
                    } else if (p + tamanho <= limite) {
                        if (linhas)
                            linhas(QString::fromUtf8(reinterpret_cast<const char*>(p), tamanho));
                    }
                    p += tamanho;
                } else if (item == isc_info_truncated || item == isc_info_data_not_ready) {
                    continue;
                } else {
                    fim = true;
                    break;
                }
            }
        }
        FbClient::call([&](auto* s) { servico->detach(s); });
    } catch (...) {
        servico->release();
        throw;
    }
}
