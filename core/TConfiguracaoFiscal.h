#pragma once

// The fiscal settings every engine of the program reads the same way: the company's environment
// (one rule for the counter, the NF-e wizard, the lists and the builders), the certificate
// authorities trusted for the tax authorities' servers, and the NFC-e settings that decide the QR
// code (model, QR version, CSC), so that every path that signs an NFC-e signs it alike.

#include <optional>

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"

class TDadosEmpresa;
class TFisNFe;

class TConfiguracaoFiscal
{
public:
    // NFE_AMBIENTE as the company settings store it: "0" production, "1" homologation. Any other
    // value, empty included, is no environment: nothing is sent, and nothing goes to production
    // by default.
    [[nodiscard]] static std::optional<TFisTipoAmbiente> Ambiente(const QString& ANFE_AMBIENTE);
    // The engine set to the company's environment; without one, every request of the engine
    // refuses with MensagemSemAmbiente (never a default environment).
    static void AplicarAmbiente(TFisNFe& AFisNFe, const TDadosEmpresa& AEmpresa);
    // A program's engine as it is made: without environment (every request refused with
    // MensagemSemAmbiente) until its company's is applied (AplicarAmbiente).
    static void IniciarSemAmbiente(TFisNFe& AFisNFe);
    // The message of every fiscal operation refused because the company has no environment.
    [[nodiscard]] static QString MensagemSemAmbiente();
    // The company's environment; raises InvalidOperationError(MensagemSemAmbiente()) without one.
    static TFisTipoAmbiente ExigirAmbiente(const TDadosEmpresa& AEmpresa);
    // Without an environment: MensagemSemAmbiente shown as an error titled ATitulo, and true.
    // Every operation that would ask the authority calls it before its first question or number.
    [[nodiscard]] static bool RecusarSemAmbiente(const TDadosEmpresa& AEmpresa, const QString& ATitulo);

    // The PEM file of certificate authorities trusted for the tax authorities' servers besides
    // the system store and any CA file the engine already has: "Certificados/AC.pem" under the
    // data root. Empty when there is none.
    [[nodiscard]] static QString ArquivoCA();
    // That file as the engine's additional CA file (none when it does not exist); the engine's
    // own ArquivoCA stays as it is.
    static void AplicarArquivoCA(TFisNFe& AFisNFe);

    // The terminal's NFCE_QRCODE as a QR version: 0 none, 1 version 1.00, 3 version 3.00, any other
    // value version 2.00.
    [[nodiscard]] static TnfVersaoQrCode VersaoQRCode(int ANFCE_QRCODE);
    // The version a stored QR code was made with; nothing for an empty or unknown text.
    [[nodiscard]] static std::optional<TnfVersaoQrCode> VersaoQRCodeDe(const QString& AQRCode);
    // The engine set up to sign NFC-e: model 65, layout 4.00, the QR version and the company's CSC
    // and its id (the CSC read through the secret store), texts written with their accents.
    static void AplicarNFCe(TFisNFe& AFisNFe, const TDadosEmpresa& AEmpresa, TnfVersaoQrCode AVersaoQRCode);
};
