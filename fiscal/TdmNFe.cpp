/*
 * Owns the NF-e engine, its mail sender and the DANFE printers, wires them together once in the
 * constructor and reconfigures them per company on demand. Configurar resets the engine's
 * certificate, collection, model and layout, then applies the company's certificate, state,
 * web-service timings, folders, environment and SSL settings, and ends with the mail. The DANFE
 * linked to the engine depends on the last call: the PDF one from construction, the report one
 * from ConfigurarGeradorDANFE, FisNFeDANFeRL1 from ConfigurarDANFEParaImpressao. prcDANFELogo acts
 * on whichever is linked then, and the overloads without arguments read the active company
 * session.
 */
#include "fiscal/TdmNFe.h"

#include <QFileInfo>

#include "core/TConfiguracaoFiscal.h"
#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TFisDFeDANFeReport.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TRespTecConf.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/crypto/TSegredos.h"
#include "platform/db/Query.h"
#include "platform/net/TFisMail.h"
#include "platform/money/Errors.h"
#include "platform/paths/DataRoot.h"

TdmNFe* dmNFe = nullptr;

// Only company-independent settings are made here; the SMTP defaults below stay in force until
// AplicarEmail copies a company's settings over them.
TdmNFe::TdmNFe()
    : FFisMail1(std::make_unique<TFisMail>())
    , FFisNFe1(std::make_unique<TFisNFe>())
    , FFisNFeDANFeFPDF1(std::make_unique<TFisNFeDANFePDF>())
    , FFisNFeDANFeRL1(std::make_unique<TFisNFeDANFEFR>())
    , FFisNFeDANFCeFortes1(std::make_unique<TFisNFeDANFCEFR>())
{
    FFisMail1->setPort(QStringLiteral("25"));
    FFisMail1->SetSSL(false);
    FFisMail1->SetTLS(false);
    FFisMail1->setAttempts(3);
    FFisMail1->setHost(QStringLiteral("localhost"));

    TConfiguracaoFiscal::IniciarSemAmbiente(*FFisNFe1);
    TConfiguracoesNFe& conf = FFisNFe1->Configuracoes();
    conf.Geral().setSSLLib(TSSLLib::libOpenSSL);
    conf.Geral().setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    conf.Geral().setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    conf.Geral().setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    conf.Arquivos().setSepararPorCNPJ(true);
    conf.Arquivos().setSepararPorAno(true);
    conf.Arquivos().setSepararPorMes(true);
    conf.Arquivos().OrdenacaoPath().clear();
    conf.WebServices().setQuebradeLinha(QStringLiteral("|"));
    conf.RespTec().setIdCSRT(0);
    FFisNFe1->setMAIL(FFisMail1.get());

    TConfigDANFE& pdf = FFisNFeDANFeFPDF1->Config;
    DefinirMargens(pdf);
    pdf.Site = SiteZavo();
    pdf.MascaraQuantidade = QStringLiteral(",0.00");
    pdf.MascaraValorUnitario = QStringLiteral(",0.00");
    DefinirMargens(FFisNFeDANFeRL1->Config);
    FFisNFeDANFeRL1->Config.ImprimirTotalLiquido = true;
    FFisNFeDANFeRL1->Config.ImprimirTributosItem = true;
    FFisNFe1->setDANFE(FFisNFeDANFeFPDF1.get());
    // The handler captures this, so the destructor clears it before the module goes away.
    FFisNFe1->OnStatusChange = [this](TFisNFe& Sender) { FisNFe1StatusChange(Sender); };
    dmNFe = this;
}

// Members are destroyed after this body, the printers and mail before the engine, so the engine's
// links to them are cleared first and never point at a destroyed object.
TdmNFe::~TdmNFe()
{
    FFisNFe1->OnStatusChange = nullptr;
    FFisNFe1->setDANFE(nullptr);
    FFisNFe1->setMAIL(nullptr);
    // Another instance may have taken the global since; only this one's own entry is cleared.
    if (dmNFe == this)
        dmNFe = nullptr;
}

