#include "fiscal/notafiscal/EmailDocumentoFiscal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/EmailDocumentoVenda.h"
#include "core/TDocumentoFiscal.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "platform/paths/DataRoot.h"

namespace EmailDocumentoFiscal {

namespace {

QString Digitos(const QString& texto)
{
    QString d;
    for (const QChar c : texto)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

void Enviar(Connection& AConexao, int AVenda, TFisNFe& AFisNFe, TFisNFeDANFeRelatorio& ADANFE)
{
    struct TDevolver
    {
        TFisNFe& n;
        TFisDFeDANFeReport* anterior;
        ~TDevolver() { n.setDANFE(anterior); }
    } devolver{AFisNFe, AFisNFe.DANFE()};
    AFisNFe.setDANFE(&ADANFE);
    // The PDF beside the other printouts, not in the working folder.
    if (ADANFE.PathPDF().trimmed().isEmpty())
        ADANFE.setPathPDF(DataRoot::path(QStringLiteral("NFE/PDF")));
    const TDocumentoFiscal::TLeitura documento = TDocumentoFiscal::Ler(AConexao, AVenda);
    if (TDocumentoFiscal::Estado(documento) != TDocumentoFiscal::TEstado::Cancelado) {
        TUtilitarios::EnviarEmailNF(AVenda, AFisNFe, true);
        return;
    }
    const QString nome = documento.MODELO.trimmed() == u"65" ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
    Query q(AConexao, QStringLiteral("SELECT NFE_ARQUIVO, CANCELAMENTO_XML FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.open();
    const QString arquivo = q.field(0).asString().trimmed();
    const QString evento = q.field(1).asString().trimmed();
    q.close();
    const QString chave = Digitos(documento.NFE_CHAVEACESSO);
    if (evento.isEmpty() || chave.size() != 44) {
        TSistemaMensagens::Avisar(
            QStringLiteral("A %1 %2 está cancelada, mas esta venda não guarda o evento de cancelamento autorizado "
                           "pela SEFAZ: sem ele o e-mail não diz que a nota foi cancelada, e nada foi enviado.\r\n"
                           "Consulte a situação da nota na lista para registrar o cancelamento.")
                .arg(nome)
                .arg(documento.NUMERO_NOTAFISCAL),
            QStringLiteral("E-Mail"));
        return;
    }
    // The event beside the other events, named by its key.
    const QString pasta = DataRoot::path(nome == u"NFC-e" ? QStringLiteral("NFCe/Eventos") : QStringLiteral("NFE/Eventos"));
    QDir().mkpath(pasta);
    const QString arquivoEvento = pasta + QStringLiteral("/") + chave + QStringLiteral("-cancelamento-procEventoNFe.xml");
    QFile f(arquivoEvento);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(evento.toUtf8()) < 0)
        throw PlatformError(QStringLiteral("Não foi possível gravar o evento de cancelamento em ") + arquivoEvento);
    f.close();
    // The cancelled layout, as F7 prints it.
    AFisNFe.NotasFiscais().Clear();
    if (!QFileInfo(arquivo).isFile() || !AFisNFe.NotasFiscais().LoadFromFile(arquivo)
        || AFisNFe.NotasFiscais().Count() == 0)
        throw PlatformError(QStringLiteral("Arquivo XML não foi encontrado: ") + arquivo);
    if (AFisNFe.NotasFiscais().Items(0).NFe().procNFe.nProt.isEmpty())
        AFisNFe.NotasFiscais().Items(0).NFe().procNFe.nProt = documento.NFE_PROTOCOLOUSO.trimmed();
    ADANFE.ImprimirDANFECanceladoPDF(&AFisNFe.NotasFiscais().Items(0).NFe());
    EmailDocumentoVenda::EnviarAoCliente(AVenda, AFisNFe, {ADANFE.ArquivoPDF(), arquivoEvento}, false);
}

} // namespace EmailDocumentoFiscal
