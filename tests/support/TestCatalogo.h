#pragma once

// The session set-up of TestSessoes with the rows the stock service, the records and the sale
// postings work on: a company with its stock and NFC-e settings (active in the company session),
// a terminal, a logged-in user, products and sales.
//
//     class MeuTeste : public TestCatalogo {};
//     TEST_F(MeuTeste, X) {
//         prepararEmpresa();                                   // company 1, terminal "CAIXA-01", user 7 "ANA"
//         const int p = inserirProduto({{"ESTOQUESALDO", moeda("10")}, {"EMPRESA", 2}});
//         ...
//     }

#include <QString>
#include <QVariant>

#include "platform/db/Field.h"
#include "platform/money/Currency.h"
#include "tests/support/TestSessoes.h"

class TestCatalogo : public TestSessoes
{
public:
    // "1.4960" as an exact amount.
    [[nodiscard]] static Currency dinheiro(const char* texto);
    // The same as a row value for the helpers below.
    [[nodiscard]] static QVariant moeda(const char* texto) { return QVariant::fromValue(dinheiro(texto)); }

protected:
    // Company `codigo` (CONF_ESTOQUENEGATIVO 'NAO', NFCE_SERIE '1', NFCE_CFOP_DENTRO_ET 5102,
    // REGIME_TRIB 1, the tax reform off, then the columns given), active in the company session
    // with terminal "CAIXA-01" current; user 7 "ANA" logged in.
    void prepararEmpresa(int codigo = 1, Valores colunas = {});
    // Another company row with the same defaults and the columns given, not activated.
    void inserirOutraEmpresa(int codigo, Valores colunas = {});
    // A CAD_PRODUTOS row of company 1 ("Produto", price 10, NCM "22030000", reference "REFn",
    // the next n no product holds) with the columns given; returns its CODIGO.
    int inserirProduto(Valores colunas = {});
    // An open VENDAS row of the active company; returns its CODIGO.
    int inserirVenda();
    // A VENDAS_ITENS row of the sale with the columns given (QUANTIDADE, VLR_UNIT ...), written
    // while the sale is 'ABERTO', which then takes back its state.
    void inserirItem(int venda, int item, int produto, Valores colunas = {});
    // The first column of the first row (NULL rules when there is none), as an amount, as an
    // integer.
    [[nodiscard]] Field primeiroCampo(const QString& sql, Valores valores = {});
    [[nodiscard]] Currency valorDinheiro(const QString& sql, Valores valores = {});
    [[nodiscard]] int valorInteiro(const QString& sql, Valores valores = {});

private:
    void inserirLinha(const QString& tabela, Valores padroes, Valores colunas, const QString& retorno = QString());
    int FUltimoCodigo = 0;
    int FUltimaReferencia = 0;
};
