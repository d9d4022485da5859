#include "fiscal/TdmNFe.h"

#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/crypto/TSegredos.h"
#include "platform/net/TFisMail.h"

TdmNFe* dmNFe = nullptr;

TdmNFe::TdmNFe()
    : FFisMail1(std::make_unique<TFisMail>())
    , FFisNFe1(std::make_unique<TFisNFe>())
{
    FFisMail1->setPort(QStringLiteral("25"));
    FFisMail1->SetSSL(false);
    FFisMail1->SetTLS(false);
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
