#pragma once

// The NF-e engine's general options: model and layout version of new documents, the NFC-e
// token (CSC) and its id, the QR-code version and the XML writer's NF-e options.

#include <QString>

#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/transmission/TGeralConf.h"

class TGeralConfNFe : public TGeralConf
{
public:
    explicit TGeralConfNFe(TConfiguracoes& AOwner);

    [[nodiscard]] TnfModeloDF ModeloDF() const { return FModeloDF; }
    void setModeloDF(TnfModeloDF v);
    // 55 or 65, in step with ModeloDF.
    [[nodiscard]] int ModeloDFCodigo() const { return FModeloDFCodigo; }
    [[nodiscard]] TnfVersaoDF VersaoDF() const { return FVersaoDF; }
    void setVersaoDF(TnfVersaoDF v) { FVersaoDF = v; }
    [[nodiscard]] bool AtualizarXMLCancelado() const { return FAtualizarXMLCancelado; }
    void setAtualizarXMLCancelado(bool v) { FAtualizarXMLCancelado = v; }
    // The number read from the text (0 when it is none) with 6 digits: "12" reads "000012".
    [[nodiscard]] const QString& IdCSC() const { return FIdCSC; }
    void setIdCSC(const QString& v);
    // Stored trimmed.
    [[nodiscard]] const QString& CSC() const { return FCSC; }
    void setCSC(const QString& v) { FCSC = v.trimmed(); }
    [[nodiscard]] TnfVersaoQrCode VersaoQRCode() const { return FVersaoQRCode; }
    void setVersaoQRCode(TnfVersaoQrCode v) { FVersaoQRCode = v; }
    [[nodiscard]] bool CamposFatObrigatorios() const { return FCamposFatObrigatorios; }
    void setCamposFatObrigatorios(bool v) { FCamposFatObrigatorios = v; }
    [[nodiscard]] TForcarGeracaoTag ForcarGerarTagRejeicao938() const { return FForcar938; }
    void setForcarGerarTagRejeicao938(TForcarGeracaoTag v) { FForcar938 = v; }
    [[nodiscard]] TForcarGeracaoTag ForcarGerarTagRejeicao906() const { return FForcar906; }
    void setForcarGerarTagRejeicao906(TForcarGeracaoTag v) { FForcar906 = v; }

    void Assign(const TGeralConf& Source) override;
    void GravarIni(IniFile& AIni) const override;
    void LerIni(const IniFile& AIni) override;

private:
    TnfModeloDF FModeloDF = TnfModeloDF::moNFe;
    int FModeloDFCodigo = 55;
    TnfVersaoDF FVersaoDF = TnfVersaoDF::ve400;
    bool FAtualizarXMLCancelado = false;
    QString FIdCSC;
    QString FCSC;
    TnfVersaoQrCode FVersaoQRCode = TnfVersaoQrCode::veqr200;
    bool FCamposFatObrigatorios = true;
    TForcarGeracaoTag FForcar938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag FForcar906 = TForcarGeracaoTag::fgtNunca;
};
