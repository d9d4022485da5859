/*
 * One item of TNotasFiscais: it owns a TNFe model with a writer and a reader bound to it, and
 * reads the owner's configuration afresh at each step. GerarXML sets the writer's options from the
 * configuration, writes the model and passes the text through setXMLOriginal, which normalises it
 * and fills FXMLAssinado only when the text holds a signature. Assinar builds on GerarXML, signs
 * through the component's SSL and copies the signature back into the model; the schema, signature
 * and rule checks then work on the signed text when there is one, else on XMLOriginal. LerXML
 * resets the model before reading, and file names, printing and e-mail go through
 * CalcularNomeArquivoCompleto and the component's printer and mail links.
 */
#include "nfe/transmission/colecao/NotaFiscal.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include "nfe/model/TNFe.h"
#include "nfe/model/rules/TNFeValidarRegras.h"
#include "nfe/model/util/AssinaturaXml.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/model/xml/TNFeXmlReader.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TRespTecConf.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/TextoXmlUTF8.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"

namespace {

// The text between the first `abre` and the next `fecha`; empty when either is missing.
QString entre(const QString& xml, QStringView abre, QStringView fecha)
{
    const qsizetype inicio = xml.indexOf(abre);
    if (inicio < 0)
        return {};
    // The search for fecha starts after abre, so for abre `Reference URI="` and fecha `"` the text
    // `Reference URI="#x"` gives `#x`, not an empty string.
    const qsizetype fim = xml.indexOf(fecha, inicio + abre.size());
    return fim < 0 ? QString() : xml.mid(inicio + abre.size(), fim - inicio - abre.size());
}

TnfVersaoDF versaoDF(double versao)
{
    // The success flag of DblToVersaoDF is not looked at.
    bool ok = false;
    return DblToVersaoDF(ok, versao);
}

} // namespace

// FNFe is declared before FNFeW and FNFeR, so the model exists when the writer and reader are
// bound to it.
NotaFiscal::NotaFiscal(TNotasFiscais& AOwner)
    : FOwner(AOwner), FNFe(std::make_unique<TNFe>()), FNFeW(std::make_unique<TNFeXmlWriter>(*FNFe)),
      FNFeR(std::make_unique<TNFeXmlReader>(FNFe.get()))
{
    AplicarPadroes();
}

NotaFiscal::~NotaFiscal() = default;

TFisNFe& NotaFiscal::FisNFe() const
{
    return FOwner.FisNFe();
}

int NotaFiscal::Index() const
{
    return FOwner.IndexOf(*this);
}

void NotaFiscal::AplicarPadroes()
{
    AplicarPadroes(*FNFe);
}

// Fixed values (exit document, cash payment, the country fields of issuer and recipient, "SEM
// NUMERO") come first, then the configured ones; tpImp is set only when a printer is linked,
// otherwise the model's value stays.
void NotaFiscal::AplicarPadroes(TNFe& nfe) const
{
    const TConfiguracoesNFe& conf = FOwner.Configuracoes();
    nfe.Ide.tpNF = TTipoNFe::tnSaida;
    nfe.Ide.indPag = TnfIndicadorPagamento::ipVista;
    nfe.Ide.verProc = QStringLiteral("FisNFe");
    nfe.Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    nfe.Emit.EnderEmit.cPais = 1058;
    nfe.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO");
    nfe.Dest.EnderDest.xPais = QStringLiteral("BRASIL");
    nfe.Dest.EnderDest.cPais = 1058;
    nfe.Ide.modelo = conf.Geral().ModeloDFCodigo();
    nfe.infNFe.Versao = VersaoDFToDbl(conf.Geral().VersaoDF());
    nfe.Ide.tpAmb = conf.WebServices().Ambiente();
    nfe.Ide.tpEmis = conf.Geral().FormaEmissao();
    if (const TFisDFeDANFeReport* danfe = FisNFe().DANFE())
        nfe.Ide.tpImp = danfe->TipoDANFE();
}