// Each of the three separator characters is removed wherever it occurs before the check:
// "789.123-4" is checked as "7891234".
QString TFisValidador::ValidarGTIN(const QString& ACodigo)
{
    QString codigo = ACodigo;
    for (const QChar c : IgnorarChar())
        codigo.remove(c);
    return ::ValidarGTIN(codigo);
}

// Created on the first request and reused afterwards, so the NF-e builder and anyone else share
// one query.
Query& TdmNFe::QryItensVenda()
{
    if (!FQryItensVenda)
        TUtilitarios::QueryCriar(FQryItensVenda);
    return *FQryItensVenda;
}

Query& TdmNFe::QryDadosVenda()
{
    if (!FQryDadosVenda)
        TUtilitarios::QueryCriar(FQryDadosVenda);
    return *FQryDadosVenda;
}

// Unlike SetEmailConfig, a missing company session is an error here, because an NF-e action cannot
// go on without one.
void TdmNFe::SetCertificados()
{
    if (!SessaoEmpresa)
        throw PlatformError(QStringLiteral("Nenhuma empresa ativa."));
    Configurar(SessaoEmpresa->DadosEmpresa());
}

void TdmNFe::Configurar(const TDadosEmpresa& AEmpresa)
{
    FContigencia = false;

    TFisNFe& nfe = *FFisNFe1;
    // Any certificate from a previous configuration is unloaded before the new file, password and
    // serial are set.
    nfe.SSL().DescarregarCertificado();
    // Emptying the collection is what lets each build place its document at index 0.
    nfe.NotasFiscais().Clear();
    // There may be no DANFE linked, so the print orientation is set only when one exists.
    if (TFisDFeDANFeReport* danfe = nfe.DANFE())
        danfe->setTipoDANFE(TFisTipoImpressao::tiRetrato);

    TConfiguracoesNFe& conf = nfe.Configuracoes();
    conf.Geral().setModeloDF(TnfModeloDF::moNFe);
    conf.Geral().setVersaoDF(TnfVersaoDF::ve400);
    conf.Geral().setVersaoQRCode(TnfVersaoQrCode::veqr300);

    conf.Certificados().setArquivoPFX(AEmpresa.NFE_CERTIFICADO_LOCAL);
    conf.Certificados().setSenha(
        TSegredos::LerSegredo(QStringLiteral("NFE_CERTIFICADO_SENHA"), AEmpresa.NFE_CERTIFICADO_SENHA));
    conf.Certificados().setNumeroSerie(AEmpresa.NFE_CERTIFICADO_NUMSERIE);

    TWebServicesConf& ws = conf.WebServices();
    ws.setUF(AEmpresa.END_UF);
    ws.setTimeOut(18000);
    ws.setAguardarConsultaRet(5000);
    ws.setIntervaloTentativas(3000);
    ws.setTentativas(10);
    ws.setAjustaAguardaConsultaRet(true);
    ws.setVisualizar(false);

    conf.Geral().setExibirErroSchema(false);
    conf.Geral().setFormatoAlerta(QStringLiteral("[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG%"));

    DefinirPastas();

    TConfiguracaoFiscal::AplicarAmbiente(nfe, AEmpresa);
    conf.Geral().setFormaEmissao(FContigencia ? TFisTipoEmissao::teContingencia : TFisTipoEmissao::teNormal);
    conf.Geral().setForcarGerarTagRejeicao938(TForcarGeracaoTag::fgtSempre);

    TUtilitarios::SetCertificadoDigital(nfe, AEmpresa.NFE_SSL_TIPO);
    TUtilitarios::SetCertificadoSeguranca(nfe, AEmpresa.NFE_TSL_TIPO);
    TConfiguracaoFiscal::AplicarArquivoCA(nfe);

    // The mail is applied last, so every NF-e configuration also refreshes the SMTP settings from
    // the same company record.
    AplicarEmail(AEmpresa);
}

