#pragma once

// The generic processed document: a signed fiscal document and its authorisation protocol inside
// one group element, the element names given at construction (for the NF-e: "nfeProc" and
// "NFe"). The situation-query reply keeps its protocol in one. Built like the NF-e's nfeProc,
// from the texts given, or from the signed file and a receipt reply, a situation reply or the
// fields.

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "platform/money/TDateTime.h"

class TProcDFe
{
public:
    // ANameSpace is an attribute text such as xmlns="http://www.portalfiscal.inf.br/nfe".
    TProcDFe(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupo, const QString& AtagDFe);

    [[nodiscard]] const QString& Versao() const { return FVersao; }
    [[nodiscard]] const QString& NameSpace() const { return FNameSpace; }
    [[nodiscard]] const QString& TagGrupo() const { return FTagGrupo; }
    [[nodiscard]] const QString& TagDFe() const { return FTagDFe; }

    QString PathDFe;
    QString PathRetConsReciDFe;
    QString PathRetConsSitDFe;
    QString Id;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    QString chDFe;
    TDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;
    QString XML_DFe;
    QString XML_prot;

    // Every field and the four construction texts.
    void Assign(const TProcDFe& Source);

    // The group element (no XML declaration); empty when the document or the protocol text is
    // missing, and whenever the receipt reply holds no usable protocol. Stores nothing. Raises
    // PlatformError "Arquivo não encontrado", "Numero da chave da DFe:Nenhum valor informado" or
    // "Nenhum valor informado" in the file and situation modes.
    [[nodiscard]] QString GerarXML() const;

private:
    [[nodiscard]] QString ProtocoloDoRecibo(const QString& chave, QString& numero) const;
    [[nodiscard]] QString ProtocoloDaSituacao(const QString& retorno) const;
    [[nodiscard]] QString ProtocoloDosCampos(const QString& chave, const QString& numero) const;

    QString FVersao;
    QString FNameSpace;
    QString FTagGrupo;
    QString FTagDFe;
};
