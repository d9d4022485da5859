/*
 * Builds service parameter blocks for backup, restore and validation, attaches to the service
 * manager through iniciar(), then polls it with query() until its output ends. executar() passes
 * on report lines, while backupToLocalFile() and restoreFromLocalFile() carry the backup bytes
 * themselves through the service's stdout and stdin items. Each polling loop reads the answer as a
 * run of tagged items and stops at isc_info_end or at the buffer's end. usarServico() wraps every
 * run, so a service is detached after success and released on failure.
 */
#include "platform/db/Services.h"

#include <algorithm>
#include <vector>

#include <QFile>
#include <QSaveFile>

#include "platform/db/FbClient.h"

namespace {

// The service API answers at most 64 KiB - 1 per query; less keeps the buffers small.
constexpr unsigned TamanhoResposta = 32000;

// The QByteArray constructor copies the builder's bytes, so the returned block outlives the Xpb
// that built it.
QByteArray blocoInicio(FbClient::Xpb& spb)
{
    return QByteArray(reinterpret_cast<const char*>(spb.buffer()), static_cast<qsizetype>(spb.length()));
}

// Little-endian length as the answers carry it: the bytes 0x10 0x02 give 0x0210 = 528.
unsigned inteiro16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

// p[3] is cast to unsigned before the shift, so a top byte of 0x80 or more is not shifted as a
// signed int.
unsigned inteiro32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
}

void consultar(Firebird::IService* servico, const QByteArray& envio, const unsigned char* itens, unsigned nItens,
               std::vector<unsigned char>& resposta)
{
    // Prefilling with isc_info_end makes every parsing loop stop at the first unused byte when the
    // answer is shorter than the buffer.
    std::fill(resposta.begin(), resposta.end(), static_cast<unsigned char>(isc_info_end));
    // envio is empty except when restore sends file data; the items say what the answer should
    // report.
    FbClient::call([&](auto* s) {
        servico->query(s, static_cast<unsigned>(envio.size()), reinterpret_cast<const unsigned char*>(envio.constData()),
                       nItens, itens, static_cast<unsigned>(resposta.size()), resposta.data());
    });
}

// Detaches on success; releases the service whatever happens.
template <class F>
void usarServico(Firebird::IService* servico, F&& trabalho)
{
    try {
        trabalho();
        // detach runs only after the work succeeded; if detach itself throws, the catch releases
        // the service too.
        FbClient::call([&](auto* s) { servico->detach(s); });
    } catch (...) {
        servico->release();
        throw;
    }
}

} // namespace

Services::Services(ConnectionParams params) : FParams(std::move(params))
{
}

QByteArray Services::pedidoBackup(const QString& arquivo, const BackupOptions& opcoes, bool verboso) const
{
    // Each true option adds its bit to the single isc_spb_options integer; with no option set, 0
    // is sent.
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
    // verboso is true only when the caller passed a line callback, so the verbose report is asked
    // for only when something reads it.
    if (verboso)
        spb.tag(isc_spb_verbose);
    return blocoInicio(spb);
}

QByteArray Services::pedidoRestore(const QString& arquivo, RestoreMode modo, bool verboso) const
{
    FbClient::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_restore);
    spb.text(isc_spb_bkp_file, arquivo);
    spb.text(isc_spb_dbname, FParams.database);
    // The mode picks between the replace and create flags; no other restore option is sent.
    spb.integer(isc_spb_options, modo == RestoreMode::Replace ? isc_spb_res_replace : isc_spb_res_create);
    if (verboso)
        spb.tag(isc_spb_verbose);
    return blocoInicio(spb);
}

void Services::backup(const QString& arquivo, const BackupOptions& opcoes, const Verbose& linhas) const
{
    // static_cast<bool> tests whether the std::function holds a callback.
    executar(pedidoBackup(arquivo, opcoes, static_cast<bool>(linhas)), linhas);
}

void Services::restore(const QString& arquivo, RestoreMode modo, const Verbose& linhas) const
{
    executar(pedidoRestore(arquivo, modo, static_cast<bool>(linhas)), linhas);
}

void Services::validate(const Verbose& linhas) const
{
    FbClient::Xpb spb(Firebird::IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_validate);
    spb.text(isc_spb_dbname, FParams.database);
    // Validation sends only the action and the database; executar() hands each report line to
    // linhas.
    executar(blocoInicio(spb), linhas);
}

