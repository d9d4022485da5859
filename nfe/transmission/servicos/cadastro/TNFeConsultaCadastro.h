#pragma once

// The taxpayer-register query: a state's register asked for a state registration, a CNPJ or a
// CPF, answering the registered establishments (111 one found, 112 several).

#include <memory>

#include <QString>

#include "nfe/transmission/servicos/TNFeWebService.h"
#include "platform/money/TDateTime.h"

class TRetConsCad;

class TNFeConsultaCadastro : public TNFeWebService
{
public:
    explicit TNFeConsultaCadastro(TFisNFe& AOwner);
    ~TNFeConsultaCadastro() override;

    // Files "<time stamp>-ped-cad.xml" and "<time stamp>-cad.xml"; results and the answer emptied.
    void Clear() override;

    // The state asked; the configured one when empty.
    QString UF;
    // One identifier is sent: setting one of the three to a non-empty text empties the others.
    [[nodiscard]] const QString& CNPJ() const { return FCNPJ; }
    void setCNPJ(const QString& valor);
    [[nodiscard]] const QString& CPF() const { return FCPF; }
    void setCPF(const QString& valor);
    [[nodiscard]] const QString& IE() const { return FIE; }
    void setIE(const QString& valor);

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    TDateTime DhCons;
    int cUF = 0;
    [[nodiscard]] TRetConsCad& RetConsCad() const { return *FRetConsCad; }

protected:
    // Mato Grosso receives the message inside consultaCadastro at layout 4.00.
    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // True for cStat 111 and 112.
    [[nodiscard]] bool TratarResposta() override;
    [[nodiscard]] QString TextoResultado() const override;
    // The state asked, not the configured one.
    [[nodiscard]] QString TagUF() const override;
    void Concluir() override;

private:
    [[nodiscard]] bool MatoGrosso400() const;

    QString FCNPJ;
    QString FCPF;
    QString FIE;
    std::unique_ptr<TRetConsCad> FRetConsCad;
    QString FBodyElementAnterior;
    bool FBodyAlterado = false;
};
