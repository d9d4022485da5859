#pragma once

// The national distribution service: asks for the documents addressed to the company (invoice
// summaries, complete invoices, event summaries and processed events) by last NSU, by one NSU or
// by access key, reads the batch and saves each document where the purchase entry looks for it.
// The component's DistribuicaoDFe operations fill the inputs and run it; the caller reads
// retDistDFeInt afterwards.

#include <memory>

#include <QString>
#include <QStringList>

#include "nfe/transmission/distribuicao/TRetDistDFeInt.h"
#include "nfe/transmission/servicos/TNFeWebService.h"

class TDistribuicaoDFe : public TNFeWebService
{
public:
    explicit TDistribuicaoDFe(TFisNFe& AOwner);
    ~TDistribuicaoDFe() override;

    // Results emptied (a fresh reply and file list); files "<time stamp>-con-dist-dfe.xml" and
    // "<time stamp>-dist-dfe.xml"; body nfeDistDFeInteresse and no SOAP header at any layout.
    void Clear() override;

    // Inputs, kept between requests.
    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chNFe;

    // The file of the last document of the batch (empty when it got none).
    QString NomeArq;
    // The files of the named documents, in the batch's order; event files are listed even when
    // SalvarEvento keeps them from being written.
    QStringList ListaArqs;
    [[nodiscard]] TRetDistDFeInt& retDistDFeInt() const { return *FretDistDFeInt; }

protected:
    // Authority "AN", the key's model (the configured one without a key), the configured version.
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // True for cStat 137 (nothing found) and 138 (documents found). A batch that cannot be read
    // whole is false, with nothing named, listed or saved.
    [[nodiscard]] bool TratarResposta() override;
    [[nodiscard]] QString TextoResultado() const override;
    [[nodiscard]] QString TextoFalha(const std::exception& E) const override;

private:
    void GuardarDocumentos();

    std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};