void NotaFiscal::setXMLOriginal(const QString& AValue)
{
    // With a text that is not signed FXMLAssinado is emptied, so the next read of XMLAssinado
    // signs again.
    FXMLOriginal = NormalizarXmlUTF8(AValue);
    if (XmlEstaAssinado(FXMLOriginal))
        FXMLAssinado = FXMLOriginal;
    else
        FXMLAssinado.clear();
}

const QString& NotaFiscal::XMLAssinado()
{
    // Assinar ends by passing the signed text to setXMLOriginal, which is what fills FXMLAssinado
    // here.
    if (FXMLAssinado.isEmpty())
        Assinar();
    return FXMLAssinado;
}

bool NotaFiscal::Confirmada() const
{
    return TFisNFe::CstatConfirmada(FNFe->procNFe.cStat);
}

bool NotaFiscal::Processada() const
{
    return TFisNFe::CstatProcessado(FNFe->procNFe.cStat);
}

bool NotaFiscal::Cancelada() const
{
    return TFisNFe::CstatCancelada(FNFe->procNFe.cStat);
}

int NotaFiscal::cStat() const
{
    return FNFe->procNFe.cStat;
}

QString NotaFiscal::Msg() const
{
    return FNFe->procNFe.xMotivo;
}

QString NotaFiscal::NumID() const
{
    return DigitosDFe::SomenteDigitos(FNFe->infNFe.ID);
}

QString NotaFiscal::GerarXML()
{
    // The Id before writing: the writer may set a new key, and a NomeArq named after the old key
    // must then follow it.
    const QString idAnterior = FNFe->infNFe.ID;
    const TConfiguracoesNFe& conf = FOwner.Configuracoes();
    TNFeXmlWriterOptions& opcoes = FNFeW->Opcoes();
    opcoes.FormatoAlerta = conf.Geral().FormatoAlerta();
    opcoes.RetirarAcentos = conf.Geral().RetirarAcentos();
    opcoes.RetirarEspacos = conf.Geral().RetirarEspacos();
    opcoes.IdentarXML = conf.Geral().IdentarXML();
    opcoes.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios();
    opcoes.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios();
    opcoes.CamposFatObrigatorios = conf.Geral().CamposFatObrigatorios();
    opcoes.ForcarGerarTagRejeicao938 = conf.Geral().ForcarGerarTagRejeicao938();
    opcoes.ForcarGerarTagRejeicao906 = conf.Geral().ForcarGerarTagRejeicao906();
    opcoes.QuebraLinha = conf.WebServices().QuebradeLinha();
    // Installed before GerarXml so the date-time fields are written in the configured zone.
    InstalarTimeZoneConf(conf.WebServices().TimeZoneConf());
    FNFeW->IdCSRT = conf.RespTec().IdCSRT();
    FNFeW->CSRT = conf.RespTec().CSRT();

    FNFeW->GerarXml();
    setXMLOriginal(FNFeW->Document().XmlTexto());

    // Example: NomeArq "/dados/ANTIGA-nfe.xml" with a new key becomes "/dados/" + the new NumID +
    // "-nfe.xml", since the folder up to the last slash is passed as PathArquivo with an empty
    // name.
    if (!FNomeArq.isEmpty() && FNFe->infNFe.ID != idAnterior)
        FNomeArq = CalcularNomeArquivoCompleto({}, FNomeArq.left(FNomeArq.lastIndexOf(u'/') + 1));
    FAlertas = FNFeW->ListaDeAlertas.join(QStringLiteral("\r\n"));
    return FXMLOriginal;
}

