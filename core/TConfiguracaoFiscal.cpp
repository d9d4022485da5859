/*
 * Turns company and terminal settings into the fiscal engine's configuration. Ambiente is the one
 * reading of NFE_AMBIENTE; AplicarAmbiente, ExigirAmbiente and RecusarSemAmbiente build on it, the
 * last two through TDadosEmpresa::NFeConfigurada, so any value other than "0" or "1" leaves the
 * engine refusing. VersaoQRCode and VersaoQRCodeDe pick the QR version from a terminal setting or
 * from a stored QR text, and AplicarNFCe writes it into the engine together with the CSC.
 */
#include "core/TConfiguracaoFiscal.h"

#include <QFileInfo>

#include "core/TDadosEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TGeralConfNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/crypto/TSegredos.h"
#include "platform/money/Errors.h"
#include "platform/paths/DataRoot.h"

std::optional<TFisTipoAmbiente> TConfiguracaoFiscal::Ambiente(const QString& ANFE_AMBIENTE)
{
    // Trimmed, so " 1 " is homologation, while "01" or "2" give no environment.
    const QString valor = ANFE_AMBIENTE.trimmed();
    if (valor == u"0")
        return TFisTipoAmbiente::taProducao;
    if (valor == u"1")
        return TFisTipoAmbiente::taHomologacao;
    return std::nullopt;
}

void TConfiguracaoFiscal::AplicarAmbiente(TFisNFe& AFisNFe, const TDadosEmpresa& AEmpresa)
{
    TWebServicesConf& ws = AFisNFe.Configuracoes().WebServices();
    if (const std::optional<TFisTipoAmbiente> ambiente = Ambiente(AEmpresa.NFE_AMBIENTE))
        ws.setAmbiente(*ambiente);
    else
        ws.setSemAmbiente(MensagemSemAmbiente());
}

void TConfiguracaoFiscal::IniciarSemAmbiente(TFisNFe& AFisNFe)
{
    AFisNFe.Configuracoes().WebServices().setSemAmbiente(MensagemSemAmbiente());
    // Every event the engine sends or receives is kept as its processed file (procEventoNFe).
    AFisNFe.Configuracoes().Arquivos().setSalvar(true);
    AFisNFe.Configuracoes().Arquivos().setSalvarEvento(true);
}

QString TConfiguracaoFiscal::MensagemSemAmbiente()
{
    return QStringLiteral("O ambiente da NF-e/NFC-e não está configurado: nenhum documento fiscal será enviado.\r\n"
                          "Informe o \"Tipo de Ambiente (para NF-e)\" (NFE_AMBIENTE) nas configurações da empresa, "
                          "aba \"Configurarções NFe\": Produção (Real) ou Homologação (Teste).");
}

TFisTipoAmbiente TConfiguracaoFiscal::ExigirAmbiente(const TDadosEmpresa& AEmpresa)
{
    if (!AEmpresa.NFeConfigurada())
        throw InvalidOperationError(MensagemSemAmbiente());
    // The dereference holds because NFeConfigurada is true only when Ambiente of the same field
    // has a value.
    return *Ambiente(AEmpresa.NFE_AMBIENTE);
}

bool TConfiguracaoFiscal::RecusarSemAmbiente(const TDadosEmpresa& AEmpresa, const QString& ATitulo)
{
    if (AEmpresa.NFeConfigurada())
        return false;
    TSistemaMensagens::Erro(MensagemSemAmbiente(), ATitulo);
    return true;
}

QString TConfiguracaoFiscal::ArquivoCA()
{
    const QString arquivo = DataRoot::path(QStringLiteral("Certificados/AC.pem"));
    // An empty result is what AplicarArquivoCA passes to mean no additional file.
    return QFileInfo(arquivo).isFile() ? arquivo : QString();
}

void TConfiguracaoFiscal::AplicarArquivoCA(TFisNFe& AFisNFe)
{
    // Added to what the engine trusts, never in place of its own CA file.
    AFisNFe.Configuracoes().WebServices().setArquivoCAAdicional(ArquivoCA());
}

TnfVersaoQrCode TConfiguracaoFiscal::VersaoQRCode(int ANFCE_QRCODE)
{
    switch (ANFCE_QRCODE) {
    case 0: return TnfVersaoQrCode::veqr000;
    case 1: return TnfVersaoQrCode::veqr100;
    case 3: return TnfVersaoQrCode::veqr300;
    // NFCE_QRCODE 2 or 7 both fall here and give 2.00.
    default: return TnfVersaoQrCode::veqr200;
    }
}

std::optional<TnfVersaoQrCode> TConfiguracaoFiscal::VersaoQRCodeDe(const QString& AQRCode)
{
    // Version 1.00 texts are told by this parameter and checked before any "p=" reading.
    if (AQRCode.contains(QStringLiteral("nVersao=100")))
        return TnfVersaoQrCode::veqr100;
    const qsizetype p = AQRCode.indexOf(QStringLiteral("p="));
    if (p < 0)
        return std::nullopt;
    // The text after "p=" is split on "|" and its second field is the version: "p=KEY|2|1|..."
    // gives "2", so 2.00.
    const QStringList campos = AQRCode.mid(p + 2).split(u'|');
    // Without a "|" after "p=" there is no version field, so nothing is returned.
    if (campos.size() < 2)
        return std::nullopt;
    if (campos.at(1) == u"2")
        return TnfVersaoQrCode::veqr200;
    if (campos.at(1) == u"3")
        return TnfVersaoQrCode::veqr300;
    return std::nullopt;
}

void TConfiguracaoFiscal::AplicarNFCe(TFisNFe& AFisNFe, const TDadosEmpresa& AEmpresa, TnfVersaoQrCode AVersaoQRCode)
{
    // Model, layout, QR version and CSC are all written here so every path that signs an NFC-e
    // configures the engine the same way.
    TGeralConfNFe& geral = AFisNFe.Configuracoes().Geral();
    geral.setModeloDF(TnfModeloDF::moNFCe);
    geral.setVersaoDF(TnfVersaoDF::ve400);
    geral.setVersaoQRCode(AVersaoQRCode);
    geral.setIdCSC(AEmpresa.NFCE_IDCSC);
    // The stored NFCE_CSC is read through the secret store under the name "NFCE_CSC" before the
    // engine gets it.
    geral.setCSC(TSegredos::LerSegredo(QStringLiteral("NFCE_CSC"), AEmpresa.NFCE_CSC));
    // The counter writes its texts as they stand; a document signed again (a resend from the lists)
    // must keep them, or its digest, and with it the printed QR code, would change.
    geral.setRetirarAcentos(false);
}
