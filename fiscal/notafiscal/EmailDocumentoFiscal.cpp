/*
 * Mails a sale's fiscal document to its customer. A document that is not cancelled goes the
 * ordinary way (TUtilitarios::EnviarEmailNF). A cancelled one is mailed as its cancelled-layout
 * PDF with the cancellation event file attached. The event comes from the sale row; when the row
 * holds none, it comes from a situation query at the authority, which records it on the sale
 * before it is used. The given report serves as the engine's DANFE for the whole call, and the
 * previous one is put back on every exit.
 */
#include "fiscal/notafiscal/EmailDocumentoFiscal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/EmailDocumentoVenda.h"
#include "core/TDocumentoFiscal.h"
#include "core/TSistemaMensagens.h"
#include "core/TTransicaoVenda.h"
#include "core/TUtilitarios.h"
#include "core/TVezVenda.h"
#include "core/TClassificacaoErro.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "platform/paths/DataRoot.h"

namespace EmailDocumentoFiscal {

namespace {

// Keeps only the digits, so a key stored with separators still counts as its 44 digits.
QString Digitos(const QString& texto)
{
    QString d;
    for (const QChar c : texto)
        if (c.isDigit())
            d += c;
    return d;
}

// The cancellation's processed event the authority returns to a situation query of AChave,
// recorded on the sale (alone, under its row's lock, only while the sale holds none and reads
// cancelled after its authorisation): the event the sale holds then, or empty with why not in
// AFalha.
QString eventoConsultadoNaSefaz(Connection& AConexao, int AVenda, TFisNFe& AFisNFe, const QString& AChave,
                                QString& AFalha)
{
    try {
        TVezVenda vez(AConexao, AVenda, TVezVenda::TerminalAtual(), TVezVenda::TAcao::Consulta);
        // The collection is emptied before the query; Enviar loads the document again from its
        // file afterwards.
        AFisNFe.NotasFiscais().Clear();
        const TConversaSefaz::TCancelamento c = TConversaSefaz::CancelamentoConsultado(AFisNFe, AChave);
        // A registered answer without XML and an unregistered answer are told apart: the first
        // gets its own message, the second passes on the conversation's failure.
        if (!c.Registrado || c.Xml.trimmed().isEmpty()) {
            AFalha = c.Registrado ? QStringLiteral("a resposta da SEFAZ não trouxe o evento") : c.Falha;
            return {};
        }
        using S = TSituacaoVenda::TSituacao;
        TTransicaoVenda::TEscrita escrita;
        escrita.Colunas = {{QStringLiteral("CANCELAMENTO_XML"), c.Xml, {}}};
        // The write happens only while the row holds no event. Ajustar drops every column unless
        // the sale reads cancelled after authorisation (with or without a refund waiting), so any
        // other situation leaves the row untouched.
        escrita.Condicao = QStringLiteral("COALESCE(CANCELAMENTO_XML, '') = ''");
        escrita.Ajustar = [](const TSituacaoVenda::TLeitura& ALeitura, QList<TTransicaoVenda::TColuna>& AColunas) {
            const S s = TSituacaoVenda::Classificar(ALeitura);
            if (s != S::CanceladaAutorizada && s != S::CanceladaAutorizadaEstornoAguardando)
                AColunas.clear();
        };
        (void)TTransicaoVenda::Escrever(AConexao, AVenda, escrita);
    } catch (const std::exception& e) {
        AFalha = TClassificacaoErro::Mensagem(e);
        return {};
    }
    // The row is read back whether or not this call wrote it. An empty read with no failure
    // recorded means Ajustar dropped the write.
    Query q(AConexao, QStringLiteral("SELECT CANCELAMENTO_XML FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.open();
    const QString evento = q.eof() ? QString() : q.field(0).asString().trimmed();
    if (evento.isEmpty() && AFalha.isEmpty())
        AFalha = QStringLiteral("a venda não está mais cancelada depois de autorizada");
    return evento;
}

} // namespace

void Enviar(Connection& AConexao, int AVenda, TFisNFe& AFisNFe, TFisNFeDANFeRelatorio& ADANFE, const QString& ATecla)
{
    // The destructor restores the previous DANFE, including when an exception leaves Enviar.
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
    // Every state except Cancelado takes the ordinary mail path and skips everything below.
    if (TDocumentoFiscal::Estado(documento) != TDocumentoFiscal::TEstado::Cancelado) {
        TUtilitarios::EnviarEmailNF(AVenda, AFisNFe, true);
        return;
    }
    // Model 65 is named NFC-e and any other model NF-e; the name also picks the events folder.
    const QString nome = documento.MODELO.trimmed() == u"65" ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
    Query q(AConexao, QStringLiteral("SELECT NFE_ARQUIVO, CANCELAMENTO_XML FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.open();
    const QString arquivo = q.field(0).asString().trimmed();
    QString evento = q.field(1).asString().trimmed();
    q.close();
    const QString chave = Digitos(documento.NFE_CHAVEACESSO);
    // A cancellation recorded before the sale kept its event, or after an answer that carried
    // none: the authority's situation query returns it, and it is recorded before it is mailed.
    QString falha;
    // The authority is asked only when the row has no event and the key has exactly 44 digits.
    if (evento.isEmpty() && chave.size() == 44)
        evento = eventoConsultadoNaSefaz(AConexao, AVenda, AFisNFe, chave, falha);
    // For a short key the message names the missing key, because falha stays empty when the query
    // was skipped.
    if (evento.isEmpty() || chave.size() != 44) {
        TSistemaMensagens::Avisar(
            QStringLiteral("A %1 %2 está cancelada, mas esta venda não guarda o evento de cancelamento autorizado "
                           "pela SEFAZ, e a consulta da situação da nota não o trouxe (%3): sem ele o e-mail não diz "
                           "que a nota foi cancelada, e nada foi enviado.\r\nPressione \"%4\" de novo quando a SEFAZ "
                           "responder: a situação da nota é consultada, o evento de cancelamento é gravado na venda e "
                           "o e-mail é enviado com ele.")
                .arg(nome)
                .arg(documento.NUMERO_NOTAFISCAL)
                .arg(chave.size() != 44 ? QStringLiteral("a venda não guarda a chave de acesso") : falha, ATecla),
            QStringLiteral("E-Mail"));
        return;
    }
    // The event beside the other events, named by its key.
    const QString pasta = DataRoot::path(nome == u"NFC-e" ? QStringLiteral("NFCe/Eventos") : QStringLiteral("NFE/Eventos"));
    QDir().mkpath(pasta);
    // For example, the file is <44 digits>-cancelamento-procEventoNFe.xml. Truncate lets a second
    // press overwrite it.
    const QString arquivoEvento = pasta + QStringLiteral("/") + chave + QStringLiteral("-cancelamento-procEventoNFe.xml");
    QFile f(arquivoEvento);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(evento.toUtf8()) < 0)
        throw PlatformError(QStringLiteral("Não foi possível gravar o evento de cancelamento em ") + arquivoEvento);
    f.close();
    // The cancelled layout, as F7 prints it.
    AFisNFe.NotasFiscais().Clear();
    // A missing file, a failed load or an empty collection all raise the same not-found error.
    if (!QFileInfo(arquivo).isFile() || !AFisNFe.NotasFiscais().LoadFromFile(arquivo)
        || AFisNFe.NotasFiscais().Count() == 0)
        throw PlatformError(QStringLiteral("Arquivo XML não foi encontrado: ") + arquivo);
    // A document saved without its protocol takes the one recorded on the sale, so the cancelled
    // layout shows it.
    if (AFisNFe.NotasFiscais().Items(0).NFe().procNFe.nProt.isEmpty())
        AFisNFe.NotasFiscais().Items(0).NFe().procNFe.nProt = documento.NFE_PROTOCOLOUSO.trimmed();
    ADANFE.ImprimirDANFECanceladoPDF(&AFisNFe.NotasFiscais().Items(0).NFe());
    EmailDocumentoVenda::EnviarAoCliente(AVenda, AFisNFe, {ADANFE.ArquivoPDF(), arquivoEvento}, false);
}

} // namespace EmailDocumentoFiscal