void NotaFiscal::Assinar()
{
    TFisNFe& fisNFe = FisNFe();
    // The check that the certificate belongs to the issuer runs only when OnAntesDeAssinar returns
    // false.
    if (!fisNFe.OnAntesDeAssinar())
        fisNFe.SSL().ValidarCNPJCertificado(FNFe->Emit.CNPJCPF);

    // Signed from the writer's tree: the text the text signer makes of XMLOriginal, without
    // parsing it again (the UTF-8 declaration goes back in front with setXMLOriginal).
    GerarXML();
    // AssinarDocumento works on the writer's tree and returns bytes, read back as UTF-8; the
    // element signed is infNFe inside the NFe root.
    const QString assinado = QString::fromUtf8(
        fisNFe.SSL().AssinarDocumento(FNFeW->Document(), QStringLiteral("NFe"), QStringLiteral("infNFe")));
    setXMLOriginal(assinado);

    // Each value is the first occurrence of its tag in the signed text.
    TSignature& assinatura = FNFe->signature;
    assinatura.URI = entre(assinado, u"Reference URI=\"", u"\"");
    assinatura.DigestValue = entre(assinado, u"<DigestValue>", u"</DigestValue>");
    assinatura.SignatureValue = entre(assinado, u"<SignatureValue>", u"</SignatureValue>");
    assinatura.X509Certificate = entre(assinado, u"<X509Certificate>", u"</X509Certificate>");

    if (FNFe->Ide.modelo == 65) {
        // The QR code and the address sit outside infNFe: the document is written again around
        // the signed part, which must come out as it was signed.
        FNFe->infNFeSupl.qrCode = fisNFe.GetURLQRCode(*FNFe);
        // The consultation address is added only from layout version 4 on.
        if (FNFe->infNFe.Versao >= 4)
            FNFe->infNFeSupl.urlChave = fisNFe.GetURLConsultaNFCe(FNFe->Ide.cUF, FNFe->Ide.tpAmb, FNFe->infNFe.Versao);
        // This second generation replaces XMLOriginal again; FXMLAssinado keeps a value only if
        // the new text is recognised as signed.
        GerarXML();
    }

    const TConfiguracoesNFe& conf = FOwner.Configuracoes();
    // Saved at signing only when saving is on and not limited to processed documents; a set
    // NomeArq keeps its file name.
    if (conf.Arquivos().Salvar() && !conf.Arquivos().SalvarApenasNFeProcessadas())
        fisNFe.Gravar(FNomeArq.isEmpty() ? CalcularNomeArquivoCompleto() : FNomeArq, FXMLAssinado);
}

void NotaFiscal::Validar()
{
    TFisNFe& fisNFe = FisNFe();
    const QString xml = FXMLAssinado.isEmpty() ? FXMLOriginal : FXMLAssinado;
    bool ok = false;
    // The schema depends on whether this version, model and state use the authorisation service:
    // LayNfeAutorizacao, else LayNfeRecepcao.
    const bool autorizacao = TFisNFe::EhAutorizacao(versaoDF(FNFe->infNFe.Versao),
                                                    StrToModeloDF(ok, QString::number(FNFe->Ide.modelo)),
                                                    FNFe->Ide.cUF);
    // Only the NFe element in the engine's namespace is checked, so a wrapper such as nfeProc
    // around it is not part of the schema check.
    const QString elemento = ObterElementoComNamespace(xml, QStringLiteral("NFe"), fisNFe.GetNameSpaceURI());
    QString mensagem;
    bool valido = false;
    if (elemento.isEmpty()) {
        mensagem = QStringLiteral("NFe não encontrada no XML");
    } else {
        const QString esquema = fisNFe.GerarNomeArqSchema(
            autorizacao ? TLayOut::LayNfeAutorizacao : TLayOut::LayNfeRecepcao, FNFe->infNFe.Versao);
        valido = fisNFe.SSL().Validar(elemento, esquema, mensagem);
    }
    if (valido)
        return;
    // Both texts are kept although only one is raised, so ErroValidacaoCompleto holds the
    // validator's detail even when ExibirErroSchema is off.
    FErroValidacao = QStringLiteral("Falha na validação dos dados da nota: ") + QString::number(FNFe->Ide.nNF)
                     + QStringLiteral("\r\n") + FAlertas;
    FErroValidacaoCompleto = FErroValidacao + QStringLiteral("\r\n") + mensagem;
    throw EFisNFeException(FOwner.Configuracoes().Geral().ExibirErroSchema() ? FErroValidacaoCompleto
                                                                            : FErroValidacao);
}

