// The fiscal-document helpers of TUtilitarios: the engine component's SSL libraries and TLS
// type, batch numbers, the last NSU of the distribution service, an invoice's instalments, and
// the e-mail of an issued invoice to the customer and to the accountant.

#include "core/TUtilitarios.h"

#include <functional>

#include <QFileInfo>
#include <QScopeGuard>

#include "core/EmailDocumentoVenda.h"
#include "core/TDocumentoFiscal.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "core/TUtilitariosInterno.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/net/TFisMail.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"

// Finds the row whose name equals the trimmed, upper-cased setting and applies all four of its
// libraries to the engine's general configuration together. " openssl" matches OPENSSL, and an
// empty or blank setting matches the last row (WinCrypt). Any other text raises
// InvalidArgumentError, quoting the setting as given.
void TUtilitarios::SetCertificadoDigital(TFisNFe& aFisNFe, const QString& aTipoSSL)
{
    struct Conjunto
    {
        const char* nome;
        TSSLLib lib;
        TSSLCryptLib cripto;
        TSSLHttpLib http;
        TSSLXmlSignLib assinatura;
    };
    // Every set runs on OpenSSL, libcurl and xmlsec here; the names keep what the settings store.
    static const Conjunto conjuntos[] = {
        {"OPENSSL", TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
        {"CAPICOM", TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet,
         TSSLXmlSignLib::xsMsXmlCapicom},
        {"WINCRYPT", TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp,
         TSSLXmlSignLib::xsLibXml2},
        {"", TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
    };
    const QString nome = aTipoSSL.trimmed().toUpper();
    for (const Conjunto& c : conjuntos) {
        if (nome == QLatin1String(c.nome)) {
            TGeralConf& geral = aFisNFe.Configuracoes().Geral();
            geral.setSSLLib(c.lib);
            geral.setSSLCryptLib(c.cripto);
            geral.setSSLHttpLib(c.http);
            geral.setSSLXmlSignLib(c.assinatura);
            return;
        }
    }
    throw InvalidArgumentError(QStringLiteral("Tipo de SSL não reconhecido: %1").arg(aTipoSSL));
}

// No trimming or case folding happens here, so "lt_tlsv1_2" or " LT_TLSV1_2" falls to LT_all.
void TUtilitarios::SetCertificadoSeguranca(TFisNFe& aFisNFe, const QString& aTipoSSL)
{
    // Only this exact spelling asks for TLS 1.2 alone; anything else is "1.2 or later".
    aFisNFe.SSL().setSSLType(aTipoSSL == u"LT_TLSV1_2" ? TSSLType::LT_TLSv1_2 : TSSLType::LT_all);
}

// The batch is only the formatted clock, so two calls whose times format alike return the same
// value; nothing records the numbers already issued.
QString TUtilitarios::GerarLoteNFe()
{
    return FormatDateTime(u"yyyymmddhhnnss", Clock::now());
}

// The ten digits pass 2147483647 once the leading two exceed 21 (e.g. 22xxxxxxxx), hence qint64. A
// text that does not convert gives 1.
qint64 TUtilitarios::GetLoteInteger()
{
    bool ok = false;
    const qint64 lote = FormatDateTime(u"yymmddhhnn", Clock::now()).toLongLong(&ok);
    return ok ? lote : 1;
}

// Writes `ultNSU` into the active company's CONFIG_EMPRESAS row, then reloads the session so its
// cached settings carry the new value. Any failure, including no active company, is logged under
// GetNumeroultNSU and swallowed.
void TUtilitarios::GetNumeroultNSU(const QString& ultNSU)
{
    protegido(QStringLiteral("GetNumeroultNSU"), 0, [&] {
        const int empresa = empresaAtiva().EMPRESA;
        auto q = novaConsulta(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = :NFE_ULTNSU\n"
                                             "WHERE EMPRESA = :EMPRESA"));
        q->param(QStringLiteral("NFE_ULTNSU")).setString(ultNSU);
        q->param(QStringLiteral("EMPRESA")).setInteger(empresa);
        q->execute();
        // The session reads the new value; the terminal this computer works as stays current.
        const QString terminal = SessaoEmpresa->TerminalSelecionado() ? SessaoEmpresa->TerminalAtual().NOME : QString();
        SessaoEmpresa->LimparSessao();
        SessaoEmpresa->DefinirEmpresaAtiva(empresa);
        if (!terminal.isEmpty())
            SessaoEmpresa->DefinirTerminalAtivo(terminal);
        return 0;
    });
}

// Loads the sale's instalments into the caller's query, ordered by emission, then due date, then
// document. Unlike the swallowing look-ups, a failure is logged and raised again through
// lancamento.
void TUtilitarios::GetFaturaNFe(Query& aQuery, int aIDEmpresa, int aIDVenda)
{
    lancamento(QStringLiteral("GetFaturaNFe"), [&] {
        aQuery.setSql(QStringLiteral(" SELECT * FROM VIEW_FATURAS             \n"
                                     " WHERE                                  \n"
                                     " EMPRESA=:EMPRESA                       \n"
                                     " AND ID_VENDA=:IDVENDA                   \n"
                                     " ORDER BY DATA_EMISSAO, VENCIMENTO, DOCUMENTO   "));
        aQuery.param(QStringLiteral("EMPRESA")).setInteger(aIDEmpresa);
        aQuery.param(QStringLiteral("IDVENDA")).setInteger(aIDVenda);
        aQuery.open();
    });
}

namespace {

// Who an invoice's e-mail goes to and how, for the customer's and the accountant's copies.
struct DestinoEmail
{
    QString semEndereco;  // message when there is no address
    QString tituloEspera; // the wait box's title
    // This field has no default, so every brace list that builds a DestinoEmail must supply it.
    // Its fields are filled by position, in declaration order.
    bool comPdf;
    // The customer's copy goes only for a fiscal document (TDocumentoFiscal): a denied or
    // rejected one is refused with the reason (told when sent by hand), never mailed as valid.
    bool soDocumento = false;
    // Only decides whether a refusal from the document check is shown; the missing-address message
    // is shown either way.
    bool manual = false;
    // Passed unchanged to EnviarEmail as its attachment list.
    QStringList anexos{};
};

// Checks run in order: a mail component with a host, the fiscal document (customer copy only), an
// address, then the XML file. Each failing step returns before anything is sent; the empty-address
// and missing-file steps tell the user regardless of `manual`.
void enviarEmailDaVenda(int aVenda, TFisNFe& FisNFe1, const std::function<QString(const Query&)>& endereco,
                        const DestinoEmail& destino)
{
    TFisMail* mail = FisNFe1.MAIL();
    // With no mail server configured, returns silently, even for a manual send.
    if (mail == nullptr || mail->Host().trimmed().isEmpty())
        return;
    if (destino.soDocumento) {
        const QString motivo = TDocumentoFiscal::MotivoSemDocumento(TDocumentoFiscal::Ler(ConexaoDoPrograma(), aVenda));
        if (!motivo.isEmpty()) {
            if (destino.manual)
                TSistemaMensagens::Avisar(motivo, QStringLiteral("E-Mail"));
            return;
        }
    }
    auto venda = novaConsulta(QStringLiteral("SELECT * FROM VENDAS\nWHERE\nCODIGO=:CODIGO"));
    venda->param(QStringLiteral("CODIGO")).setInteger(aVenda);
    venda->open();
    // `endereco` receives the open VENDAS row, so the customer's copy can follow ID_CLIENTE while
    // the accountant's copy ignores it.
    const QString para = endereco(*venda).trimmed();
    if (para.isEmpty()) {
        TSistemaMensagens::Informar(destino.semEndereco, QStringLiteral("E-Mail"));
        return;
    }
    const QString numero =
        TUtilitarios::ZeroEsquerda(venda->field(QStringLiteral("NUMERO_NOTAFISCAL")).asString().trimmed(), 6);
    const QString assunto = QStringLiteral("Nota Fiscal Nº: ") + numero + QStringLiteral(" de ")
        + empresaAtiva().NOME_FANTASIA;
    const QString corpo = QStringLiteral("Segue em anexo o arquivo XML referente à Nota Fiscal de Número ") + numero;
    const QString arquivo = venda->field(QStringLiteral("NFE_ARQUIVO")).asString().trimmed();
    // NFE_ARQUIVO must name an existing regular file; a directory or a stale path stops the send
    // with a message.
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) {
        TSistemaMensagens::Informar(QStringLiteral("Arquivo XML não foi gerado para enviar por e-mail."));
        return;
    }
    // Cleared first so that Items(0) below is this sale's note and not one left over from an
    // earlier load.
    FisNFe1.NotasFiscais().Clear();
    // A file that loads but yields no note raises, instead of sending mail without a note.
    if (!FisNFe1.NotasFiscais().LoadFromFile(arquivo) || FisNFe1.NotasFiscais().Count() == 0)
        throw PlatformError(QStringLiteral("O arquivo XML da nota não contém uma NF-e: ") + arquivo);
    TSistemaMensagens::MsgEsperar(destino.tituloEspera,
                                  QStringLiteral("Aguarde.... enviando XML da NF: \"%1\" para o email: \"%2\"")
                                      .arg(numero, para),
                                  true);
    // The guard closes the wait box even when EnviarEmail raises.
    const auto fechar = qScopeGuard([&] { TSistemaMensagens::MsgEsperar(destino.tituloEspera, QString(), false); });
    // The DANFE's PDF, when a printer is linked, stays on disk.
    FisNFe1.NotasFiscais().Items(0).EnviarEmail(para, assunto, {corpo}, destino.comPdf, {}, destino.anexos, {}, true,
                                                {});
}

} // namespace

