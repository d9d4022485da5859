#pragma once

// The 64-column receipt of a non-fiscal sale that the office prints from its NFC-e list on a
// non-fiscal terminal: company, items, totals, payments, store-credit and cheque instalments with
// the customer's signature block, and the footer with company, register and operator.

#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/money/Currency.h"

struct TItemReciboTexto
{
    int ITEM = 0;
    QString CODIGOBARRA;
    QString DESCRICAO;
    QString UND;
    Currency QUANTIDADE;
    Currency VLR_UNIT;
    Currency VLR_TOTAL;
    // BALANCA 'S' or 'SIM': a weighed quantity, shown with three decimals.
    bool Pesado = false;
};

struct TParcelaReciboTexto
{
    QString DOCUMENTO;
    QDate VENCIMENTO;
    Currency VALOR;
};

struct TDadosReciboTexto
{
    // The company.
    int EMPRESA = 0;
    QString RAZAO_SOCIAL;
    QString CNPJ;
    QString INSC_ESTADUAL;
    QString END_ENDERECO;
    QString END_BAIRRO;
    QString END_CIDADE;
    QString END_UF;
    // The sale (VIEW_VENDAS).
    int CODIGO = 0;
    int CODIGO_CLIENTE = 0;
    QString CLIENTE_CPF_CNPJ;
    QString CLIENTE_NOME;
    std::vector<TItemReciboTexto> Itens;
    Currency QTDE_PRODUTOS;
    Currency VALOR_PRODUTOS;
    Currency VALOR_ACRESCIMO;
    QString NATUREZA_ACRESCIMO;
    Currency VLR_DESCONTO;
    Currency TOTAL_NF;
    Currency VALOR_DINHEIRO;
    Currency VALOR_CARTAO_DEBITO;
    Currency VALOR_CARTAO_CREDITO;
    Currency VALOR_PIX;
    Currency TROCO;
    int ID_CAIXA = 0;
    // The payment method's name and the sale's store-credit and cheque receivables.
    QString FORMA_PAGTO_NOME;
    Currency TotalCrediario;
    Currency ENTRADA; // the store credit's down payment, handed over in cash (TRegistraPgtPDV::EntradaDaVenda)
    Currency TotalCheque;
    std::vector<TParcelaReciboTexto> Parcelas;
    std::vector<TParcelaReciboTexto> Cheques;
    // The logged-in user and the moment of printing.
    QString Operador;
    QDateTime Momento;
};

class TReciboTextoNFCe
{
public:
    static constexpr int Colunas = 64;
    // The footer's second line.
    [[nodiscard]] static QString Agradecimento() { return QStringLiteral("Obrigado pela preferência!"); }

    // The receipt, line by line.
    [[nodiscard]] static QStringList Montar(const TDadosReciboTexto& ADados);
    // The sale's data read on the program's connection for the active company, the logged-in
    // user and the program's clock; the sale with CODIGO 0 when it does not exist.
    [[nodiscard]] static TDadosReciboTexto Ler(int ACodigoVenda);
};
