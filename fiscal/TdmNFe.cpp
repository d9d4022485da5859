#include "fiscal/TdmNFe.h"

#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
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

TdmNFe::TdmNFe()
    : FFisMail1(std::make_unique<TFisMail>())
    , FFisNFe1(std::make_unique<TFisNFe>())
{
    FFisMail1->setPort(QStringLiteral("25"));
    FFisMail1->SetSSL(false);
    FFisMail1->SetTLS(false);
    FFisMail1->setAttempts(3);
    FFisMail1->setHost(QStringLiteral("localhost"));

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
    FFisNFe1->OnStatusChange = [this](TFisNFe& Sender) { FisNFe1StatusChange(Sender); };
    dmNFe = this;
}

TdmNFe::~TdmNFe()
{
    FFisNFe1->OnStatusChange = nullptr;
    FFisNFe1->setMAIL(nullptr);
    if (dmNFe == this)
        dmNFe = nullptr;
}

QString TFisValidador::ValidarGTIN(const QString& ACodigo)
{
    QString codigo = ACodigo;
    for (const QChar c : IgnorarChar())
        codigo.remove(c);
    return ::ValidarGTIN(codigo);
}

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

TFisTipoAmbiente TdmNFe::AmbienteDaEmpresa(const QString& ANFE_AMBIENTE)
{
    bool numero = false;
    const int valor = ANFE_AMBIENTE.trimmed().toInt(&numero);
    return numero && valor == 1 ? TFisTipoAmbiente::taHomologacao : TFisTipoAmbiente::taProducao;
}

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
    nfe.SSL().DescarregarCertificado();
    nfe.NotasFiscais().Clear();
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

    conf.Arquivos().setPathNFe(DataRoot::path(QStringLiteral("NFE/GERADAS")));
    conf.Arquivos().setPathInu(DataRoot::path(QStringLiteral("NFE/INUTILIZADAS")));
    conf.Arquivos().setPathEvento(DataRoot::path(QStringLiteral("NFE/EVENTOS")));
    conf.Arquivos().setPathSalvar(DataRoot::path(QStringLiteral("NFE/SALVAR")));
    // A package the shop put there, else the one shipped with the program (the engine decides).
    conf.Arquivos().setPathSchemas(DataRoot::path(QStringLiteral("Schemas/NFe")));

    ws.setAmbiente(AmbienteDaEmpresa(AEmpresa.NFE_AMBIENTE));
    conf.Geral().setFormaEmissao(FContigencia ? TFisTipoEmissao::teContingencia : TFisTipoEmissao::teNormal);
    conf.Geral().setForcarGerarTagRejeicao938(TForcarGeracaoTag::fgtSempre);

    TUtilitarios::SetCertificadoDigital(nfe, AEmpresa.NFE_SSL_TIPO);
    TUtilitarios::SetCertificadoSeguranca(nfe, AEmpresa.NFE_TSL_TIPO);

    AplicarEmail(AEmpresa);
}

void TdmNFe::SetEmailConfig()
{
    if (SessaoEmpresa)
        AplicarEmail(SessaoEmpresa->DadosEmpresa());
}

void TdmNFe::AplicarEmail(const TDadosEmpresa& AEmpresa)
{
    TFisMail& mail = *FFisMail1;
    mail.setHost(AEmpresa.EMAIL_SMTPHOST);
    mail.setPort(QString::number(AEmpresa.EMAIL_SMTPPORTA));
    mail.setUsername(AEmpresa.EMAIL_USUARIO);
    mail.setPassword(TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), AEmpresa.EMAIL_SENHA));
    mail.setFrom(AEmpresa.EMAIL_USUARIO);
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
    default: return {};
    }
}

void TdmNFe::FisNFe1StatusChange(TFisNFe& Sender)
{
    const QString texto = TextoStatus(Sender.Status());
    TSistemaMensagens::MsgEsperar(QStringLiteral("Enviando NF-e"), texto, !texto.isEmpty());
}