// Without a company session nothing changes and nothing is raised.
void TdmNFe::SetEmailConfig()
{
    if (SessaoEmpresa)
        AplicarEmail(SessaoEmpresa->DadosEmpresa());
}

void TdmNFe::AplicarEmail(const TDadosEmpresa& AEmpresa)
{
    TFisMail& mail = *FFisMail1;
    mail.setHost(AEmpresa.EMAIL_SMTPHOST);
    // The record keeps the port as a number; the sender takes it as text.
    mail.setPort(QString::number(AEmpresa.EMAIL_SMTPPORTA));
    mail.setUsername(AEmpresa.EMAIL_USUARIO);
    mail.setPassword(TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), AEmpresa.EMAIL_SENHA));
    mail.setFrom(AEmpresa.EMAIL_USUARIO);
    // One company flag switches both SSL and TLS on or off together.
    mail.SetSSL(AEmpresa.EMAIL_SSLTSL);
    mail.SetTLS(AEmpresa.EMAIL_SSLTSL);
    mail.setFromName(AEmpresa.EMAIL_NOME);
}

QString TdmNFe::TextoStatus(TStatusFisNFe AStatus)
{
    switch (AStatus) {
    case TStatusFisNFe::stNFeStatusServico: return QStringLiteral("Verificando Status do servico...");
    case TStatusFisNFe::stNFeRecepcao: return QStringLiteral("Enviando dados da NFe...");
    case TStatusFisNFe::stNFeRetRecepcao: return QStringLiteral("Recebendo dados da NFe...");
    case TStatusFisNFe::stNFeConsulta: return QStringLiteral("Consultando NFe...");
    case TStatusFisNFe::stNFeCancelamento: return QStringLiteral("Enviando cancelamento de NFe...");
    case TStatusFisNFe::stNFeInutilizacao: return QStringLiteral("Enviando pedido de inutilização...");
    case TStatusFisNFe::stNFeRecibo: return QStringLiteral("Consultando recibo de lote...");
    case TStatusFisNFe::stNFeCadastro: return QStringLiteral("Consultando cadastro...");
    case TStatusFisNFe::stNFeEmail: return QStringLiteral("Enviando nota eletrônica por e-mail...");
    case TStatusFisNFe::stNFeCCe: return QStringLiteral("Enviando carta de correção eletrônica...");
    case TStatusFisNFe::stNFeEvento: return QStringLiteral("Enviando evento...");
    // Any state not listed, stIdle among them, yields an empty text.
    default: return {};
    }
}

void TdmNFe::FisNFe1StatusChange(TFisNFe& Sender)
{
    const QString texto = TextoStatus(Sender.Status());
    // The third argument is true only when there is a text, so an empty one closes the wait window
    // instead of showing a blank message.
    TSistemaMensagens::MsgEsperar(QStringLiteral("Enviando NF-e"), texto, !texto.isEmpty());
}

// Every folder is resolved under DataRoot, so generated, discarded, event and saved files follow
// the program's data root.
void TdmNFe::DefinirPastas()
{
    TConfiguracoesNFe& conf = FFisNFe1->Configuracoes();
    conf.Arquivos().setPathNFe(DataRoot::path(QStringLiteral("NFE/GERADAS")));
    conf.Arquivos().setPathInu(DataRoot::path(QStringLiteral("NFE/INUTILIZADAS")));
    conf.Arquivos().setPathEvento(DataRoot::path(QStringLiteral("NFE/EVENTOS")));
    conf.Arquivos().setPathSalvar(DataRoot::path(QStringLiteral("NFE/SALVAR")));
    // A package the shop put there, else the one shipped with the program (the engine decides).
    conf.Arquivos().setPathSchemas(DataRoot::path(QStringLiteral("Schemas/NFe")));
}

void TdmNFe::DefinirMargens(TConfigDANFE& c)
{
    c.Sistema = QStringLiteral("Zavo");
    c.MargemSuperior = 8.0;
    c.MargemInferior = 8.0;
    c.MargemEsquerda = 6.0;
    c.MargemDireita = 5.1;
    c.CasasQuantidade = 2;
    c.CasasValorUnitario = 2;
    c.CasasAliquota = 2;
}