bool NotaFiscal::VerificarAssinatura()
{
    TFisNFe& fisNFe = FisNFe();
    const QString xml = FXMLAssinado.isEmpty() ? FXMLOriginal : FXMLAssinado;
    const QString elemento = ObterElementoComNamespace(xml, QStringLiteral("NFe"), fisNFe.GetNameSpaceURI());
    QString mensagem;
    bool valida = false;
    if (elemento.isEmpty())
        mensagem = QStringLiteral("NFe não encontrada no XML");
    else
        valida = fisNFe.SSL().VerificarAssinatura(elemento, mensagem, QStringLiteral("infNFe"));
    // On success ErroValidacao keeps whatever an earlier check left in it.
    if (!valida)
        FErroValidacao = QStringLiteral("Falha na validação da assinatura da nota: ") + QString::number(FNFe->Ide.nNF)
                         + QStringLiteral("\r\n") + mensagem;
    return valida;
}

bool NotaFiscal::ValidarRegrasdeNegocios()
{
    return ValidarRegras(*FNFe);
}

bool NotaFiscal::ValidarRegrasComoEscrito()
{
    const QString& escrito = FXMLAssinado.isEmpty() ? FXMLOriginal : FXMLAssinado;
    if (escrito.isEmpty())
        return ValidarRegrasdeNegocios();
    // A separate model with the same defaults as a new item, so fields the text omits read as for
    // a fresh document and the item's own model is left untouched.
    TNFe lido;
    AplicarPadroes(lido);
    TNFeXmlReader leitor(&lido);
    leitor.Arquivo = escrito.toUtf8();
    (void)leitor.LerXml();
    return ValidarRegras(lido);
}

bool NotaFiscal::ValidarRegras(const TNFe& ANFe)
{
    const TConfiguracoesNFe& conf = FOwner.Configuracoes();
    TNFeValidarRegras regras(ANFe);
    regras.VersaoDF = conf.Geral().VersaoDF();
    regras.Ambiente = conf.WebServices().Ambiente();
    regras.tpEmis = conf.Geral().FormaEmissaoCodigo();
    regras.CodigoUF = conf.WebServices().UFCodigo();
    regras.UF = conf.WebServices().UF();
    // The rules run at the current time of the configured zone for the issuer's state.
    const bool ok = regras.Validar(AgoraNoFusoHorario(conf.WebServices().TimeZoneConf(), conf.WebServices().UF()));
    // Copied whatever the outcome, so a passing run leaves that run's errors, possibly none, in
    // ErroRegrasdeNegocios.
    FErroRegrasdeNegocios = regras.Erros;
    return ok;
}

bool NotaFiscal::LerXML(const QString& AXML)
{
    setXMLOriginal(AXML);
    // The reader appends to lists: a document read again starts from a fresh model.
    *FNFe = TNFe();
    AplicarPadroes();
    // The UTF-8 bytes match the UTF-8 declaration the text now carries.
    FNFeR->Arquivo = FXMLOriginal.toUtf8();
    return FNFeR->LerXml();
}

QString NotaFiscal::CalcularNomeArquivoCompleto(const QString& NomeArquivo, const QString& PathArquivo) const
{
    QString nome = NomeArquivo;
    // Example: an infNFe Id "NFe123" gives the name "123-nfe.xml".
    if (nome.isEmpty()) {
        const QString id = NumID();
        if (id.isEmpty())
            throw EFisNFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
        nome = id + QStringLiteral("-nfe.xml");
    }
    // A name that holds a slash is returned as it is, ignoring PathArquivo and the configured
    // folder.
    if (nome.contains(u'/'))
        return nome;
    QString pasta = PathArquivo;
    if (pasta.isEmpty()) {
        TConfiguracoesNFe& conf = FOwner.Configuracoes();
        // With EmissaoPathNFe the emission date takes part in choosing the folder; otherwise an
        // empty TDateTime is passed.
        pasta = conf.Arquivos().GetPathNFe(conf.Arquivos().EmissaoPathNFe() ? FNFe->Ide.dEmi : TDateTime(),
                                           FNFe->Emit.CNPJCPF, FNFe->Emit.IE, FNFe->Ide.modelo);
    }
    // Example: folder "/dados" and name "123-nfe.xml" give "/dados/123-nfe.xml".
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta + nome;
}

