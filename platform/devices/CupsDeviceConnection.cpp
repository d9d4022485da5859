/*
 * Sends raw bytes to a CUPS queue as one print job. The constructor connects to the server, checks
 * that the queue exists, creates a job and opens its single raw document. write streams bytes into
 * that open request, and finish closes the document and then the connection. The deadline
 * inherited from DeviceConnection bounds the connect, and the time-out callback stops any HTTP
 * wait once the deadline expires. FDocumentoAberto and FTrabalho tell the destructor whether a job
 * is still pending and must be cancelled.
 */
#include <cups/cups.h>

#include "platform/devices/DeviceConnections.h"
#include "platform/devices/DeviceError.h"

namespace {

QString ultimoErroCups()
{
    // Falls back to a generic text when CUPS reports no message, whether null or empty.
    const char* texto = cupsLastErrorString();
    return texto && *texto ? QString::fromUtf8(texto) : QStringLiteral("erro do servidor de impressão");
}

} // namespace

// The CUPS server and port come from the client settings (CUPS_SERVER, client.conf), as every
// program of the machine finds them.
CupsDeviceConnection::CupsDeviceConnection(DevicePortAddress endereco, const QString& titulo, int ms)
    : DeviceConnection(std::move(endereco), ms)
{
    const char* servidor = cupsServer();
    // The connect time-out is the time left on the deadline, but never less than 1 ms, even when
    // the deadline has already passed.
    FHttp = httpConnect2(servidor, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, std::max(1, restante()), nullptr);
    if (!FHttp)
        falhar(QStringLiteral("conectar"),
               QStringLiteral("servidor de impressão %1 indisponível").arg(QString::fromUtf8(servidor)));
    // Every 0.2 s of waiting, CUPS asks continuar, which aborts the wait once the deadline has
    // passed.
    httpSetTimeout(FHttp, 0.2, &CupsDeviceConnection::continuar, this);

    const QByteArray fila = FEndereco.target.toUtf8();
    cups_dest_t* destino = cupsGetNamedDest(FHttp, fila.constData(), nullptr);
    if (!destino) {
        if (esgotado())
            falharTempo(QStringLiteral("conectar"));
        throw DeviceError(QStringLiteral("Fila de impressão não encontrada: %1").arg(FEndereco.target));
    }
    // The destination is looked up only to tell a missing queue apart from other failures, and it
    // is freed at once.
    cupsFreeDests(1, destino);

    const QByteArray nome = titulo.toUtf8();
    FTrabalho = cupsCreateJob(FHttp, fila.constData(), nome.constData(), 0, nullptr);
    if (FTrabalho == 0)
        falhar(QStringLiteral("criar o trabalho de impressão"), ultimoErroCups());
    if (cupsStartDocument(FHttp, fila.constData(), FTrabalho, nome.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        const QString motivo = ultimoErroCups();
        // The reason is read before cancelar because the cancel request would replace CUPS's last
        // error.
        cancelar();
        falhar(QStringLiteral("iniciar o trabalho de impressão"), motivo);
    }
    FDocumentoAberto = true;
}

CupsDeviceConnection::~CupsDeviceConnection()
{
    // A job that was created but never finished is cancelled, so the queue does not keep a partial
    // document.
    if (FDocumentoAberto)
        cancelar();
    if (FHttp)
        httpClose(FHttp);
}

int CupsDeviceConnection::continuar(http_t*, void* dados)
{
    // Returning 0 tells CUPS to stop waiting, and 1 tells it to keep waiting.
    return static_cast<CupsDeviceConnection*>(dados)->esgotado() ? 0 : 1;
}

void CupsDeviceConnection::cancelar()
{
    FDocumentoAberto = false;
    if (FTrabalho > 0)
        cupsCancelJob2(FHttp, FEndereco.target.toUtf8().constData(), FTrabalho, 0);
    FTrabalho = 0;
}

void CupsDeviceConnection::write(const QByteArray& dados)
{
    if (cupsWriteRequestData(FHttp, dados.constData(), static_cast<size_t>(dados.size())) != HTTP_STATUS_CONTINUE) {
        if (esgotado())
            falharTempo(QStringLiteral("enviar dados"));
        falhar(QStringLiteral("enviar dados"), ultimoErroCups());
    }
}

QByteArray CupsDeviceConnection::read(int, int)
{
    // A CUPS queue only takes bytes, so every read fails.
    falhar(QStringLiteral("ler"), QStringLiteral("a porta não recebe respostas"));
}

void CupsDeviceConnection::finish()
{
    // This flag is cleared first, so the destructor does not cancel a job whose finish failed.
    FDocumentoAberto = false;
    const ipp_status_t status = cupsFinishDocument(FHttp, FEndereco.target.toUtf8().constData());
    // Statuses up to IPP_STATUS_OK_EVENTS_COMPLETE are the successful ones, and anything above is
    // an error reported by the server.
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (esgotado())
            falharTempo(QStringLiteral("concluir o trabalho de impressão"));
        falhar(QStringLiteral("concluir o trabalho de impressão"), ultimoErroCups());
    }
    httpClose(FHttp);
    // The handle is nulled so the destructor does not close it a second time.
    FHttp = nullptr;
}
