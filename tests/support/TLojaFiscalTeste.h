#pragma once

// A shop ready to issue fiscal documents, for the tests of the fiscal windows and services: the
// session set-up of TestCatalogo (temporary data root, fixed clock, test database, company 1
// active with terminal "CAIXA-01", user 7 "ANA") where company 1 is the test PKI's e-CNPJ in SP,
// homologation, with the test PFX (its password enciphered as the settings window stores it),
// an NFC-e token and the NF-e and NFC-e series and sequences; a customer in SP, two products with
// their tax codes, a payment method of each kind and the cash register of user 7 open on
// "CAIXA-01", whose ESC/POS receipt printer (ppEscPosEpson) is the capture impressora(); the program's NF-e data module (dmNFe) trusting the test PKI's root. sefaz() starts a scripted tax authority over TLS and
// writes the services table of the data root to point every service at it.
//
//     class MeuTeste : public TLojaFiscalTeste {};
//     TEST_F(MeuTeste, X) {
//         montarLoja();
//         modulo().SetCertificados();
//         sefaz().enfileirar("NfeStatusServico", ...);
//     }

#include <memory>
#include <optional>

#include <QList>
#include <QMap>
#include <QString>

#include "fiscal/TdmNFe.h"
#include "platform/db/ConnectionParams.h"
#include "tests/support/ScriptedSefaz.h"
#include "tests/support/SimulatedPrinter.h"
#include "tests/support/TabelaServicosTeste.h"
#include "tests/support/TestCatalogo.h"

class TLojaFiscalTeste : public TestCatalogo
{
public:
    static constexpr const char* CSC = "0123456789ABCDEF0123456789ABCDEF";
    static constexpr int SERIE_NFE = 1;
    static constexpr int SERIE_NFCE = 1;

protected:
    TLojaFiscalTeste();
    ~TLojaFiscalTeste() override;

    // Company 1 as above (the columns given last override the shop's) and its session.
    void montarLoja(Valores colunas = {});
    // After montarLoja: the shop's database moves to the Firebird server fixture (file `arquivo`)
    // and the program's connection attaches to it there; the parameters returned open further
    // attachments, as other terminals. Empty when the server is not available here.
    [[nodiscard]] std::optional<ConnectionParams> levarAoServidor(const QString& arquivo);
    // The rows montarLoja wrote.
    [[nodiscard]] int cliente() const { return FCliente; }
    [[nodiscard]] const QList<int>& produtos() const { return FProdutos; }
    [[nodiscard]] int caixa() const { return FCaixa; }
    // CAD_FORMAPAGTO.CODIGO of a kind ("DINHEIRO", "FPCREDITOLOJA", "FBOLETO", "FPCARTAODEBITO",
    // "FPCARTAOCREDITO", "PIX"); 0 for another.
    [[nodiscard]] int formaPagamento(const QString& tipo) const { return FFormas.value(tipo); }
    // The terminal's receipt printer: each job's bytes (impressora().waitForJob()).
    [[nodiscard]] SimulatedPrinter& impressora() { return *FImpressora; }
    // The program's data module (also the global dmNFe).
    [[nodiscard]] TdmNFe& modulo() { return *FModulo; }
    // The test PFX of the company and its password.
    [[nodiscard]] static QString arquivoPfx();
    [[nodiscard]] static QString senhaPfx();
    // The scripted authority, started on first call; the data root's services table points
    // every service at it and the data module's engine reloads that table.
    ScriptedSefaz& sefaz();
    [[nodiscard]] TabelaServicosTeste& tabela();

private:
    int FCliente = 0;
    QList<int> FProdutos;
    int FCaixa = 0;
    QMap<QString, int> FFormas;
    std::unique_ptr<SimulatedPrinter> FImpressora;
    std::unique_ptr<TdmNFe> FModulo;
    std::unique_ptr<ScriptedSefaz> FSefaz;
    std::unique_ptr<TabelaServicosTeste> FTabela;
};