// EMAIL_NFE_ENVIA "NAO" blocks only the automatic send; a manual send goes regardless. This path
// always includes the PDF and no extra attachments.
void TUtilitarios::EnviarEmailNF(int aVenda, TFisNFe& FisNFe1, bool aManual)
{
    const TDadosEmpresa& empresa = empresaAtiva();
    if (empresa.EMAIL_NFE_ENVIA == u"NAO" && !aManual)
        return;
    EmailDocumentoVenda::EnviarAoCliente(aVenda, FisNFe1, {}, true, aManual);
}

// The customer's copy sets soDocumento, so a sale without a valid fiscal document is refused
// before the address is looked up.
void EmailDocumentoVenda::EnviarAoCliente(int aVenda, TFisNFe& FisNFe1, const QStringList& aAnexos, bool aComPdf,
                                          bool aManual)
{
    enviarEmailDaVenda(
        aVenda, FisNFe1,
        [](const Query& venda) {
            // The address is the email field of the sale's ID_CLIENTE, read through
            // GetClienteCampo.
            return TUtilitarios::GetClienteCampo(venda.field(QStringLiteral("ID_CLIENTE")).asInteger(),
                                                 QStringLiteral("email"));
        },
        {QStringLiteral("Cliente não tem email cadastrado. \r\n\r\nNão foi possivel enviar XML da Nota Fiscal por email."),
         QStringLiteral("Enviando Nota Fiscal por email"), aComPdf, true, aManual, aAnexos});
}

// Sends only when EMAIL_ENVIA_XML is exactly "SIM". aManual is ignored, and the DestinoEmail keeps
// manual false, no PDF and no document check.
void TUtilitarios::EnviarEmailNFContador(int aVenda, TFisNFe& FisNFe1, bool /*aManual*/)
{
    const TDadosEmpresa& empresa = empresaAtiva();
    if (empresa.EMAIL_ENVIA_XML != u"SIM")
        return;
    // Copied so the lambda hands back the same configured address for every sale.
    const QString contador = empresa.EMAIL_ENVIA_XML_EMAIL;
    enviarEmailDaVenda(
        aVenda, FisNFe1, [&](const Query&) { return contador; },
        {QStringLiteral("Email não cadastrado nas configurações. \r\n\r\nNão foi possivel enviar XML da Nota Fiscal por "
                        "email."),
         QStringLiteral("Enviando Nota Fiscal para contabilidade por email"), false});
}