void Services::backupToLocalFile(const QString& arquivoLocal, const BackupOptions& opcoes) const
{
    // QSaveFile writes to a temporary file that replaces arquivoLocal only on commit(); leaving
    // without commit discards it, so a failed backup keeps an existing file as it was.
    QSaveFile arquivo(arquivoLocal);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(arquivoLocal, arquivo.errorString()));
    // The name "stdout" makes the service send the backup as its output instead of writing a
    // server file; verbose stays off so no report lines mix into the data.
    Firebird::IService* servico = iniciar(pedidoBackup(QStringLiteral("stdout"), opcoes, false));
    usarServico(servico, [&] {
        // The backup arrives as the service's output until its end; a failure of the backup
        // comes back as the error of a query.
        const unsigned char itens[] = {isc_info_svc_to_eof};
        std::vector<unsigned char> resposta(TamanhoResposta);
        // Polls again only while a query brought data or signalled more to come; an answer with
        // neither ends the backup.
        for (bool continua = true; continua;) {
            consultar(servico, {}, itens, sizeof itens, resposta);
            continua = false;
            const unsigned char* p = resposta.data();
            const unsigned char* limite = p + resposta.size();
            while (p < limite && *p != isc_info_end) {
                const unsigned char item = *p++;
                // Each to_eof item is its tag, a 2-byte length, then that many bytes: the length
                // bytes 0x00 0x04 give 1024 bytes of backup.
                if (item == isc_info_svc_to_eof && p + 2 <= limite) {
                    const unsigned tamanho = inteiro16(p);
                    p += 2;
                    // A length running past the buffer cannot be parsed, and writing it would
                    // corrupt the file.
                    if (p + tamanho > limite)
                        throw DbError(QStringLiteral("Resposta inválida do serviço de backup."));
                    // An empty block writes nothing and does not by itself keep the loop going.
                    if (tamanho > 0) {
                        if (arquivo.write(reinterpret_cast<const char*>(p), tamanho) != tamanho)
                            throw DbError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                              .arg(arquivoLocal, arquivo.errorString()));
                        continua = true;
                    }
                    p += tamanho;
                } else if (item == isc_info_truncated || item == isc_info_data_not_ready) {
                    continua = true;
                } else {
                    throw DbError(QStringLiteral("Resposta inválida do serviço de backup."));
                }
            }
        }
    });
    // Only here does the finished backup replace or create arquivoLocal.
    if (!arquivo.commit())
        throw DbError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivoLocal, arquivo.errorString()));
}

void Services::restoreFromLocalFile(const QString& arquivoLocal, RestoreMode modo, const Verbose& linhas) const
{
    QFile arquivo(arquivoLocal);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivoLocal, arquivo.errorString()));
    // "stdin" makes the service read the backup from this client; verbose is on whether or not
    // linhas is set.
    Firebird::IService* servico = iniciar(pedidoRestore(QStringLiteral("stdin"), modo, true));
    usarServico(servico, [&] {
        // The service asks for its input (isc_info_svc_stdin: how many bytes at most) and gets
        // it in the next query's send block; an empty block is the end of the file. Its report
        // lines come in the same answers.
        const unsigned char itens[] = {isc_info_svc_stdin, isc_info_svc_line};
        std::vector<unsigned char> resposta(TamanhoResposta);
        // How many bytes the service last asked for; 0 means the next query sends no data.
        unsigned pedido = 0;
        for (bool continua = true; continua;) {
            QByteArray envio;
            if (pedido > 0) {
                // Sends at most what was asked and at most TamanhoResposta - 4 bytes, leaving room
                // for the tag, the 2-byte length and the end marker. A request of 1,000,000 gives
                // 31996 bytes, and 1 + 2 + 31996 + 1 = 32000.
                const QByteArray dados = arquivo.read(std::min<qint64>(pedido, TamanhoResposta - 4));
                if (arquivo.error() != QFileDevice::NoError)
                    throw DbError(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                      .arg(arquivoLocal, arquivo.errorString()));
                // Layout: tag, length low byte, length high byte, the data, end. For 300 bytes the
                // length bytes are 0x2C 0x01.
                envio.append(static_cast<char>(isc_info_svc_line));
                envio.append(static_cast<char>(dados.size() & 0xFF));
                envio.append(static_cast<char>((dados.size() >> 8) & 0xFF));
                envio.append(dados);
                envio.append(static_cast<char>(isc_info_end));
            }
            consultar(servico, envio, itens, sizeof itens, resposta);
            continua = false;
            // Reset so that an answer without a new stdin request sends nothing with the next
            // query.
            pedido = 0;
            const unsigned char* p = resposta.data();
            const unsigned char* limite = p + resposta.size();
            while (p < limite && *p != isc_info_end) {
                const unsigned char item = *p++;
                // A request of 0 asks for no more input; the loop then goes on only while lines or
                // wait markers come.
                if (item == isc_info_svc_stdin && p + 4 <= limite) {
                    pedido = inteiro32(p);
                    p += 4;
                    if (pedido > 0)
                        continua = true;
                } else if (item == isc_info_svc_line && p + 2 <= limite) {
                    const unsigned tamanho = inteiro16(p);
                    p += 2;
                    if (p + tamanho > limite)
                        throw DbError(QStringLiteral("Resposta inválida do serviço de restore."));
                    // Report lines keep the loop going even with no input requested, so the rest
                    // of the report is still read.
                    if (tamanho > 0) {
                        continua = true;
                        if (linhas)
                            linhas(QString::fromUtf8(reinterpret_cast<const char*>(p), tamanho));
                    }
                    p += tamanho;
                } else if (item == isc_info_truncated || item == isc_info_data_not_ready) {
                    continua = true;
                } else {
                    throw DbError(QStringLiteral("Resposta inválida do serviço de restore."));
                }
            }
        }
    });
}