// The guard comes before the session check, so once the report DANFE exists this returns even with
// no company active.
void TdmNFe::ConfigurarGeradorDANFE()
{
    if (FDANFE_FortesReport)
        return;
    if (!SessaoEmpresa)
        throw PlatformError(QStringLiteral("Nenhuma empresa ativa."));
    ConfigurarGeradorDANFE(SessaoEmpresa->DadosEmpresa());
}

void TdmNFe::ConfigurarGeradorDANFE(const TDadosEmpresa& AEmpresa)
{
    if (FDANFE_FortesReport)
        return;
    // The comparison is exact and case-sensitive; any other value leaves the engine's current
    // DANFE linked.
    if (AEmpresa.GeradorDANFE == QStringLiteral("FORTESREPORT")) {
        FDANFE_FortesReport = std::make_unique<TFisNFeDANFEFR>();
        DefinirMargens(FDANFE_FortesReport->Config);
        // From here the report DANFE replaces the PDF DANFE as the engine's printer.
        FFisNFe1->setDANFE(FDANFE_FortesReport.get());
        FDANFE_FortesReport->setPathPDF(DataRoot::path(QStringLiteral("NFE/PDF")));
        FDANFE_FortesReport->Config.PosCanhoto = TPosCanhoto::prRodape;
        FDANFE_FortesReport->Config.MascaraQuantidade = QStringLiteral("###,###,###,##0.0000");
        FDANFE_FortesReport->Config.MascaraValorUnitario = QStringLiteral("###,###,###,##0.0000");
    }
    // Reached on the first call whatever the generator; a later call returns at the guard before
    // it.
    DefinirPastas();
}

// With no company selected an empty record is used, so the printer is still prepared and linked.
void TdmNFe::ConfigurarDANFEParaImpressao()
{
    if (SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada())
        ConfigurarDANFEParaImpressao(SessaoEmpresa->DadosEmpresa());
    else
        ConfigurarDANFEParaImpressao(TDadosEmpresa());
}

void TdmNFe::ConfigurarDANFEParaImpressao(const TDadosEmpresa& AEmpresa)
{
    TFisNFeDANFEFR& rl = *FFisNFeDANFeRL1;
    rl.setPathPDF(DataRoot::path(QStringLiteral("NFE/PDF")));
    rl.Config.PosCanhoto = TPosCanhoto::prRodape;
    rl.Config.MascaraQuantidade = QStringLiteral(",0.0000");
    rl.Config.MascaraValorUnitario = QStringLiteral(",0.0000");
    rl.Config.CasasQuantidade = 4;
    rl.Config.CasasValorUnitario = 4;
    rl.Config.ImprimirTributosItem = true;
    // This replaces whatever DANFE the engine had, PDF or report, until another call links a
    // different one.
    FFisNFe1->setDANFE(&rl);
    // The logo runs after the link because prcDANFELogo acts on the engine's current DANFE, which
    // is now this one.
    prcDANFELogo(AEmpresa);
}

void TdmNFe::prcDANFELogo()
{
    if (SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada())
        prcDANFELogo(SessaoEmpresa->DadosEmpresa());
    else
        prcDANFELogo(TDadosEmpresa());
}

void TdmNFe::prcDANFELogo(const TDadosEmpresa& AEmpresa)
{
    // Only a DANFE of the TFisNFeDANFeRelatorio family takes a logo; the PDF DANFE, or none,
    // returns here untouched.
    auto* danfe = dynamic_cast<TFisNFeDANFeRelatorio*>(FFisNFe1->DANFE());
    if (danfe == nullptr)
        return;
    const QString arquivo = AEmpresa.NFE_IMG_LOGO.trimmed();
    // The path is trimmed first; a name that points at a folder or at nothing clears the logo just
    // as an empty one does.
    danfe->Logo = !arquivo.isEmpty() && QFileInfo(arquivo).isFile() ? arquivo : QString();
}
