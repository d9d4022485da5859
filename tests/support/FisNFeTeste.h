#pragma once

// An engine component ready for the collection's tests, in a data root of its own: documents
// saved under <root>/Docs, the official schemas of the program, the services table built in, the
// time zone fixed at "-03:00" and the clock at the test documents' emission date (so the
// writer's document builders write what they always write), the test PKI's e-CNPJ as the
// certificate (with VerificarValidade on), and an NFC-e token (IdCSC 1, CSC) in place. sefaz()
// points the engine at a scripted tax authority over TLS.
//
//     FisNFeTeste teste;
//     NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
//     nota.Assinar();

#include <memory>

#include <QString>

#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/ScriptedSefaz.h"
#include "tests/support/TabelaServicosTeste.h"
#include "tests/support/TempDataRoot.h"

class FisNFeTeste
{
public:
    static constexpr const char* CSC = "0123456789ABCDEF0123456789ABCDEF";

    explicit FisNFeTeste(TnfModeloDF modelo = TnfModeloDF::moNFe);
    ~FisNFeTeste();
    FisNFeTeste(const FisNFeTeste&) = delete;
    FisNFeTeste& operator=(const FisNFeTeste&) = delete;

    [[nodiscard]] TFisNFe& nfe() const { return *FNFe; }
    [[nodiscard]] TNotasFiscais& notas() const { return FNFe->NotasFiscais(); }
    [[nodiscard]] const TempDataRoot& raiz() const { return FRaiz; }
    // The settable clock (at the documents' emission date) and the waits the engine asked.
    [[nodiscard]] ScopedClock& relogio() { return FAmbiente.relogio(); }
    // PathSalvar, with its trailing "/".
    [[nodiscard]] QString pastaDocs() const;

    // A new item filled by a document builder, issued by the certificate's holder (its CNPJ in
    // place of the builder's, so that signing accepts it).
    NotaFiscal& adicionar(void (*preencher)(TNFe&));

    // The scripted tax authority, started on first call: the services table of the data root
    // points every service at it (TabelaServicosTeste, reloaded into the engine) and the engine
    // trusts the test PKI's root. Requests go to "/<section>/<key>" of the configured state,
    // model and environment (homologation, PR until the test changes them).
    ScriptedSefaz& sefaz();
    // The test table (after sefaz()); after tabela().acrescentar(...) call recarregarTabela().
    [[nodiscard]] TabelaServicosTeste& tabela();
    void recarregarTabela();

private:
    TempDataRoot FRaiz;
    TAmbienteDocumentosNFeTeste FAmbiente;
    std::unique_ptr<TFisNFe> FNFe;
    std::unique_ptr<ScriptedSefaz> FSefaz;
    std::unique_ptr<TabelaServicosTeste> FTabela;
};