bool NotaFiscal::GravarXML(const QString& NomeArquivo, const QString& PathArquivo)
{
    // A non-empty XMLOriginal is written as it stands, so changes to the model since the last
    // generation are not saved until GerarXML runs again.
    if (FXMLOriginal.isEmpty())
        GerarXML();
    FNomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return FisNFe().Gravar(FNomeArq, FXMLOriginal);
}

bool NotaFiscal::GravarStream(QByteArray& AStream)
{
    if (FXMLOriginal.isEmpty())
        GerarXML();
    AStream = FXMLOriginal.toUtf8();
    return true;
}

bool NotaFiscal::GravarTXT(const QString& NomeArquivo, const QString& PathArquivo)
{
    FNomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    // The extension is cut only when the last dot lies after the last slash: "/a/123-nfe.xml"
    // becomes "/a/123-nfe.txt", while "/a.b/nome" gets ".txt" added.
    const qsizetype ponto = FNomeArq.lastIndexOf(u'.');
    const QString arquivoTxt = (ponto > FNomeArq.lastIndexOf(u'/') ? FNomeArq.left(ponto) : FNomeArq)
                               + QStringLiteral(".txt");
    // The folder is created first; mkpath also succeeds when it already exists.
    QDir().mkpath(arquivoTxt.left(arquivoTxt.lastIndexOf(u'/') + 1));
    QFile arquivo(arquivoTxt);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFisNFeException(QStringLiteral("Não foi possível gravar o arquivo ") + arquivoTxt);
    // GerarTXT is empty, so the file is created empty and the result is true unless the write
    // fails.
    return arquivo.write(GerarTXT().toUtf8()) >= 0;
}

TFisDFeDANFeReport& NotaFiscal::DANFE() const
{
    TFisDFeDANFeReport* danfe = FisNFe().DANFE();
    if (danfe == nullptr)
        throw EFisNFeException(QStringLiteral("Componente DA") + FisNFe().GetNomeModeloDFe()
                               + QStringLiteral(" não associado."));
    return *danfe;
}

void NotaFiscal::Imprimir()
{
    DANFE().ImprimirDANFE(FNFe.get());
}

void NotaFiscal::ImprimirPDF()
{
    TFisDFeDANFeReport& danfe = DANFE();
    // The collection position, shifted when the printer counts from 1: item 0 prints as 1.
    danfe.setIndiceImpressaoIndividual(Index() + (danfe.IndiceBaseUm() ? 1 : 0));
    danfe.ImprimirDANFEPDF(FNFe.get());
}

bool NotaFiscal::ImprimirPDF(QByteArray& AStream)
{
    TFisDFeDANFeReport& danfe = DANFE();
    AStream.clear();
    danfe.ImprimirDANFEPDF(AStream, FNFe.get());
    return true;
}

void NotaFiscal::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                             bool EnviaPDF, const QStringList& sCC, const QStringList& Anexos,
                             const QStringList& sReplyTo, bool ManterPDFSalvo, const QStringList& sBCC)
{
    TFisNFe& fisNFe = FisNFe();
    if (fisNFe.MAIL() == nullptr)
        throw EFisNFeException(QStringLiteral("Componente FisMail não associado"));
    QStringList anexos = Anexos;
    QByteArray xml;
    // The XML goes as bytes with its own name, not as a file on disk.
    GravarStream(xml);
    QString arquivoPDF;
    // The guard runs on every exit, an exception from the printer or the sender included, and
    // deletes the PDF unless ManterPDFSalvo.
    const auto apagarPDF = qScopeGuard([&arquivoPDF, ManterPDFSalvo] {
        if (!ManterPDFSalvo && !arquivoPDF.isEmpty())
            QFile::remove(arquivoPDF);
    });
    if (EnviaPDF) {
        // Without a printer the mail goes without the PDF and no error is raised.
        if (TFisDFeDANFeReport* danfe = fisNFe.DANFE()) {
            danfe->ImprimirDANFEPDF(FNFe.get());
            arquivoPDF = danfe->ArquivoPDF();
            anexos.append(arquivoPDF);
        }
    }
    // The XML attachment is named after the key, whatever NomeArq holds.
    fisNFe.EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &xml, NumID() + QStringLiteral("-nfe.xml"), sReplyTo,
                       sBCC);
}