Firebird::IService* Services::iniciar(const QByteArray& pedido) const
{
    FbClient::Xpb spa(Firebird::IXpbBuilder::SPB_ATTACH);
    // An empty user falls back to SYSDBA; an embedded attach sends no password, and the Providers
    // setting picks the embedded engine or the remote client.
    spa.text(isc_spb_user_name, FParams.user.isEmpty() ? QStringLiteral("SYSDBA") : FParams.user);
    if (!FParams.isEmbedded())
        spa.text(isc_spb_password, FParams.password);
    spa.text(isc_spb_config, FParams.isEmbedded() ? QStringLiteral("Providers=Engine12") : QStringLiteral("Providers=Remote"));

    const QByteArray endereco = FParams.serviceManager().toUtf8();
    Firebird::IProvider* provedor = FbClient::master()->getDispatcher();
    Firebird::IService* servico = nullptr;
    try {
        const FbClient::KeepProgramSignals sinais;
        servico = FbClient::call(
            [&](auto* s) { return provedor->attachServiceManager(s, endereco.constData(), spa.length(), spa.buffer()); });
    } catch (...) {
        // The dispatcher is needed only for the attach, so it is released on both the failing and
        // the succeeding path.
        provedor->release();
        throw;
    }
    provedor->release();
    try {
        FbClient::call([&](auto* s) {
            servico->start(s, static_cast<unsigned>(pedido.size()), reinterpret_cast<const unsigned char*>(pedido.constData()));
        });
    } catch (...) {
        // The attached service is released before rethrowing because no caller receives it.
        servico->release();
        throw;
    }
    return servico;
}

void Services::executar(const QByteArray& pedido, const Verbose& linhas) const
{
    Firebird::IService* servico = iniciar(pedido);
    usarServico(servico, [&] {
        // Reads the service's output line by line until it ends; a failure of the backup or
        // restore comes back as the error of this query.
        const unsigned char itens[] = {isc_info_svc_line};
        std::vector<unsigned char> resposta(TamanhoResposta);
        // Stops on a zero-length line or on any item it does not expect.
        for (bool fim = false; !fim;) {
            consultar(servico, {}, itens, sizeof itens, resposta);
            const unsigned char* p = resposta.data();
            const unsigned char* limite = p + resposta.size();
            while (p < limite && *p != isc_info_end) {
                const unsigned char item = *p++;
                if (item == isc_info_svc_line && p + 2 <= limite) {
                    const unsigned tamanho = inteiro16(p);
                    p += 2;
                    if (tamanho == 0) {
                        fim = true;
                    } else if (p + tamanho <= limite) {
                        if (linhas)
                            linhas(QString::fromUtf8(reinterpret_cast<const char*>(p), tamanho));
                    }
                    p += tamanho;
                } else if (item == isc_info_truncated || item == isc_info_data_not_ready) {
                    // Goes on to the next item; if none follows, the outer loop polls again.
                    continue;
                } else {
                    // Any other tag ends the reading; the work then returns and the service is
                    // detached.
                    fim = true;
                    break;
                }
            }
        }
    });
}
